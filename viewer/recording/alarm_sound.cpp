#include "viewer/recording/alarm_sound.h"

#include <exception>
#include <filesystem>
#include <system_error>

namespace pv::viewer {

bool AlarmSound::PlayMusic(int slot) {
    try {
        const std::filesystem::path file = c_.state.Cameras(slot).MusicFile;
        std::error_code error;
        if (file.empty() || !std::filesystem::is_regular_file(file, error)) {
            return false;
        }
        const std::string alias = Alias(slot);
        player_.Close(alias);
        // A file the player cannot decode is passed over as a sound device
        // passes over a file type it does not know.
        if (player_.Open(alias, file)) {
            player_.Play(alias);
        }
        return true;
    } catch (const std::exception&) {
        c_.runtime.MsgBox("Error PlayMusic", ui::vbOKOnly, c_.state.AppTitle);
        return false;
    }
}

void AlarmSound::StopMusic(int slot) {
    player_.Close(Alias(slot));
}

}  // namespace pv::viewer
