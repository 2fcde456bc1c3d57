// A temporary program folder for tests of the programs: the viewer's
// standard language folder (Lang/Standard: skins, their image sheet, the
// skin button table, the menu layout) as the build made it, and any fixture
// file a test writes. Removed with the object.
#pragma once

#include <filesystem>
#include <string>

#include "temp_folder.h"

namespace pv::testkit::ui {

class TempProgramFolder {
public:
    TempProgramFolder();

    const std::filesystem::path& Path() const { return dir_.path(); }
    // Lang/Standard inside the folder.
    std::filesystem::path LanguageFolder() const;
    // Writes a file (folders made as needed), relative to the program folder.
    void Write(const std::filesystem::path& relative, const std::string& content) const;

    // The language folder that the build made, which every copy comes from.
    static std::filesystem::path BuiltLanguageFolder();

private:
    pv::test::TempFolder dir_;
};

}  // namespace pv::testkit::ui
