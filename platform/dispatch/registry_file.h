// The text form of the class registry: sections of key=value lines, read
// whole, and written whole by replacing the file atomically under a lock so
// that registrations running at the same time do not lose each other's
// entries.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pv::dispatch::detail {

bool SameText(std::string_view a, std::string_view b);  // ignoring letter case

struct RegistrySection {
    std::string name;
    std::vector<std::pair<std::string, std::string>> values;

    const std::string* find(std::string_view key) const;
};

struct RegistryText {
    std::vector<RegistrySection> sections;

    const RegistrySection* find(std::string_view name) const;
    // Removes every section for which drop(section) is true.
    template <typename Pred>
    void removeIf(Pred drop) {
        std::erase_if(sections, drop);
    }
};

// A missing file reads as empty. Lines that are neither a "[section]" nor a
// "key=value" (blank lines, comments starting with ';' or '#') are skipped.
RegistryText ParseRegistry(std::string_view text);
std::string FormatRegistry(const RegistryText& registry);

// Empty on success, else a message.
std::string ReadRegistryFile(const std::filesystem::path& file, RegistryText& out);
std::string WriteRegistryFile(const std::filesystem::path& file, const RegistryText& registry);

// An exclusive lock on "<file>.lock" for one read-modify-write of the
// registry. Waits at most `timeout` seconds for another holder.
class RegistryLock {
public:
    explicit RegistryLock(const std::filesystem::path& file, int timeoutSeconds = 10);
    ~RegistryLock();
    RegistryLock(const RegistryLock&) = delete;
    RegistryLock& operator=(const RegistryLock&) = delete;

    bool locked() const { return fd_ >= 0; }
    const std::string& error() const { return error_; }

private:
    int fd_ = -1;
    std::string error_;
};

}  // namespace pv::dispatch::detail
