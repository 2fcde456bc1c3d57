/*
 * Asks the file system holding a folder how many bytes are available, and hands failures back in
 * the result rather than throwing.
 */
#include "pv/common/disk_queries.h"

#include <sys/statvfs.h>

#include <cerrno>

namespace pv::common {

DiskFreeSpaceResult DiskFreeSpace(const std::filesystem::path& folder) {
    DiskFreeSpaceResult result;
    if (folder.empty()) {
        result.error = std::make_error_code(std::errc::no_such_file_or_directory);
        return result;
    }
    struct statvfs info {};
    int rc = 0;
    do {
        rc = ::statvfs(folder.c_str(), &info);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        result.error = std::error_code(errno, std::generic_category());
        return result;
    }
    result.known = true;
    // f_bavail leaves out blocks reserved for root and counts in units of f_frsize, not f_bsize.
    result.availableBytes =
        static_cast<std::uint64_t>(info.f_bavail) * static_cast<std::uint64_t>(info.f_frsize);
    return result;
}

}  // namespace pv::common
