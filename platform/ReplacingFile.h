// Writing a file so that it appears whole or not at all: the bytes go to a temporary file
// beside the target, which takes the target's place only once it is complete and on disk.
#pragma once

#include "platform/RunError.h"
#include "platform/System.h"

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

class ReplacingFile {
public:
    // Creates the temporary file; throws RunError naming `target` when the folder cannot take it,
    // or when `target` is a file marked read-only: that mark is the user's word that the file
    // must stay as it is, on every system alike. The temporary name is short whatever the
    // target's name, so that any name the target may have can be written. Every change it makes
    // goes past `faults` when there are any.
    explicit ReplacingFile(std::filesystem::path target, DiskFaults* faults = nullptr);
    // Without a successful commit the temporary file goes and the target stays as it was.
    ~ReplacingFile();
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    // False once a write has failed; failure() then tells why.
    bool write(const char* data, std::size_t size);
    bool failed() const { return m_error != 0; }
    RunError failure() const;
    RunError failure(const std::string& reason) const;

    // Flushes to disk and puts the file in the target's place, keeping an existing target's
    // permissions (and its owner, where allowed). Throws RunError naming the target.
    void commit();

    // Removes from `folder` the temporary files of replacements whose writer died (those of a
    // live writer stay), and returns how many went. Only names the program makes count: those of
    // this version, and those earlier versions gave the temporary file of `earlierTarget`.
    static int removeAbandoned(const std::filesystem::path& folder, DiskFaults* faults = nullptr,
                               std::string_view earlierTarget = {});

private:
    std::filesystem::path m_target;
    std::filesystem::path m_temporary;
    DiskFaults* m_faults = nullptr;
    platform::File m_file;
    std::uint64_t m_written = 0;
    std::uint64_t m_writtenBack = 0;  // the bytes before this are on their way to the disk
    platform::Error m_error = 0;
    bool m_committed = false;
    std::optional<platform::CleanupOnInterrupt> m_cleanup;
};

}  // namespace platform
