// File access for the table engine through the system seam, with the write budget that tests
// use to imitate a full disk.
#include "dbf/ByteFile.h"

#include "dbf/Testing.h"
#include "platform/RunError.h"

#include <algorithm>
#include <atomic>
#include <utility>

namespace dbf {
namespace {

// Bytes that writes may still store; negative when writes are not limited.
std::atomic<std::int64_t> g_writeBudget{-1};

// How many of `wanted` bytes the budget lets through, using them up.
std::size_t takeFromBudget(std::size_t wanted) {
    std::int64_t budget = g_writeBudget.load();
    while (budget >= 0) {
        const auto granted = std::min<std::int64_t>(budget, static_cast<std::int64_t>(wanted));
        if (g_writeBudget.compare_exchange_weak(budget, budget - granted))
            return static_cast<std::size_t>(granted);
    }
    return wanted;
}

platform::RunError failure(const char* what, const std::filesystem::path& path, platform::Error error) {
    return platform::RunError(std::string(what) + platform::pathText(path) + ": " + platform::errorText(error));
}

}  // namespace

namespace testing {
void failWritesAfter(std::uint64_t bytes) { g_writeBudget = static_cast<std::int64_t>(bytes); }
void stopFailingWrites() { g_writeBudget = -1; }
}  // namespace testing

ByteFile ByteFile::openExisting(const std::filesystem::path& file, platform::Sharing sharing) {
    platform::Error error = 0;
    platform::File opened = platform::File::openExisting(file, sharing, error);
    if (error != 0) throw failure("No se puede abrir el archivo ", file, error);
    return ByteFile(std::move(opened), file);
}

std::optional<ByteFile> ByteFile::openUnlessInUse(const std::filesystem::path& file, platform::Sharing sharing) {
    platform::Error error = 0;
    platform::File opened = platform::File::openExisting(file, sharing, error);
    if (platform::isInUse(error)) return std::nullopt;
    if (error != 0) throw failure("No se puede abrir el archivo ", file, error);
    return ByteFile(std::move(opened), file);
}

ByteFile ByteFile::createNew(const std::filesystem::path& file) {
    platform::Error error = 0;
    platform::File created = platform::File::createNew(file, error);
    if (error != 0) throw failure("No se puede crear el archivo ", file, error);
    return ByteFile(std::move(created), file);
}

std::uint64_t ByteFile::size() const {
    std::uint64_t bytes = 0;
    if (const platform::Error error = m_file.size(bytes))
        throw failure("No se puede leer el archivo ", m_path, error);
    return bytes;
}

std::string ByteFile::readAll() const { return read(0, size()); }

std::string ByteFile::read(std::uint64_t offset, std::size_t size) const {
    std::string bytes(size, '\0');
    std::size_t done = 0;
    if (const platform::Error error = m_file.read(offset, bytes.data(), size, done))
        throw failure("No se puede leer el archivo ", m_path, error);
    bytes.resize(done);  // the file ends sooner
    return bytes;
}

void ByteFile::write(std::uint64_t offset, std::string_view bytes) {
    const std::size_t allowed = takeFromBudget(bytes.size());
    if (const platform::Error error = m_file.write(offset, bytes.data(), allowed))
        throw failure("No se puede escribir en el archivo ", m_path, error);
    if (allowed < bytes.size())
        throw failure("No se puede escribir en el archivo ", m_path, platform::noSpaceError());
}

void ByteFile::truncate(std::uint64_t size) {
    if (const platform::Error error = m_file.truncate(size))
        throw failure("No se puede recortar el archivo ", m_path, error);
}

void ByteFile::sync() {
    if (const platform::Error error = m_file.sync())
        throw failure("No se puede escribir en el disco el archivo ", m_path, error);
}

}  // namespace dbf
