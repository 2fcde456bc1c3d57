/*
 * Takes the target of the kernel's link to the running program and drops the file name, with "."
 * as the last resort.
 */
#include "pv/fs/program_folder.h"

#include <system_error>

namespace pv::fs {

std::filesystem::path ProgramFolder() {
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec && exe.has_parent_path()) {
        return exe.parent_path();
    }
    auto current = std::filesystem::current_path(ec);
    return ec ? std::filesystem::path(".") : current;
}

}  // namespace pv::fs
