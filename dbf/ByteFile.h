// The engine's only way to the disk: one open file, read and written at offsets, cut short,
// locked against other openers. Failures become RunErrors naming the file.
#pragma once

#include "platform/System.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace dbf {

using LockKind = platform::LockKind;

class ByteFile {
public:
    // An existing file, for reading and writing when its permissions allow, else for reading.
    // With Sharing::Nobody no other program may have it open (where the system enforces that).
    // Its writes go past `faults` when there are any: a test's full disk or size limit.
    static ByteFile openExisting(const std::filesystem::path& file,
                                 platform::Sharing sharing = platform::Sharing::Everyone,
                                 platform::DiskFaults* faults = nullptr);
    // The same, but nothing when another program has the file open in a way that keeps us out
    // (Windows share modes), so that the caller can say the file is in use as it does for a lock.
    static std::optional<ByteFile> openUnlessInUse(const std::filesystem::path& file,
                                                   platform::Sharing sharing = platform::Sharing::Everyone,
                                                   platform::DiskFaults* faults = nullptr);
    // A file that must not exist yet, for writing.
    static ByteFile createNew(const std::filesystem::path& file, platform::DiskFaults* faults = nullptr);

    ByteFile(ByteFile&& other) noexcept = default;
    ByteFile& operator=(ByteFile&& other) noexcept = default;
    ByteFile(const ByteFile&) = delete;
    ByteFile& operator=(const ByteFile&) = delete;
    ~ByteFile() = default;

    // Without waiting. False when another open file (of this or another process) holds a lock
    // that conflicts. A file system that cannot lock at all counts as success. Turning a shared
    // lock into an exclusive one keeps the shared lock when it fails.
    bool tryLock(LockKind kind) { return m_file.tryLock(kind); }

    bool writable() const { return m_file.writable(); }
    platform::DiskFaults* faults() const { return m_file.faults(); }
    // The largest this file may grow: kMaxTableBytes, or less on a test's smaller disk.
    std::uint64_t largestSize(std::uint64_t limit) const;
    const std::filesystem::path& path() const { return m_path; }
    std::uint64_t size() const;

    std::string readAll() const;
    // Up to `size` bytes from `offset`; fewer at the end of the file.
    std::string read(std::uint64_t offset, std::size_t size) const;
    // The same into `bytes`, whose memory is used again.
    // Up to `size` bytes at `offset` into `data`; how many (fewer where the file ends). Safe to
    // call from several threads at once.
    std::size_t readAt(std::uint64_t offset, char* data, std::size_t size) const;
    void readInto(std::uint64_t offset, std::size_t size, std::string& bytes) const;
    void write(std::uint64_t offset, std::string_view bytes);
    void truncate(std::uint64_t size);
    // The written bytes are on the disk when this returns.
    void sync();
    void close() { m_file.close(); }

private:
    ByteFile(platform::File file, std::filesystem::path path)
        : m_file(std::move(file)), m_path(std::move(path)) {}

    platform::File m_file;
    std::filesystem::path m_path;
};

}  // namespace dbf
