// The settings-file component: set the file name, load the file, read and
// write values by section and key, save. Reading a missing key gives an empty
// value. An optional value key stores and reads a value in its protected form
// (see value_protection.h). Saving writes exactly the component's content and
// replaces the file atomically.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "pv/fs/atomic_file.h"
#include "pv/ini/ini_document.h"

namespace pv::ini {

// Largest settings file the component loads.
inline constexpr std::size_t kMaxFileSize = 16 * 1024 * 1024;

struct LoadResult {
    bool ok = false;
    std::string error;  // what failed; empty on success
    explicit operator bool() const { return ok; }
};

class IniFile {
public:
    IniFile() = default;
    explicit IniFile(std::filesystem::path file_name) : file_name_(std::move(file_name)) {}

    void SetFileName(std::filesystem::path file_name) { file_name_ = std::move(file_name); }
    const std::filesystem::path& FileName() const { return file_name_; }

    // Reads the file into the component, replacing its content. Fails, at
    // once, for what is not a regular file (a folder, a named pipe, a device)
    // and for a file that cannot be opened or read or that is larger than
    // kMaxFileSize; the content is then empty.
    LoadResult Load();

    // Replaces the content by the given text, as Load() does with a file.
    void LoadFromText(std::string_view text) { doc_ = IniDocument::Parse(text); }

    // The value, or empty when the key is missing. With a value key, a value
    // in the protected form is opened with it (empty when it does not open);
    // a clear-text value comes back as it is.
    std::string Read(std::string_view section, std::string_view key,
                     std::string_view value_key = {}) const;

    // As Read(), but tells a key that is there with an empty value from a
    // missing one: empty only when the key is missing or a protected value
    // does not open with the value key.
    std::optional<std::string> Lookup(std::string_view section, std::string_view key,
                                      std::string_view value_key = {}) const;

    // Sets a value; with a value key it is stored in the protected form. The
    // value can hold any text: CR, LF and NUL never reach the file (see
    // IniDocument::EncodeValue). False for an unwritable section or key name.
    bool Write(std::string_view section, std::string_view key, std::string_view value,
               std::string_view value_key = {});

    // Replaces the file with the component's content, atomically. With
    // `permissions` the file gets exactly these bits (settings that hold
    // protected passwords are kept private this way).
    fs::WriteResult Save(std::optional<unsigned> permissions = std::nullopt) const;

    std::string Text() const { return doc_.Serialize(); }
    const IniDocument& Document() const { return doc_; }

private:
    std::filesystem::path file_name_;
    IniDocument doc_;
};

}  // namespace pv::ini
