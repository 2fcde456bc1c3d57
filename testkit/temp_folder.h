// The tests' temporary folders and whole-file helpers: a fresh private
// folder under the system's temporary folder, removed with the object, and
// reads and writes of whole files.
#pragma once

#include <sys/resource.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace pv::testkit {

class TempFolder {
public:
    TempFolder();  // aborts the test program when no folder can be made
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(std::string_view name) const { return path_ / name; }
    // Writes `content` to `relative` inside the folder, making its folders.
    void write(const std::filesystem::path& relative, std::string_view content) const;

private:
    std::filesystem::path path_;
};

// Writes a whole file, making its folders.
void WriteText(const std::filesystem::path& path, std::string_view text);
// A whole file's bytes; empty when it cannot be read.
std::string ReadText(const std::filesystem::path& path);
std::vector<uint8_t> ReadBytes(const std::filesystem::path& path);

// Names of the entries of a folder, to find left-over temporary files.
std::vector<std::string> FolderEntries(const std::filesystem::path& folder);

// While alive, files written by this process cannot grow beyond `bytes`:
// writes past it fail with EFBIG, as on a full disk.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes);
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
    ~FileSizeLimit();

private:
    rlimit old_{};
    void (*old_handler_)(int) = nullptr;
};

}  // namespace pv::testkit
