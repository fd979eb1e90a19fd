// File access for the table engine through the system seam; a test's disk faults (a full disk,
// a size limit) come with the file.
#include "dbf/ByteFile.h"

#include "platform/DiskFaults.h"
#include "platform/RunError.h"

#include <algorithm>
#include <utility>

namespace dbf {
namespace {

// Builds the message as the action words, then the path text, then ": " and the system's text for
// the error code, so every throw in this file names the file it was about.
platform::RunError failure(const char* what, const std::filesystem::path& path, platform::Error error) {
    return platform::RunError(std::string(what) + platform::pathText(path) + ": " + platform::errorText(error));
}

}  // namespace

// A nonzero error from the system open means failure; on success the handle is moved into the
// ByteFile along with the path, which later error messages use.
ByteFile ByteFile::openExisting(const std::filesystem::path& file, platform::Sharing sharing,
                                platform::DiskFaults* faults) {
    platform::Error error = 0;
    platform::File opened = platform::File::openExisting(file, sharing, error, faults);
    if (error != 0) throw failure("No se puede abrir el archivo ", file, error);
    return ByteFile(std::move(opened), file);
}

std::optional<ByteFile> ByteFile::openUnlessInUse(const std::filesystem::path& file, platform::Sharing sharing,
                                                  platform::DiskFaults* faults) {
    platform::Error error = 0;
    platform::File opened = platform::File::openExisting(file, sharing, error, faults);
    // Only an in-use error gives an empty result, and it is checked first so it never becomes a
    // thrown failure; any other nonzero error still throws.
    if (platform::isInUse(error)) return std::nullopt;
    if (error != 0) throw failure("No se puede abrir el archivo ", file, error);
    return ByteFile(std::move(opened), file);
}

ByteFile ByteFile::createNew(const std::filesystem::path& file, platform::DiskFaults* faults) {
    platform::Error error = 0;
    platform::File created = platform::File::createNew(file, error, faults);
    if (error != 0) throw failure("No se puede crear el archivo ", file, error);
    return ByteFile(std::move(created), file);
}

// `m_file.size` returns an error code and fills `bytes` through its reference; zero means success.
std::uint64_t ByteFile::size() const {
    std::uint64_t bytes = 0;
    if (const platform::Error error = m_file.size(bytes))
        throw failure("No se puede leer el archivo ", m_path, error);
    return bytes;
}

// With no fault injector the caller's limit stands; otherwise the smaller wins, so a limit of 2000
// with an injected largest file of 500 gives 500.
std::uint64_t ByteFile::largestSize(std::uint64_t limit) const {
    return faults() == nullptr ? limit : std::min(limit, faults()->largestFile());
}

std::string ByteFile::readAll() const { return read(0, size()); }

std::string ByteFile::read(std::uint64_t offset, std::size_t size) const {
    std::string bytes;
    readInto(offset, size, bytes);
    return bytes;
}

std::size_t ByteFile::readAt(std::uint64_t offset, char* data, std::size_t size) const {
    std::size_t done = 0;
    if (const platform::Error error = m_file.read(offset, data, size, done))
        throw failure("No se puede leer el archivo ", m_path, error);
    return done;
}

// The string is grown to `size` first so the system read fills its buffer directly, then shrunk to
// the count read: asking for 100 bytes at offset 50 of an 80-byte file leaves 30.
void ByteFile::readInto(std::uint64_t offset, std::size_t size, std::string& bytes) const {
    bytes.resize(size);
    std::size_t done = 0;
    if (const platform::Error error = m_file.read(offset, bytes.data(), size, done))
        throw failure("No se puede leer el archivo ", m_path, error);
    bytes.resize(done);  // the file ends sooner
}

void ByteFile::write(std::uint64_t offset, std::string_view bytes) {
    // With an injector, only as many bytes as it reports room for are written, so a simulated full
    // disk leaves a partial write on the file as a real one would.
    const std::size_t allowed = faults() == nullptr ? bytes.size() : std::min(bytes.size(), faults()->roomFor(bytes.size()));
    if (const platform::Error error = m_file.write(offset, bytes.data(), allowed))
        throw failure("No se puede escribir en el archivo ", m_path, error);
    // After the shortened write succeeds, the missing bytes are reported as the system's no-space
    // error: writing 100 bytes with room for 40 stores 40 and then throws.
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
