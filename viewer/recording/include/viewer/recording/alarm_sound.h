// The alarm sound of each camera slot: its sound file played under the alias
// "Cam<n>", so each camera has at most one alarm sound at a time, cut when
// the slot's sound is stopped.
#pragma once

#include <string>

#include "pv/audio/sound_player.h"
#include "viewer/core/forms/viewer_context.h"

namespace pv::viewer {

class AlarmSound {
public:
    explicit AlarmSound(ViewerContext& context) : c_(context) {}

    // True when the play command was given; false when the slot's sound file
    // does not exist or could not be opened.
    bool PlayMusic(int slot);
    void StopMusic(int slot);

    audio::SoundPlayer& Player() { return player_; }
    static std::string Alias(int slot) { return "Cam" + std::to_string(slot); }

private:
    ViewerContext& c_;
    audio::SoundPlayer player_;
};

}  // namespace pv::viewer
