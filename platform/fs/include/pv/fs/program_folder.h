// The folder of the running program: settings files and the language folder
// lie beside the program file.
#pragma once

#include <filesystem>

namespace pv::fs {

// Folder of /proc/self/exe; the current folder when that link cannot be read.
std::filesystem::path ProgramFolder();

}  // namespace pv::fs
