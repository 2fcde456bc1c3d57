/*
 * Builds the folder by copying the language files, so a test can change its copy without touching
 * the build's.
 */
#include "program_folder.h"

namespace pv::testkit::ui {

TempProgramFolder::TempProgramFolder() {
    // The recursive copy makes only the last directory level itself, so Lang must exist before it.
    std::filesystem::create_directories(LanguageFolder());
    std::filesystem::copy(BuiltLanguageFolder(), LanguageFolder(),
                          std::filesystem::copy_options::recursive |
                              std::filesystem::copy_options::overwrite_existing);
}

std::filesystem::path TempProgramFolder::LanguageFolder() const {
    return Path() / "Lang" / "Standard";
}

void TempProgramFolder::Write(const std::filesystem::path& relative,
                              const std::string& content) const {
    pv::test::WriteText(Path() / relative, content);
}

std::filesystem::path TempProgramFolder::BuiltLanguageFolder() {
    return PV_VIEWER_LANG_DIR;
}

}  // namespace pv::testkit::ui
