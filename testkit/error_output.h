// What a piece of code writes to the standard error stream (the debug
// output goes there), captured into a temporary file while it runs.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <string>

#include "temp_folder.h"

namespace pv::test {

template <typename F>
std::string CapturedErrorOutput(F write) {
    TempFolder folder;
    const auto file = folder / "stderr";
    std::fflush(stderr);
    const int saved = ::dup(2);
    std::FILE* capture = std::fopen(file.c_str(), "w");
    ::dup2(::fileno(capture), 2);
    write();
    std::fflush(stderr);
    ::dup2(saved, 2);
    ::close(saved);
    std::fclose(capture);
    return ReadText(file);
}

}  // namespace pv::test
