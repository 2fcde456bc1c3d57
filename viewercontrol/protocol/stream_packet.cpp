/*
 * Interprets the raw bytes of headers and bodies for the parser, without keeping any state. A
 * header is tested with HasMagic, decoded field by field and then classified, which decides
 * whether a body is read at all. Completed bodies are tested by CheckBody or decoded as a control
 * frame, and FindMagic serves the search after damage.
 */
#include "viewercontrol/protocol/stream_packet.h"

#include <algorithm>

#include "pv/base/byte_reader.h"

namespace pv::viewercontrol {

StreamFrameHeader DecodeHeader(const HeaderBytes& b) {
    StreamFrameHeader h;
    h.sequence = base::FieldU32Le<12>(b);
    h.codec = b[16];
    h.type = b[17];
    h.loginState = b[18];
    h.motionValue = b[19];
    h.checkWord = base::FieldU16Le<20>(b);
    h.checkFlag = b[22];
    h.checkByte = b[23];
    h.bodyLength = base::FieldU32Le<24>(b);
    h.frameKind = b[28];
    h.motionValues = {b[29], b[30], b[31]};
    h.year = base::FieldU16Le<32>(b);
    h.month = b[34];
    h.day = b[35];
    h.hour = b[36];
    h.minute = b[37];
    h.second = b[38];
    return h;
}

// Stricter than FindMagic, which ignores the terminator; a position found there can still be
// rejected here.
bool HasMagic(const HeaderBytes& bytes) {
    return std::equal(kMagic.begin(), kMagic.end(), bytes.begin()) && bytes[kMagic.size()] == 0;
}

PacketAction Classify(const StreamFrameHeader& h) {
    // With the flag set, sequence 0x1234 needs check byte 0x34. This comes first, so a header that
    // fails cannot trigger a reconnect or end receiving.
    if (h.checkFlag != 0 && h.checkByte != static_cast<uint8_t>(h.sequence & 0xFF)) {
        return PacketAction::kUnknown;
    }
    switch (static_cast<PacketType>(h.type)) {
        case PacketType::kVideo:
            // Tested before the length, which has no meaning for a packet without a body.
            if (h.frameKind == kStreamBroken) {
                return PacketAction::kStreamBroken;
            }
            // The limit is inclusive: 1,048,576 bytes pass, one more is a bad length.
            return h.bodyLength > kMaxBodyLength ? PacketAction::kBadLength : PacketAction::kVideo;
        case PacketType::kReconnect:
            return PacketAction::kReconnect;
        case PacketType::kRendererRestart:
            return PacketAction::kRendererRestart;
        case PacketType::kControlFrame:
            return h.bodyLength > kMaxBodyLength ? PacketAction::kBadLength
                                                 : PacketAction::kControlFrame;
        case PacketType::kLateReconnect:
            return PacketAction::kLateReconnect;
        case PacketType::kEndOfReceiving:
            return PacketAction::kEndOfReceiving;
    }
    // Reached by type values 6 to 255, which match no enumerator.
    return PacketAction::kUnknown;
}

BodyCheck CheckBody(const StreamFrameHeader& h, std::span<const uint8_t> body) {
    if (h.checkFlag == 0) {
        return BodyCheck::kNotChecked;
    }
    // Below two bytes, the index length / 2 - 1 would wrap around.
    if (body.size() < 2) {
        return BodyCheck::kMismatch;
    }
    // For 10 bytes these are body[9] and body[4], so check word 0x2A07 needs 0x07 last and 0x2A at
    // index 4.
    const uint8_t low = body[body.size() - 1];
    const uint8_t high = body[body.size() / 2 - 1];
    return (h.checkWord & 0xFF) == low && (h.checkWord >> 8) == high ? BodyCheck::kMatch
                                                                     : BodyCheck::kMismatch;
}

std::optional<ControlFrameBody> DecodeControlFrame(std::span<const uint8_t> body) {
    // Longer bodies are accepted and the bytes past 44 ignored.
    if (body.size() < kControlFrameSize) {
        return std::nullopt;
    }
    std::array<uint8_t, kControlFrameSize> record;
    std::copy_n(body.begin(), kControlFrameSize, record.begin());
    ControlFrameBody frame;
    frame.bitRate = base::FieldU32Le<0>(record);
    // Integer division drops the fraction: 29970 becomes 29.
    frame.frameRate = base::FieldU32Le<4>(record) / 1000;
    frame.videoMode = record[8];
    frame.frameRateByte = record[9];
    const auto name = std::span(record).subspan(16, 16);
    // Without a zero byte the end is the field's end, and all 16 characters are kept.
    const auto end = std::find(name.begin(), name.end(), uint8_t{0});
    frame.cameraName.assign(name.begin(), end);
    // The 12 compared bytes, 32 to 43, end exactly at the record's end.
    frame.namesStream = std::equal(kPortWord.begin(), kPortWord.end(), record.begin() + 32);
    return frame;
}

FrameSize FrameSizeOfVideoMode(uint8_t videoMode) {
    switch (videoMode) {
        case 0:
            return {640, 480};
        case 1:
            return {320, 240};
        // Every mode from 2 up gets the smallest size.
        default:
            return {160, 112};
    }
}

// A magic cut off by the end of the bytes is no match.
std::optional<std::size_t> FindMagic(std::span<const uint8_t> bytes) {
    const auto at = std::search(bytes.begin(), bytes.end(), kMagic.begin(), kMagic.end(),
                                [](uint8_t a, char b) { return a == static_cast<uint8_t>(b); });
    if (at == bytes.end()) {
        return std::nullopt;
    }
    return static_cast<std::size_t>(at - bytes.begin());
}

}  // namespace pv::viewercontrol
