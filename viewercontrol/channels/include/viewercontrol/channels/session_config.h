// What one open control's receive thread works with: the camera and account
// settings as the host left them when the control opened, and the timings
// of its channels.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/window/window.h"
#include "viewercontrol/sinks/stream_recording.h"

namespace pv::viewercontrol {

struct ChannelTimings {
    // Connects that the camera does not answer fail after this.
    std::chrono::milliseconds connectTimeout{20000};
    // How long an opening waits for a camera that writes first.
    std::chrono::milliseconds firstWordWait{50};
    // One receive cycle waits this long for data, and sleeps as long after a
    // cycle without data.
    std::chrono::milliseconds cycleWait{10};
    // Cycles without data before the channel is opened again (about 30 to
    // 60 s).
    int idleLimit = 3000;
    // The control frame waits this long for the renderer's first picture.
    std::chrono::milliseconds rendererWait{3000};
    // Delays of the reconnects a packet or a failed opening asks for.
    std::chrono::milliseconds lateReconnectDelay{30000};
    std::chrono::milliseconds rendererNotReadyDelay{1000};
    std::chrono::milliseconds streamStartFailedDelay{30000};
    // A refused frame is pushed again this many times, 5 ms apart, with
    // older pictures dropped before each try; then it is lost.
    int pushRetries = 20;
    // The keep-alive timer's period.
    std::chrono::milliseconds keepAlivePeriod{10000};
    // How long a close waits for the receive thread to end.
    std::chrono::milliseconds closeBound{5000};
};

struct SessionConfig {
    std::string cameraAddress;  // dotted IPv4
    uint16_t controlPort = 5000;
    uint16_t streamPort = 5001;
    std::string clientCookie;
    bool login = false;      // the firmware reads a login word
    bool keepAlive = false;  // the firmware wants keep-alive words
    bool audioOn = false;
    // The encoded credential text of this control when it opened; every
    // reconnect logs in with it.
    std::string encodedCredential;
    // The control's own window: the thread's requests go there.
    window::Handle controlWindow = 0;
    ChannelTimings timings;
    // The control's recorder, fed from the receive cycle and the parser;
    // none records nothing.
    std::shared_ptr<StreamRecording> recorder;
};

}  // namespace pv::viewercontrol
