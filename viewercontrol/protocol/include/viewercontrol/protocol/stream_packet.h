// The packets an MPEG-4 camera sends on its control and stream channels: a
// 40-byte header, then a body of the length the header gives. Pure functions
// over the received bytes; every length and count in them comes from the
// camera, so nothing here reads beyond the bytes it is given.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace pv::viewercontrol {

inline constexpr std::size_t kHeaderSize = 40;
// "Quilmorant" and its zero terminator: bytes 0 to 10 of every header.
inline constexpr std::string_view kMagic = "Quilmorant";
inline constexpr std::size_t kMagicTestSize = 11;

// The largest body a camera may announce. A video picture of the largest
// size a camera sends stays far below it; a larger length is a damaged
// header, not a reason to allocate gigabytes.
inline constexpr uint32_t kMaxBodyLength = 1u << 20;
// Spare zero bytes behind a video body, so a bitstream reader may look
// ahead past the picture's end.
inline constexpr std::size_t kVideoBodySpare = 128;

using HeaderBytes = std::array<uint8_t, kHeaderSize>;

// Packet types (header offset 17).
enum class PacketType : uint8_t {
    kVideo = 0,
    kReconnect = 1,
    kRendererRestart = 2,
    kControlFrame = 3,
    kLateReconnect = 4,
    kEndOfReceiving = 5,
};

// Frame kinds of a video packet (header offset 28).
inline constexpr uint8_t kKeyFrame = 0;
inline constexpr uint8_t kStreamBroken = 255;

struct StreamFrameHeader {
    uint32_t sequence = 0;    // 12
    uint8_t codec = 0;        // 16: 0 MPEG-4, else JPEG
    uint8_t type = 0;         // 17
    uint8_t loginState = 0;   // 18
    uint8_t motionValue = 0;  // 19
    uint16_t checkWord = 0;   // 20: low byte = last body byte, high = byte (length / 2) - 1
    uint8_t checkFlag = 0;    // 22
    uint8_t checkByte = 0;    // 23: low byte of the sequence number
    uint32_t bodyLength = 0;  // 24
    uint8_t frameKind = 0;    // 28
    std::array<uint8_t, 3> motionValues{};                         // 29..31
    uint16_t year = 0;                                             // 32
    uint8_t month = 0, day = 0, hour = 0, minute = 0, second = 0;  // 34..38
};

// Little-endian fields of the 40 header bytes (nothing is checked here).
StreamFrameHeader DecodeHeader(const HeaderBytes& bytes);

// Bytes 0 to 10 are the magic and its zero terminator.
bool HasMagic(const HeaderBytes& bytes);

// What the parser does with a header that carries the magic.
enum class PacketAction {
    kVideo,            // type 0: read the body as a picture
    kStreamBroken,     // type 0 of frame kind 255: reconnect at once, no body
    kReconnect,        // type 1: reconnect at once, no body
    kRendererRestart,  // type 2: restart the renderer, then reconnect at once
    kControlFrame,     // type 3: read the body as the control frame
    kLateReconnect,    // type 4: reconnect after the long delay, no body
    kEndOfReceiving,   // type 5: the receive thread ends
    kUnknown,          // another type, or a failed check byte: skip the header
    kBadLength,        // a body longer than kMaxBodyLength: a damaged header
};
PacketAction Classify(const StreamFrameHeader& header);

// The body's check word test of a video packet with the check flag set. A
// body too short to hold the two checked bytes fails.
enum class BodyCheck { kNotChecked, kMatch, kMismatch };
BodyCheck CheckBody(const StreamFrameHeader& header, std::span<const uint8_t> body);

// Fields of the control frame's body that the control keeps.
inline constexpr std::size_t kControlFrameSize = 44;
inline constexpr std::string_view kPortWord = "KORVAND_PORT";
struct ControlFrameBody {
    uint32_t bitRate = 0;       // 0: bits per second
    uint32_t frameRate = 0;     // 4: frames per second x 1000, kept divided by 1000
    uint8_t videoMode = 0;      // 8
    uint8_t frameRateByte = 0;  // 9
    std::string cameraName;     // 16: up to 16 characters, ended by a zero byte
    bool namesStream = false;   // 32: the 12 bytes are "KORVAND_PORT"
};
// Nothing for a body shorter than the fields it must hold.
std::optional<ControlFrameBody> DecodeControlFrame(std::span<const uint8_t> body);

// The picture size of a control frame's video mode.
struct FrameSize {
    uint32_t width = 0, height = 0;
    bool operator==(const FrameSize&) const = default;
};
FrameSize FrameSizeOfVideoMode(uint8_t videoMode);

// Offset of the first complete magic ("Quilmorant", 10 characters) in the
// bytes.
std::optional<std::size_t> FindMagic(std::span<const uint8_t> bytes);

}  // namespace pv::viewercontrol
