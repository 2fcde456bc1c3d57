// Sound files played by alias, as an alarm plays them: Open decodes a file
// under a name, Play starts it in the background, where it runs to its end,
// Close stops it at once and forgets the alias. Each alias holds at most one
// sound. The sound goes to the default sound device; without one the player
// is silent (said once in the debug output) and Open and Play still succeed,
// so a caller behaves the same on a machine without sound.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace pv::audio {

class SoundPlayer {
public:
    SoundPlayer();
    ~SoundPlayer();  // closes every alias
    SoundPlayer(const SoundPlayer&) = delete;
    SoundPlayer& operator=(const SoundPlayer&) = delete;

    // Decodes the file under `alias`, closing what the alias held. False when
    // the file cannot be read or is not a sound this player knows.
    bool Open(const std::string& alias, const std::filesystem::path& file);
    // Starts the alias's sound from its beginning; false for an alias not open.
    bool Play(const std::string& alias);
    // Stops the alias's sound and frees it; nothing for an alias not open.
    void Close(const std::string& alias);
    // True while the alias's sound is still being played.
    bool Playing(const std::string& alias) const;
    bool IsOpen(const std::string& alias) const;

private:
    class Playback;
    mutable std::mutex mutex_;
    std::map<std::string, std::unique_ptr<Playback>> open_;
};

}  // namespace pv::audio
