// The header and control frame fields at their offsets, written by the kit's
// camera code and read back by the control's.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "mpeg4_camera.h"
#include "viewercontrol/protocol/stream_packet.h"

namespace pv::viewercontrol {
namespace {

// The returned span only points into the string, so the string has to outlive it. A temporary is
// fine as an argument, because it lives until the end of the full expression.
std::span<const uint8_t> Span(const std::string& s) {
    return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

TEST(StreamPacket, HeaderFieldsAtTheirOffsets) {
    testkit::KitHeader k;
    k.sequence = 0x12345678;
    k.codec = 7;
    k.type = 3;
    k.loginState = 9;
    k.motionValue = 44;
    k.checkWord = 0xBEEF;
    k.checkFlag = 1;
    k.checkByte = 0x78;
    k.bodyLength = 0x00ABCDEF;
    k.frameKind = 2;
    k.motionValues = {5, 6, 7};
    k.year = 2031;
    k.month = 12;
    k.day = 31;
    k.hour = 23;
    k.minute = 59;
    k.second = 58;
    const std::string bytes = testkit::HeaderBytes(k);
    HeaderBytes header;
    // std::copy checks no bounds on the destination, so the kit must not write more bytes than
    // HeaderBytes holds.
    std::copy(bytes.begin(), bytes.end(), header.begin());
    EXPECT_TRUE(HasMagic(header));
    const StreamFrameHeader h = DecodeHeader(header);
    EXPECT_EQ(h.sequence, 0x12345678u);
    EXPECT_EQ(h.codec, 7);
    EXPECT_EQ(h.type, 3);
    EXPECT_EQ(h.loginState, 9);
    EXPECT_EQ(h.motionValue, 44);
    EXPECT_EQ(h.checkWord, 0xBEEF);
    EXPECT_EQ(h.checkFlag, 1);
    EXPECT_EQ(h.checkByte, 0x78);
    EXPECT_EQ(h.bodyLength, 0x00ABCDEFu);
    EXPECT_EQ(h.frameKind, 2);
    EXPECT_EQ(h.motionValues, (std::array<uint8_t, 3>{5, 6, 7}));
    EXPECT_EQ(h.year, 2031);
    EXPECT_EQ(h.month, 12);
    EXPECT_EQ(h.day, 31);
    EXPECT_EQ(h.hour, 23);
    EXPECT_EQ(h.minute, 59);
    EXPECT_EQ(h.second, 58);

    // Offset 10 is the byte right after the ten letters of the magic. HasMagic wants it to be
    // zero, while FindMagic, tested below, matches the letters alone.
    header[10] = 1;  // the terminator belongs to the magic test
    EXPECT_FALSE(HasMagic(header));
}

TEST(StreamPacket, ControlFrameFields) {
    struct Case {
        const char* name;
        testkit::KitControlFrame frame;
        std::string cameraName;
    };
    testkit::KitControlFrame full;
    full.bitRate = 2000000;
    full.frameRateTimes1000 = 29970;
    full.videoMode = 4;
    full.frameRateByte = 30;
    full.cameraName = "SixteenCharName!";  // no terminator
    testkit::KitControlFrame noStream;
    // The other fields keep the kit's defaults, so this case also reads a name shorter than its
    // field.
    noStream.namesStream = false;
    const Case cases[] = {{"full name", full, "SixteenCharName!"},
                          {"no port word", noStream, "KitCamera"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The extra bytes show that a body longer than the fields is accepted and its tail
        // ignored.
        const std::string body = testkit::ControlFrameBody(c.frame) + "trailing bytes";
        const auto frame = DecodeControlFrame(Span(body));
        ASSERT_TRUE(frame.has_value());
        EXPECT_EQ(frame->bitRate, c.frame.bitRate);
        // The wire carries thousandths and the decoder keeps whole frames: 29970 / 1000 gives 29,
        // the fraction dropped. The separate rate byte stays 30, so neither value is derived from
        // the other.
        EXPECT_EQ(frame->frameRate, c.frame.frameRateTimes1000 / 1000);
        EXPECT_EQ(frame->videoMode, c.frame.videoMode);
        EXPECT_EQ(frame->frameRateByte, c.frame.frameRateByte);
        EXPECT_EQ(frame->cameraName, c.cameraName);
        EXPECT_EQ(frame->namesStream, c.frame.namesStream);
    }
    // A body cut to 43 bytes gives no frame at all, not a partly filled one.
    const std::string shortBody = testkit::ControlFrameBody(full).substr(0, 43);
    EXPECT_FALSE(DecodeControlFrame(Span(shortBody)).has_value());
}

TEST(StreamPacket, ClassifiesAndChecks) {
    auto decode = [](const testkit::KitHeader& k) {
        const std::string bytes = testkit::HeaderBytes(k);
        HeaderBytes header;
        std::copy(bytes.begin(), bytes.end(), header.begin());
        return DecodeHeader(header);
    };
    struct Case {
        uint8_t type;
        uint8_t kind;
        uint32_t length;
        PacketAction action;
    };
    // For type 0 the frame kind matters as well: 255 reports a broken stream. The length limit is
    // inclusive, so kMaxBodyLength passes and one byte more does not. It covers control frames
    // too, as the type 3 row with 0xFFFFFFFF shows. Types above 5 are unknown.
    const Case cases[] = {
        {0, 0, 10, PacketAction::kVideo},
        {0, 255, 10, PacketAction::kStreamBroken},
        {0, 1, kMaxBodyLength, PacketAction::kVideo},
        {0, 1, kMaxBodyLength + 1, PacketAction::kBadLength},
        {0, 1, 0xFFFFFF80, PacketAction::kBadLength},  // would wrap with the spare bytes
        {1, 0, 0, PacketAction::kReconnect},
        {2, 0, 0, PacketAction::kRendererRestart},
        {3, 0, 44, PacketAction::kControlFrame},
        {3, 0, 0xFFFFFFFF, PacketAction::kBadLength},
        {4, 0, 0, PacketAction::kLateReconnect},
        {5, 0, 0, PacketAction::kEndOfReceiving},
        {6, 0, 0, PacketAction::kUnknown},
        {255, 0, 0, PacketAction::kUnknown},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.type) << "/" << int(c.kind) << "/" << c.length);
        testkit::KitHeader k;
        k.type = c.type;
        k.frameKind = c.kind;
        k.bodyLength = c.length;
        EXPECT_EQ(Classify(decode(k)), c.action);
    }
    testkit::KitHeader checked;
    // With the check flag set, the check byte must equal the low byte of the sequence: 0x1FF gives
    // 0xFF. The value 0x01 tried next is the sequence's second byte, and it turns the same packet
    // into kUnknown.
    checked.sequence = 0x1FF;
    checked.checkFlag = 1;
    checked.checkByte = 0xFF;
    EXPECT_EQ(Classify(decode(checked)), PacketAction::kVideo);
    checked.checkByte = 0x01;
    EXPECT_EQ(Classify(decode(checked)), PacketAction::kUnknown);

    const std::string body = "abcdef";  // byte (6 / 2) - 1 = 'c', last 'f'
    checked.checkByte = 0xFF;
    // The last byte of the body sits in the low half of the word and the middle one in the high
    // half: 'f' is 0x66 and 'c' is 0x63, so the word is 0x6366.
    checked.checkWord = static_cast<uint16_t>('f' | ('c' << 8));
    EXPECT_EQ(CheckBody(decode(checked), Span(body)), BodyCheck::kMatch);
    checked.checkWord = static_cast<uint16_t>('f' | ('d' << 8));
    EXPECT_EQ(CheckBody(decode(checked), Span(body)), BodyCheck::kMismatch);
    // For one byte the middle index would be (1 / 2) - 1 = -1, which does not exist. Such a body
    // has to come out as a mismatch.
    EXPECT_EQ(CheckBody(decode(checked), Span(std::string("x"))), BodyCheck::kMismatch);
    // The word is still the wrong one from above. With the flag at 0 it is not compared, so the
    // result is kNotChecked and not kMismatch.
    checked.checkFlag = 0;
    EXPECT_EQ(CheckBody(decode(checked), Span(body)), BodyCheck::kNotChecked);
}

TEST(StreamPacket, FindsTheMagic) {
    struct Case {
        std::string bytes;
        std::optional<std::size_t> at;
    };
    // In "QuQuilmorant" the first two letters begin a match that fails, and the search must still
    // find the real start at 2. Nine letters of the ten are no match, and case counts.
    const Case cases[] = {
        {"Quilmorant", 0},           {"xxQuilmorant", 2}, {"QuQuilmorant", 2},
        {"Quilmoran", std::nullopt}, {"", std::nullopt},  {"quilmorant", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(FindMagic(Span(c.bytes)), c.at);
    }
}

}  // namespace
}  // namespace pv::viewercontrol
