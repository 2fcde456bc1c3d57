#pragma once

#include <cstdint>
#include <filesystem>
#include <system_error>

namespace pv::common {

// Free space of the disk that holds a folder. A failed query is not "no space left": `known`
// is false and `error` says why, and a caller must not act on the size (in particular it must
// never delete recordings to make room because a query failed).
struct DiskFreeSpaceResult {
    bool known = false;
    std::uint64_t availableBytes = 0;  // bytes the calling user may still write
    std::error_code error;             // set when the query failed

    double AsDouble() const { return static_cast<double>(availableBytes); }
};

// Asks the file system that holds `folder` (statvfs on the folder itself) for the bytes
// available to unprivileged writers. The folder must exist.
DiskFreeSpaceResult DiskFreeSpace(const std::filesystem::path& folder);

}  // namespace pv::common
