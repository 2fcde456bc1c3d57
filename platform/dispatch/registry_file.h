// The class registry on disk: an INI file read and written whole through the
// settings-file component, replaced atomically under a lock so that
// registrations running at the same time do not lose each other's entries.
// The registry names libraries that hosts load, so it is read and written
// only in a folder that no other user can change.
#pragma once

#include <filesystem>
#include <string>

#include "pv/base/unique_fd.h"
#include "pv/ini/ini_document.h"

namespace pv::dispatch::detail {

// Reads the registry; a missing file reads as empty. Empty on success, else a
// message.
std::string ReadRegistryFile(const std::filesystem::path& file, ini::IniDocument& out);
// Replaces the registry file; its folder is created (private) when missing.
std::string WriteRegistryFile(const std::filesystem::path& file, const ini::IniDocument& registry);

// An exclusive lock on "<file>.lock" for one read-modify-write of the
// registry. Waits at most `timeout` seconds for another holder.
class RegistryLock {
public:
    explicit RegistryLock(const std::filesystem::path& file, int timeoutSeconds = 10);
    ~RegistryLock();
    RegistryLock(const RegistryLock&) = delete;
    RegistryLock& operator=(const RegistryLock&) = delete;

    bool locked() const { return file_.valid(); }
    const std::string& error() const { return error_; }

private:
    base::UniqueFd file_;
    std::string error_;
};

}  // namespace pv::dispatch::detail
