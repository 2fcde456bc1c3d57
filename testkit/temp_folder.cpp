/*
 * Gives tests a scratch folder that lives as long as its object, whole-file reads and writes, and
 * a scoped cap on file size that puts back the earlier limit and signal handler.
 */
#include "temp_folder.h"

#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

namespace pv::testkit {

TempFolder::TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "pv-test-XXXXXX").string();
    // mkdtemp creates the folder and writes its name over the X's in `pattern`, so path_ is set
    // afterwards.
    if (::mkdtemp(pattern.data()) == nullptr) {
        std::perror("pv testkit: mkdtemp");
        std::abort();
    }
    path_ = pattern;
}

TempFolder::~TempFolder() {
    // The overload with an error code does not throw on a failed removal, which in a destructor
    // would end the process.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

void TempFolder::write(const std::filesystem::path& relative, std::string_view content) const {
    WriteText(path_ / relative, content);
}

void WriteText(const std::filesystem::path& path, std::string_view text) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

std::string ReadText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<uint8_t> ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::string> FolderEntries(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    // The order of the names is unspecified; sort them before comparing.
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    return names;
}

FileSizeLimit::FileSizeLimit(rlim_t bytes) {
    // By default SIGXFSZ ends the process; ignored, it lets the write fail with an error.
    old_handler_ = std::signal(SIGXFSZ, SIG_IGN);
    ::getrlimit(RLIMIT_FSIZE, &old_);
    rlimit limited = old_;
    // Only the soft limit changes, so the destructor can raise it again without privileges.
    limited.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limited);
}

FileSizeLimit::~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &old_);
    std::signal(SIGXFSZ, old_handler_);
}

}  // namespace pv::testkit
