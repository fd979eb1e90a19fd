// A file written beside its target and renamed over it, so a failure never leaves half a file.
#include "stores/ReplacingFile.h"

#include "stores/TemporaryNames.h"

namespace stores {
namespace {

constexpr int kNameAttempts = 100;

std::filesystem::path folderOf(const std::filesystem::path& file) {
    return file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
}

}  // namespace

ReplacingFile::ReplacingFile(std::filesystem::path target) : m_target(std::move(target)) {
    for (int attempt = 0;; ++attempt) {
        m_temporary = folderOf(m_target) / temporaryName();
        sys::Error error = 0;
        m_file = sys::File::createNew(m_temporary, error);
        if (error == 0) break;
        if (!sys::isAlreadyThere(error) || attempt + 1 == kNameAttempts) throw failure(sys::errorText(error));
    }
    m_cleanup.emplace(m_temporary);
    sys::markHidden(m_temporary);
}

ReplacingFile::~ReplacingFile() {
    m_file.close();
    if (!m_committed) (void)sys::removeFile(m_temporary);
}

bool ReplacingFile::write(const char* data, std::size_t size) {
    if (m_error != 0) return false;
    m_error = m_file.write(m_written, data, size);
    m_written += size;
    return m_error == 0;
}

RunError ReplacingFile::failure() const { return failure(sys::errorText(m_error)); }

RunError ReplacingFile::failure(const std::string& reason) const {
    return RunError("No se puede escribir el archivo " + sys::pathText(m_target) + ": " + reason);
}

void ReplacingFile::commit() {
    if (failed()) throw failure();
    sys::copyPermissions(m_target, m_file);
    if (const sys::Error error = m_file.sync()) throw failure(sys::errorText(error));
    // Renamed while still held: a cleanup of abandoned files in the folder cannot take it.
    if (const sys::Error error = sys::renameReplacing(m_temporary, m_target))
        throw failure(sys::errorText(error));
    m_committed = true;
    m_file.close();
    m_cleanup.reset();
    (void)sys::syncFolder(folderOf(m_target));  // the rename itself is on disk once the folder is
}

int ReplacingFile::removeAbandoned(const std::filesystem::path& folder) {
    int removed = 0;
    std::error_code error;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error)) {
        if (!isTemporaryName(sys::fileNameOf(it->path()))) continue;
        if (sys::removeIfAbandoned(it->path())) ++removed;
    }
    return removed;
}

}  // namespace stores
