// A camera profile of the viewer written from a short list of cameras, for
// an operator who sets up the viewer by hand. The list has one camera a
// line:
//
//   address,port,family,user,password
//
// The password is the rest of the line after the fourth comma, so it may
// hold commas and blanks inside; every field is taken without the blanks
// around it. Blank lines and lines that start with '#' are skipped. Families are those the
// viewer shows: 0, 1, 2, 3, 4, 5 and 50.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "pv/fs/atomic_file.h"

namespace pv::tools {

struct ListedCamera {
    std::string address;
    std::int32_t port = 0;
    std::int32_t family = 0;
    std::string user;
    std::string password;

    bool operator==(const ListedCamera&) const = default;
};

struct CameraListParse {
    std::vector<ListedCamera> cameras;
    std::string error;  // "line N: why"; empty when the list is good
    explicit operator bool() const { return error.empty(); }
};

// The cameras of a list; an error for the first line that is not a camera,
// for more than sixteen cameras and for a list without any.
CameraListParse ParseCameraList(std::string_view text);

// Writes the cameras, in their order, as the viewer's camera profile `file`:
// each assigned and started at the program's start, named "Camera <n>", the
// user name and password stored in the protected form of `valueKey` (the
// viewer's own reader and writer).
fs::WriteResult WriteCameraProfile(const std::vector<ListedCamera>& cameras,
                                   std::string_view valueKey, const std::filesystem::path& file);

}  // namespace pv::tools
