/*
 * Connects a settings file on disk with an IniDocument in memory. Load reads the file whole and
 * parses it, the reads and writes work on the document alone, and Save hands its text to the
 * atomic writer, so changes reach the disk only through Save. Values given a value key pass
 * through the protection functions on their way in and out, so the document itself holds the
 * protected form.
 */
#include "pv/ini/ini_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "pv/base/unique_fd.h"
#include "pv/ini/value_protection.h"

namespace pv::ini {

LoadResult IniFile::Load() {
    // Cleared first, so that each failing return below leaves the content empty.
    doc_ = IniDocument{};
    // Without O_NONBLOCK, opening a named pipe would wait for a writer
    // forever; the type test below then turns it away.
    const base::UniqueFd file(::open(file_name_.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (!file) {
        return {false, "cannot open " + file_name_.string() + ": " + std::strerror(errno)};
    }
    struct stat info {};
    // Asks the open descriptor, not the path, so the file tested is the one read even if the path
    // is replaced meanwhile.
    if (::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return {false, "not a regular file: " + file_name_.string()};
    }
    std::string text;
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t n = ::read(file.get(), buffer, sizeof buffer);
        if (n < 0) {
            // A signal interrupted the read before data came; nothing is lost by trying again.
            if (errno == EINTR) {
                continue;
            }
            return {false, "cannot read " + file_name_.string() + ": " + std::strerror(errno)};
        }
        if (n == 0) {
            break;
        }
        // Checked against the bytes read, so a file that grows during loading is held to the limit
        // too. Exactly kMaxFileSize bytes still pass.
        if (text.size() + static_cast<std::size_t>(n) > kMaxFileSize) {
            return {false, "file too large: " + file_name_.string()};
        }
        text.append(buffer, static_cast<std::size_t>(n));
    }
    doc_ = IniDocument::Parse(text);
    return {true, {}};
}

std::string IniFile::Read(std::string_view section, std::string_view key,
                          std::string_view value_key) const {
    return Lookup(section, key, value_key).value_or(std::string{});
}

std::optional<std::string> IniFile::Lookup(std::string_view section, std::string_view key,
                                           std::string_view value_key) const {
    const auto value = doc_.Find(section, key);
    if (!value) {
        return std::nullopt;
    }
    // Without a value key a protected value comes back as its stored text, marker included.
    if (value_key.empty()) {
        return std::string(*value);
    }
    return UnprotectValue(*value, value_key);
}

bool IniFile::Write(std::string_view section, std::string_view key, std::string_view value,
                    std::string_view value_key) {
    if (value_key.empty()) {
        return doc_.Set(section, key, value);
    }
    return doc_.Set(section, key, ProtectValue(value, value_key));
}

fs::WriteResult IniFile::Save(std::optional<unsigned> permissions) const {
    return fs::WriteFileAtomically(file_name_, doc_.Serialize(), permissions);
}

}  // namespace pv::ini
