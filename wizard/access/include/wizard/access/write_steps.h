// The per-family parts of WriteCameraConfig and what they share. Each part
// throws WriteStopped naming the first write the camera did not take.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "wizard/access/write_camera_config.h"

namespace pv::wizard::write_steps {

// The image control's "done" for a sent block, post or command.
inline constexpr std::int32_t kControlDone = -1;

// Why the write stopped, as a clause: "the camera did not take the
// settings block".
struct WriteStopped {
    std::string what;
};

// Runs the attempt, and once more when it did not succeed; throws
// WriteStopped ("the camera did not take " + what) when the second attempt
// fails as well.
void WithOneRetry(const std::string& what, const std::function<bool()>& attempt);

// The working copy's WirelessSupport as families 0 and 1 keep it (the text
// of a Boolean) or as families 3 to 5 do (a number text, 1 yes); throws
// WriteStopped for a text that is neither.
bool BlockWirelessSupported(const std::string& text);
bool NumberWirelessSupported(const std::string& text);

// The default key as families 3 and 5 send it: the key's own number, 1 to
// 4, as the read and the wireless pages keep it; a number outside (an
// unset 0) sends key 1.
inline std::string DefaultKeyNumber(std::int32_t defaultKey) {
    return std::to_string(defaultKey >= 1 && defaultKey <= 4 ? defaultKey : 1);
}

// The camera restarts after a pause that lets it finish the last write; its
// answer is not waited for.
void PauseAndRestart(const WriteCameraAccess& access);

void WriteConfigBlock(const WriteCameraAccess& access);
void WriteUlvond(const WriteCameraAccess& access);
void WriteGoformForm(const WriteCameraAccess& access);
void WriteSystemPagesForms(const WriteCameraAccess& access);

}  // namespace pv::wizard::write_steps
