#include "platform/dispatch/registry_file.h"

#include <fcntl.h>
#include <strings.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

namespace pv::dispatch::detail {

namespace {

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) {
        s.remove_prefix(1);
    }
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) {
        s.remove_suffix(1);
    }
    return s;
}

std::string ErrnoText(const std::string& what, const std::filesystem::path& file) {
    return what + " " + file.string() + ": " + std::strerror(errno);
}

// Writes all of `data` to `fd`; false on any error.
bool WriteAll(int fd, const std::string& data) {
    size_t done = 0;
    while (done < data.size()) {
        ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

bool SameText(std::string_view a, std::string_view b) {
    return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

const std::string* RegistrySection::find(std::string_view key) const {
    for (const auto& [k, v] : values) {
        if (SameText(k, key)) {
            return &v;
        }
    }
    return nullptr;
}

const RegistrySection* RegistryText::find(std::string_view name) const {
    for (const RegistrySection& s : sections) {
        if (SameText(s.name, name)) {
            return &s;
        }
    }
    return nullptr;
}

RegistryText ParseRegistry(std::string_view text) {
    RegistryText registry;
    RegistrySection* current = nullptr;
    while (!text.empty()) {
        size_t end = text.find('\n');
        std::string_view line = Trim(text.substr(0, end));
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (line.empty() || line.front() == ';' || line.front() == '#') {
            continue;
        }
        if (line.front() == '[' && line.back() == ']') {
            registry.sections.push_back({std::string(line.substr(1, line.size() - 2)), {}});
            current = &registry.sections.back();
            continue;
        }
        size_t eq = line.find('=');
        if (eq == std::string_view::npos || current == nullptr) {
            continue;
        }
        current->values.emplace_back(std::string(Trim(line.substr(0, eq))),
                                     std::string(Trim(line.substr(eq + 1))));
    }
    return registry;
}

std::string FormatRegistry(const RegistryText& registry) {
    std::string out;
    for (const RegistrySection& s : registry.sections) {
        if (!out.empty()) {
            out += '\n';
        }
        out += '[' + s.name + "]\n";
        for (const auto& [k, v] : s.values) {
            out += k + '=' + v + '\n';
        }
    }
    return out;
}

std::string ReadRegistryFile(const std::filesystem::path& file, RegistryText& out) {
    out = {};
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        std::error_code ec;
        if (!std::filesystem::exists(file, ec)) {
            return {};  // no registry yet: nothing registered
        }
        return "cannot read " + file.string();
    }
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) {
        return "cannot read " + file.string();
    }
    out = ParseRegistry(text.str());
    return {};
}

std::string WriteRegistryFile(const std::filesystem::path& file, const RegistryText& registry) {
    std::filesystem::path folder = file.parent_path();
    if (folder.empty()) {
        folder = ".";
    }
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    std::string pattern = (folder / ("." + file.filename().string() + ".XXXXXX")).string();
    int fd = ::mkstemp(pattern.data());
    if (fd < 0) {
        return ErrnoText("cannot create a file beside", file);
    }
    std::string data = FormatRegistry(registry);
    bool ok = ::fchmod(fd, 0644) == 0 && WriteAll(fd, data) && ::fsync(fd) == 0;
    std::string error = ok ? std::string() : ErrnoText("cannot write", pattern);
    if (::close(fd) != 0 && ok) {
        ok = false;
        error = ErrnoText("cannot write", pattern);
    }
    if (ok && ::rename(pattern.c_str(), file.c_str()) != 0) {
        ok = false;
        error = ErrnoText("cannot replace", file);
    }
    if (!ok) {
        ::unlink(pattern.c_str());
    }
    return error;
}

RegistryLock::RegistryLock(const std::filesystem::path& file, int timeoutSeconds) {
    std::filesystem::path lockFile = file;
    lockFile += ".lock";
    std::error_code ec;
    if (!lockFile.parent_path().empty()) {
        std::filesystem::create_directories(lockFile.parent_path(), ec);
    }
    int fd = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        error_ = ErrnoText("cannot open", lockFile);
        return;
    }
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if ((errno != EWOULDBLOCK && errno != EINTR) ||
            std::chrono::steady_clock::now() >= deadline) {
            error_ = ErrnoText("cannot lock", lockFile);
            ::close(fd);
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    fd_ = fd;
}

RegistryLock::~RegistryLock() {
    if (fd_ >= 0) {
        ::flock(fd_, LOCK_UN);
        ::close(fd_);
    }
}

}  // namespace pv::dispatch::detail
