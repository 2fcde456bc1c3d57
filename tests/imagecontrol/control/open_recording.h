// Opens a real recording file through a control's recorder, as the next
// frame does when the host has asked for a recording, for tests of what
// closes it. No event is announced, no reserve is kept, and the file's
// one picture is a bare JPEG start and end (the recorder stores it as is).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>

#include "imagecontrol/control/control_records.h"

namespace pv::imagecontrol {

inline void OpenRecording(const ControlRecords& s, const std::filesystem::path& folder) {
    static constexpr uint8_t kPicture[] = {0xFF, 0xD8, 0xFF, 0xD9};
    s.recording->NormalFilePath.set(folder.string());
    s.recording->ReservedSpace = 0;
    s.recording->RecordAnnounce = 0;
    s.recording->RecordRequest = 1;
    s.recording->Writer->Frame({kPicture, 320, 240});
    ASSERT_EQ(s.recording->RecordFileOpen.load(), 1);
}

}  // namespace pv::imagecontrol
