// The state of the acquisition session: what Run, Stop and PutNewStatus
// change on the window thread and the acquisition thread changes while it
// runs, and the two sockets the fetchers stream on. Owned by the acquisition
// (image_server.cpp, acquisition_loop.cpp, fetch_link.cpp); other features
// read Status and EndRun, and a firmware upload sets EndRun 5.
#pragma once

#include <atomic>
#include <cstdint>

#include "imagecontrol/fetch/fetch_context.h"
#include "pv/net/socket_client.h"

namespace pv::imagecontrol {

using Int = std::atomic<int32_t>;

// Values of Status.
enum StatusValue : int32_t {
    kStatusIdle = 0,
    kStatusRunning = 2,
    kStatusRecordRequested = 3,
    kStatusRecording = 4,
};

// Values of EndRun (EndAudio uses 0 and 1).
using fetch::EndRunValue;
using fetch::kEndRunFirmware;
using fetch::kEndRunGaveUp;
using fetch::kEndRunGo;
using fetch::kEndRunRequested;

struct SessionState {
    Int Status{kStatusIdle};
    Int EndRun{kEndRunGo};
    // Consecutive failed passes of the acquisition loop.
    Int FailedPasses{0};
    // Set when the acquisition thread starts; the fetcher that makes the
    // first connection clears it and reports event 2.
    Int FirstImagePending{1};
    // The token Run returned for the running thread.
    Int ThreadHandle{0};

    // The image session of families 0, 1, 2 and 50, and the video stream of
    // family 4. The window thread closes them to end a blocked wait.
    net::SocketClient CameraSocket;
    net::SocketClient VideoSocket;
};

}  // namespace pv::imagecontrol
