/*
 * Counts this process's open descriptors from the entries of /proc/self/fd; 0 when that folder
 * cannot be opened.
 */
#include "fd_count.h"

#include <dirent.h>

namespace pv::testkit {

size_t OpenDescriptorCount() {
    DIR* dir = ::opendir("/proc/self/fd");
    if (dir == nullptr) {
        return 0;
    }
    size_t count = 0;
    while (const dirent* entry = ::readdir(dir)) {
        // Skips "." and "..", which are no descriptors.
        if (entry->d_name[0] != '.') {
            ++count;
        }
    }
    ::closedir(dir);
    return count - 1;  // the directory's own descriptor
}

}  // namespace pv::testkit
