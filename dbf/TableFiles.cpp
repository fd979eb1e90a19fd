// Deleting a table's file whatever the letter case of its name.
#include "dbf/TableFiles.h"

#include "dbf/ByteFile.h"
#include "platform/FileNames.h"
#include "platform/RunError.h"
#include "platform/System.h"

namespace dbf {
namespace {

namespace fs = std::filesystem;

// Another opener of the table holds the file: it keeps it and we leave it alone.
bool heldByAnotherOpener(const fs::path& file) {
    std::error_code error;
    if (!fs::is_regular_file(file, error)) return false;
    try {
        auto opened = ByteFile::openExisting(file);
        return !opened.tryLock(LockKind::Exclusive);
    } catch (const platform::RunError&) {
        return false;  // cannot even be opened: let the deletion try and fail quietly
    }
}

}  // namespace

void deleteFileIgnoringCase(const fs::path& dir, std::string_view name, platform::DiskFaults* faults) {
    for (const auto& path : platform::filesIgnoringCase(dir, name)) {
        if (heldByAnotherOpener(path)) continue;
        std::error_code error;
        if (fs::is_directory(fs::symlink_status(path, error))) continue;
        (void)platform::removeFile(path, faults);  // a failed deletion is not reported; creating then fails
    }
}

}  // namespace dbf
