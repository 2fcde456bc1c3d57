// cameraprofile: writes the viewer's camera profile from a short list of
// cameras (camera_list.h gives the list's form), with the passwords in the
// protected form the viewer reads, and tells which profile the viewer opens.
//
//   cameraprofile [--out FILE] [--replace] [--viewer FOLDER] [LIST]
//       writes the cameras of LIST (standard input when absent) to FILE; by
//       default to the profile the viewer opens (see --in-use). An existing
//       file is only replaced with --replace.
//   cameraprofile --in-use [--viewer FOLDER]
//       prints the profile the viewer opens: the CfgFileName of main.ini in
//       the operator's data folder, else pelorixpro.ini there.
//
// FOLDER is the folder of the viewer program, whose Lang/Version.ini may set
// the key of the protected form; by default the viewer of this build
// (../viewer beside this program), else the built-in key.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "camera_list.h"
#include "pv/fs/program_folder.h"
#include "pv/viewer/core/app_files.h"
#include "pv/viewer/core/general_settings.h"
#include "pv/viewer/core/global_state.h"

namespace {

namespace stdfs = std::filesystem;
using namespace pv;

struct Options {
    bool inUse = false;
    bool replace = false;
    std::optional<stdfs::path> out;
    stdfs::path viewer = fs::ProgramFolder() / ".." / "viewer";
    std::optional<stdfs::path> list;
};

int Usage() {
    std::fprintf(stderr,
                 "usage: cameraprofile [--out FILE] [--replace] [--viewer FOLDER] [LIST]\n"
                 "       cameraprofile --in-use [--viewer FOLDER]\n"
                 "LIST: one camera a line, address,port,family,user,password\n");
    return 2;
}

int Fail(const std::string& why) {
    std::fprintf(stderr, "cameraprofile: %s\n", why.c_str());
    return 1;
}

// The viewer's settings as it starts: its version file (the value key) and
// main.ini in the operator's data folder (the profile it opens).
std::optional<viewer::GlobalState> ViewerSettings(const stdfs::path& viewerFolder,
                                                  std::string& error) {
    const base::PathResult data = viewer::ViewerDataFolder();
    if (!data) {
        error = data.error;
        return std::nullopt;
    }
    viewer::GlobalState state;
    viewer::InitDefaults(state, viewerFolder, data.path, std::chrono::system_clock::now());
    if (!viewer::ReadVersionIni(state)) {
        error = "cannot read " + viewer::VersionIniPath(viewerFolder).string();
        return std::nullopt;
    }
    if (!viewer::LoadMainIni(state)) {
        error = "cannot read " + viewer::MainIniPath(data.path).string();
        return std::nullopt;
    }
    return state;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    const std::vector<std::string> args(argv + 1, argv + argc);
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        const bool hasValue = i + 1 < args.size();
        if (arg == "--in-use") {
            options.inUse = true;
        } else if (arg == "--replace") {
            options.replace = true;
        } else if (arg == "--out" && hasValue) {
            options.out = args[++i];
        } else if (arg == "--viewer" && hasValue) {
            options.viewer = args[++i];
        } else if (!arg.starts_with("-") && !options.list) {
            options.list = arg;
        } else {
            return Usage();
        }
    }
    if (options.inUse && (options.out || options.list || options.replace)) {
        return Usage();
    }
    std::string error;
    std::optional<viewer::GlobalState> settings;
    if (options.inUse || !options.out) {
        settings = ViewerSettings(options.viewer, error);
        if (!settings) {
            return Fail(error);
        }
    }
    if (options.inUse) {
        std::printf("%s\n", settings->CfgFileName.c_str());
        return 0;
    }

    std::string text;
    if (options.list) {
        std::ifstream file(*options.list, std::ios::binary);
        if (!file) {
            return Fail("cannot read " + options.list->string());
        }
        text.assign(std::istreambuf_iterator<char>(file), {});
    } else {
        text.assign(std::istreambuf_iterator<char>(std::cin), {});
    }
    const tools::CameraListParse parse = tools::ParseCameraList(text);
    if (!parse) {
        return Fail(parse.error);
    }
    const stdfs::path out = options.out.value_or(settings ? settings->CfgFileName : "");
    std::error_code ec;
    if (!options.replace && stdfs::exists(out, ec)) {
        return Fail(out.string() + " exists already: give --replace to replace it");
    }
    // The key from the viewer's version file, when writing elsewhere too.
    if (!settings) {
        viewer::GlobalState state;
        viewer::InitDefaults(state, options.viewer, {}, std::chrono::system_clock::now());
        if (!viewer::ReadVersionIni(state)) {
            return Fail("cannot read " + viewer::VersionIniPath(options.viewer).string());
        }
        settings = std::move(state);
    }
    const fs::WriteResult written =
        tools::WriteCameraProfile(parse.cameras, settings->ValueKey, out);
    if (!written) {
        return Fail("cannot write " + out.string() + ": " + written.error);
    }
    std::printf("cameraprofile: %zu camera(s) written to %s\n", parse.cameras.size(), out.c_str());
    return 0;
}
