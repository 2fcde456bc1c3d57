/*
 * Makes a temporary copy of a firmware file that lasts as long as the object. The constructor
 * prepares the folder, creates a file with a unique name and copies the source into it, throwing
 * filesystem_error when a step fails. The destructor removes the copy.
 */
#include "viewer/settings/firmware_copy.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <string>
#include <system_error>
#include <vector>

#include "pv/base/unique_fd.h"

namespace pv::viewer {

namespace {

namespace fs = std::filesystem;

[[noreturn]] void Fail(const char* what, const fs::path& path, int error) {
    throw fs::filesystem_error(what, path, std::error_code(error, std::generic_category()));
}

// Writes every byte of `source` into `out`; the errno of a failure, else 0.
int CopyInto(const fs::path& source, int out) {
    const base::UniqueFd in(::open(source.c_str(), O_RDONLY | O_CLOEXEC));
    if (!in) {
        return errno;
    }
    std::array<char, 64 * 1024> buffer{};
    for (;;) {
        const ssize_t n = ::read(in.get(), buffer.data(), buffer.size());
        if (n == 0) {
            return 0;
        }
        if (n < 0) {
            // A signal interrupted the call before it read anything, so the read is simply
            // repeated.
            if (errno == EINTR) {
                continue;
            }
            return errno;
        }
        // A write may take fewer bytes than offered. If 4096 of 65536 are taken, the next round
        // offers the other 61440.
        for (ssize_t written = 0; written < n;) {
            const ssize_t w =
                ::write(out, buffer.data() + written, static_cast<size_t>(n - written));
            if (w < 0) {
                if (errno == EINTR) {
                    continue;
                }
                return errno;
            }
            written += w;
        }
    }
}

}  // namespace

FirmwareCopy::FirmwareCopy(const fs::path& dataFolder, const fs::path& source) {
    const fs::path folder = dataFolder / kFolderName;
    fs::create_directories(folder);
    // Only the operator may see or replace what is about to be sent.
    fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace);
    std::string name = (folder / "TempFW-XXXXXX.BIN").string();
    // mkstemps replaces the X characters in place, so it needs a writable buffer with a closing
    // null. The 4 is the length of the ".BIN" suffix.
    std::vector<char> pattern(name.begin(), name.end());
    pattern.push_back('\0');
    base::UniqueFd out(::mkstemps(pattern.data(), 4));
    if (!out) {
        Fail("cannot make the firmware copy", folder, errno);
    }
    const fs::path made(pattern.data());
    int error = CopyInto(source, out.get());
    // Some write errors show only on closing. EIO stands in when errno is 0, so a failed close
    // still counts as an error.
    if (error == 0 && !out.Close()) {
        error = errno != 0 ? errno : EIO;
    }
    if (error != 0) {
        ::unlink(made.c_str());
        Fail("cannot copy the firmware file", source, error);
    }
    path_ = made;
}

FirmwareCopy::~FirmwareCopy() {
    std::error_code ignored;
    fs::remove(path_, ignored);
}

}  // namespace pv::viewer
