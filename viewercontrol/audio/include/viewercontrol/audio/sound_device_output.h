// The camera's sound played on the default sound device: 16-bit mono PCM at
// 8000 samples a second, up to 40 pieces of 250 ms queued at the device.
#pragma once

#include "viewercontrol/audio/audio_channel.h"

namespace pv::viewercontrol {

// A sound output whose device opens with the first sound and closes when the
// last copy of the output is gone. Without a sound device the sound is
// dropped (the debug output says so once). When the device's queue is full,
// the output waits a bounded time for room and drops what still does not fit.
PcmOutput SoundDeviceOutput();

}  // namespace pv::viewercontrol
