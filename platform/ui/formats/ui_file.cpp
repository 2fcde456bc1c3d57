/*
 * Loads the file through IniFile and returns its text without interpreting it, or an error that
 * names the kind, the path and the reason.
 */
#include "platform/ui/ui_file.h"

#include "pv/ini/ini_file.h"

namespace pv::ui {

UiFileText ReadUiFile(const std::filesystem::path& file, std::string_view kind) {
    UiFileText result;
    ini::IniFile reader(file);
    if (ini::LoadResult loaded = reader.Load(); !loaded) {
        result.error =
            "cannot read the " + std::string(kind) + " " + file.string() + ": " + loaded.error;
        return result;
    }
    result.text = reader.Text();
    return result;
}

}  // namespace pv::ui
