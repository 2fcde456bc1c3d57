// Calderin ready to run under an X server: a temporary folder with a copy of
// the built program and its Config.ini, a private runtime folder, and the
// environment that runs it on the server with the build's class registry.
// The test target defines PV_CALDERIN, PV_CALDERIN_CONFIG_INI and
// PV_CLASS_REGISTRY_FILE.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "temp_folder.h"

namespace pv::wizard::test {

struct CalderinOnX {
    explicit CalderinOnX(const std::vector<std::string>& xEnv)
        : program(folder / "calderin"), env(xEnv) {
        std::filesystem::permissions(runtimeDir.path(), std::filesystem::perms::owner_all);
        std::filesystem::copy_file(PV_CALDERIN, program);
        std::filesystem::copy_file(PV_CALDERIN_CONFIG_INI, folder / "Config.ini");
        env.push_back(std::string("PV_CLASS_REGISTRY=") + PV_CLASS_REGISTRY_FILE);
        env.push_back("XDG_RUNTIME_DIR=" + runtimeDir.path().string());
    }

    testkit::TempFolder folder;
    testkit::TempFolder runtimeDir;
    std::filesystem::path program;
    std::vector<std::string> env;
};

}  // namespace pv::wizard::test
