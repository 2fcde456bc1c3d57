// An ALSA configuration of the test's own, named by ALSA_CONFIG_PATH for
// the life of the object: the default PCM writes what is played, raw, to a
// file and plays it on the null device (which takes it at once).
#pragma once

#include <filesystem>
#include <string>

#include "environment_guard.h"
#include "temp_folder.h"

namespace pv::testkit {

class AlsaFileDevice {
public:
    AlsaFileDevice() {
        WriteText(folder_ / "asound.conf",
                  "pcm.!default {\n type file\n slave.pcm { type null }\n"
                  " file \"" +
                      played().string() + "\"\n format \"raw\"\n}\n");
        environment_.set("ALSA_CONFIG_PATH", (folder_ / "asound.conf").string());
    }
    // What was played so far.
    std::filesystem::path played() const { return folder_ / "played.raw"; }

private:
    TempFolder folder_;
    EnvironmentGuard environment_;
};

// A configuration that knows no default PCM: a machine without sound.
class NoSoundDevice {
public:
    NoSoundDevice() {
        WriteText(folder_ / "asound.conf", "# no devices\n");
        environment_.set("ALSA_CONFIG_PATH", (folder_ / "asound.conf").string());
    }

private:
    TempFolder folder_;
    EnvironmentGuard environment_;
};

}  // namespace pv::testkit
