// Deleting a table's file in a folder whose names may differ from the table's in letter case,
// without taking it from another opener that holds it.
#pragma once

#include <filesystem>
#include <string_view>

namespace platform {
class DiskFaults;
}

namespace dbf {

// Deletes every entry of `dir` whose name equals `name` ignoring case. A file that another
// opener of this program holds (see Table) is left in place, and a failed deletion is not
// reported: creating the table afterwards then fails with a clear error instead. The deletions go
// past `faults` when there are any.
void deleteFileIgnoringCase(const std::filesystem::path& dir, std::string_view name,
                            platform::DiskFaults* faults = nullptr);

}  // namespace dbf
