// File and folder operations that the viewer and the wizard need, on
// std::filesystem. None of them throws: each reports failure by its result.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>

namespace pv::fs {

// True when a regular file (or a link to one) of that name exists.
bool FileExists(const std::filesystem::path& path);

// True when a folder (or a link to one) of that name exists.
bool FolderExists(const std::filesystem::path& path);

// Creates the folder and any missing parents; true when it exists afterwards.
bool CreateFolder(const std::filesystem::path& path);

// Copies one regular file. An existing target is replaced only when overwrite
// is set. True when the copy was made.
bool CopyFile(const std::filesystem::path& from, const std::filesystem::path& to, bool overwrite);

// Deletes one file (not a folder). True when the file is gone afterwards;
// deleting a file that does not exist succeeds.
bool DeleteFile(const std::filesystem::path& path);

// Deletes a folder with everything in it. True when it is gone afterwards.
bool DeleteFolder(const std::filesystem::path& path);

// Total size in bytes of the regular files in the folder and its sub-folders
// (links are not followed). Empty when the folder cannot be read.
std::optional<std::uintmax_t> FolderSize(const std::filesystem::path& path);

// Last modification time of a file or folder; empty when it cannot be read.
std::optional<std::chrono::system_clock::time_point> LastModified(
    const std::filesystem::path& path);

// Joins a folder and a relative name the way every settings file name is
// formed: the name goes inside the folder.
std::filesystem::path JoinFolder(const std::filesystem::path& folder,
                                 const std::filesystem::path& relative);

}  // namespace pv::fs
