// What the receive thread tells the control's recorder, if it has one: the
// end of every receive cycle, the stream's reconnects, the control frame's
// values and every video packet. The receive thread knows the recorder only
// through this; the control hands its recorder in.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "viewercontrol/protocol/stream_packet.h"

namespace pv::viewercontrol {

class StreamRecording {
public:
    virtual ~StreamRecording() = default;

    // The end of a receive cycle; `receivedData` when it read something.
    virtual void CycleChecks(bool receivedData) = 0;
    // Every video packet's header, before its body; `streamUp` while the
    // stream channel carries the pictures.
    virtual void OnVideoHeader(const StreamFrameHeader& header, bool streamUp) = 0;
    // The control frame's values.
    virtual void OnControlFrame(uint32_t bitRate, uint32_t framesPerSecond, uint8_t frameRateByte,
                                uint8_t videoMode, const std::string& cameraName) = 0;
    // A complete frame handed to the renderer; `frameCounter` the parser's
    // packet counter.
    virtual void OnVideoFrame(const StreamFrameHeader& header, std::span<const uint8_t> body,
                              uint32_t frameCounter) = 0;
    virtual void OnStreamReconnect() = 0;
};

}  // namespace pv::viewercontrol
