// The recording of one image control: the host's recording settings, the
// request and file flags, and the lock held while the file is opened,
// written or closed. The recording writer itself joins with its own code;
// until then the acquisition loop, PutNewStatus and the recording stage of
// the frame pipeline only keep the flags and report the closes.
#pragma once

#include <atomic>
#include <cstdint>
#include <initializer_list>
#include <mutex>

#include "imagecontrol/control/window_messages.h"
#include "pv/base/guarded.h"

namespace pv::imagecontrol {

struct RecordingState {
    std::atomic<int32_t> LockRecord{0};     // no new file while nonzero
    std::atomic<int32_t> RecordOpening{0};  // a frame is opening a file
    std::atomic<int32_t> RecordAnnounce{1};
    std::atomic<int32_t> RecordFileOpen{0};
    std::atomic<int32_t> RecordRequest{0};
    base::TextField<260> NormalFilePath{"c:\\"};
    base::TextField<260> MotionFilePath{"c:\\"};
    std::atomic<int32_t> SplitFileSpace{30};
    std::atomic<int32_t> SplitFileMode{0};
    std::atomic<int32_t> ReservedSpace{100};
    std::atomic<int32_t> SplitFileTime{20};
    // SetRecordText, and the date box, stored only.
    std::atomic<int32_t> RecordTextMode{0};
    base::TextField<100> RecordText{""};
    std::atomic<int32_t> RecordTextTransparent{0};
    std::atomic<int32_t> DateWidth{150};
    std::atomic<int32_t> DateHeight{20};

    // Held while the recording file is opened, written or closed (the
    // acquisition thread, the audio thread and PutNewStatus).
    std::mutex AviLock;

    // Closes the open recording file if there is one, under the lock, and
    // then posts `events` in order (none: a quiet close). True when a file
    // was open.
    bool CloseFile(const WindowPoster& poster, std::initializer_list<int32_t> events);
};

}  // namespace pv::imagecontrol
