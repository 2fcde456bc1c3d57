// Test media that ffmpeg makes (JPEG pictures, MPEG-4 streams), kept for the
// whole build: CTest runs every test case in a process of its own, so media
// made once per process would be made again for every case. The first process
// that needs an entry makes it; the others read it. Entries live under
// $PV_BINARY_DIR/test-media (the test environment sets PV_BINARY_DIR); a test
// program run by hand without it makes its media afresh in a temporary folder.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace pv::testkit {

// The cache entry named by `what` (the words that decide its content: an
// ffmpeg argument list; the size and time of the program that argv[0] names
// count too, so another ffmpeg makes new entries), made by `make` when
// missing. `make` writes a file or a folder at the path it is given and says
// whether it succeeded. Empty when it did not.
std::filesystem::path CachedMedia(const std::vector<std::string>& what,
                                  const std::function<bool(const std::filesystem::path&)>& make);

}  // namespace pv::testkit
