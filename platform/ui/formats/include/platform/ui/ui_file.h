// Reads a skin or menu layout file through the settings-file component, which
// takes only regular files of a bounded size.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace pv::ui {

struct UiFileText {
    std::string text;
    std::string error;  // "cannot read the <kind> <file>: <reason>"; empty when read
    explicit operator bool() const { return error.empty(); }
};

UiFileText ReadUiFile(const std::filesystem::path& file, std::string_view kind);

}  // namespace pv::ui
