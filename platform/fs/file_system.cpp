/*
 * Wraps the error_code forms of std::filesystem so that a failed call turns into false or an empty
 * optional. CreateFolder and DeleteFolder look at the path again afterwards instead of relying on
 * the library's return value, which only tells what changed. The existence tests follow links,
 * while the delete functions look at the link itself.
 */
#include "pv/fs/file_system.h"

#include <system_error>

namespace pv::fs {

namespace stdfs = std::filesystem;

bool FileExists(const stdfs::path& path) {
    std::error_code ec;
    return stdfs::is_regular_file(path, ec);
}

bool FolderExists(const stdfs::path& path) {
    std::error_code ec;
    return stdfs::is_directory(path, ec);
}

bool CreateFolder(const stdfs::path& path) {
    std::error_code ec;
    stdfs::create_directories(path, ec);
    // create_directories returns false for a folder that was already there, so its result cannot
    // serve as the answer.
    return FolderExists(path);
}

bool CopyFile(const stdfs::path& from, const stdfs::path& to, bool overwrite) {
    if (!FileExists(from)) {
        return false;
    }
    std::error_code ec;
    const auto options =
        overwrite ? stdfs::copy_options::overwrite_existing : stdfs::copy_options::none;
    return stdfs::copy_file(from, to, options, ec) && !ec;
}

bool DeleteFile(const stdfs::path& path) {
    std::error_code ec;
    // The link itself is examined, so a dangling link can still be deleted, and a link to a folder
    // counts as a file here: only the link goes.
    const auto status = stdfs::symlink_status(path, ec);
    if (ec || !stdfs::exists(status)) {
        return !stdfs::exists(status);
    }
    if (stdfs::is_directory(status)) {
        return false;
    }
    stdfs::remove(path, ec);
    return !ec;
}

bool DeleteFolder(const stdfs::path& path) {
    std::error_code ec;
    if (!stdfs::is_directory(stdfs::symlink_status(path, ec))) {
        return false;
    }
    stdfs::remove_all(path, ec);
    return !ec && !stdfs::exists(stdfs::symlink_status(path, ec));
}

std::optional<std::uintmax_t> FolderSize(const stdfs::path& path) {
    std::error_code ec;
    if (!stdfs::is_directory(path, ec)) {
        return std::nullopt;
    }
    std::uintmax_t total = 0;
    stdfs::recursive_directory_iterator it(path, stdfs::directory_options::skip_permission_denied,
                                           ec);
    if (ec) {
        return std::nullopt;
    }
    for (const stdfs::recursive_directory_iterator end; it != end; it.increment(ec)) {
        if (ec) {
            return std::nullopt;
        }
        // Each entry has its own error code, so a file that vanishes during the walk adds nothing
        // and does not end it.
        std::error_code entry_ec;
        // is_regular_file follows links, so links need the second test to stay out of the sum.
        if (it->is_regular_file(entry_ec) && !it->is_symlink(entry_ec)) {
            const auto size = it->file_size(entry_ec);
            if (!entry_ec) {
                total += size;
            }
        }
    }
    // A failed increment turns the iterator into the end, which leaves the loop before its own
    // check; this tells that case from a finished walk.
    if (ec) {
        return std::nullopt;
    }
    return total;
}

std::optional<std::chrono::system_clock::time_point> LastModified(const stdfs::path& path) {
    std::error_code ec;
    const auto time = stdfs::last_write_time(path, ec);
    if (ec) {
        return std::nullopt;
    }
    // The file clock may count from another epoch than the system clock, so the time is converted
    // before its precision is adapted.
    return std::chrono::time_point_cast<std::chrono::system_clock::duration>(
        stdfs::file_time_type::clock::to_sys(time));
}

stdfs::path JoinFolder(const stdfs::path& folder, const stdfs::path& relative) {
    return folder / relative;
}

}  // namespace pv::fs
