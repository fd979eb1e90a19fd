// A file written beside its target and renamed over it, so a failure never leaves half a file.
#include "platform/ReplacingFile.h"

#include "platform/TemporaryNames.h"

namespace platform {
namespace {

constexpr int kNameAttempts = 100;
constexpr const char* kReadOnly = "es de solo lectura; si quiere que se sustituya, quítele antes esa marca";

std::filesystem::path folderOf(const std::filesystem::path& file) {
    return file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
}

// How much a long file writes before it is sent on its way to the disk.
constexpr std::uint64_t kWriteBackBytes = 8 << 20;

}  // namespace

ReplacingFile::ReplacingFile(std::filesystem::path target, DiskFaults* faults)
    : m_target(std::move(target)), m_faults(faults) {
    if (platform::isReadOnlyFile(m_target)) throw failure(kReadOnly);
    for (int attempt = 0;; ++attempt) {
        m_temporary = folderOf(m_target) / temporaryName();
        platform::Error error = 0;
        m_file = platform::File::createNew(m_temporary, error, m_faults);
        if (error == 0) break;
        if (!platform::isAlreadyThere(error) || attempt + 1 == kNameAttempts) throw failure(platform::errorText(error));
    }
    m_cleanup.emplace(m_temporary);
    platform::markHidden(m_temporary);
}

ReplacingFile::~ReplacingFile() {
    m_file.close();
    if (!m_committed) (void)platform::removeFile(m_temporary, m_faults);
}

bool ReplacingFile::write(const char* data, std::size_t size) {
    if (m_error != 0) return false;
    m_error = m_file.write(m_written, data, size);
    m_written += size;
    // A long file starts on its way to the disk while the rest is made, so that the commit's
    // flush waits for little more than the last few megabytes.
    if (m_error == 0 && m_written - m_writtenBack >= kWriteBackBytes) {
        m_file.startWriteBack(m_writtenBack, m_written - m_writtenBack);
        m_writtenBack = m_written;
    }
    return m_error == 0;
}

RunError ReplacingFile::failure() const { return failure(platform::errorText(m_error)); }

RunError ReplacingFile::failure(const std::string& reason) const {
    return RunError("No se puede escribir el archivo " + platform::pathText(m_target) + ": " + reason);
}

void ReplacingFile::commit() {
    if (failed()) throw failure();
    if (platform::isReadOnlyFile(m_target)) throw failure(kReadOnly);
    platform::copyPermissions(m_target, m_file);
    if (const platform::Error error = m_file.sync()) throw failure(platform::errorText(error));
    // Renamed while still held: a cleanup of abandoned files in the folder cannot take it.
    if (const platform::Error error = platform::renameReplacing(m_temporary, m_target, m_faults))
        throw failure(platform::errorText(error));
    m_committed = true;
    m_file.close();
    m_cleanup.reset();
    (void)platform::syncFolder(folderOf(m_target));  // the rename itself is on disk once the folder is
}

int ReplacingFile::removeAbandoned(const std::filesystem::path& folder, DiskFaults* faults,
                                   std::string_view earlierTarget) {
    int removed = 0;
    std::error_code error;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error)) {
        const std::string name = platform::fileNameOf(it->path());
        if (!isTemporaryName(name) && !isEarlierTemporaryName(name, earlierTarget)) continue;
        std::error_code status;
        if (!std::filesystem::is_regular_file(std::filesystem::symlink_status(it->path(), status))) continue;
        if (platform::removeIfAbandoned(it->path(), faults)) ++removed;
    }
    return removed;
}

}  // namespace platform
