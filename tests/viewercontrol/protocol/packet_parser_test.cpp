// The packet parser as one table: each case feeds blocks of bytes (packets
// written by the kit's camera code) and lists what the handler must see,
// what the blocks asked for, and the drop flag and packet counter after.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "mpeg4_camera.h"
#include "viewercontrol/protocol/packet_parser.h"

namespace pv::viewercontrol {
namespace {

using testkit::ControlPacket;
using testkit::HeaderBytes;
using testkit::KitControlFrame;
using testkit::KitHeader;
using testkit::SignalPacket;
using testkit::VideoPacket;

// Writes what the parser hands on as short texts: "h<seq>" a video header,
// "v<seq>:<body>" a video frame, "c<name>" a control frame, "restart".
class Recorder : public PacketHandler {
public:
    // The parser reports a video header even when it then drops the frame, so an "h" entry without
    // its "v" entry in a case's list means a dropped frame.
    void OnVideoHeader(const StreamFrameHeader& h) override {
        seen.push_back("h" + std::to_string(h.sequence));
    }
    void OnVideoFrame(const StreamFrameHeader& h, std::shared_ptr<const VideoBody> body) override {
        const auto data = body->data();
        seen.push_back("v" + std::to_string(h.sequence) + ":" +
                       std::string(data.begin(), data.end()));
        // The spare bytes behind the body are there and zero.
        for (const uint8_t b : body->withSpare().subspan(data.size())) {
            EXPECT_EQ(b, 0);
        }
        EXPECT_EQ(body->withSpare().size(), data.size() + kVideoBodySpare);
    }
    // The returned value steers the parser: an empty one lets it go on with the block, a request
    // ends the block and comes back from Feed as the outcome.
    std::optional<ReconnectRequest> OnControlFrame(const StreamFrameHeader&,
                                                   const ControlFrameBody& frame) override {
        seen.push_back("c" + frame.cameraName);
        return controlAnswer;
    }
    void OnRendererRestart() override { seen.push_back("restart"); }

    std::vector<std::string> seen;
    std::optional<ReconnectRequest> controlAnswer;
};

// Frame kind 0 is a key frame, the only kind that ends a run of dropped frames. Key and Inter
// build checked packets, which follow the sequence rule; Unchecked below turns the checks off.
std::string Key(uint32_t seq, const std::string& body = "KEY") {
    return VideoPacket(seq, 0, body);
}
std::string Inter(uint32_t seq, const std::string& body = "PP") {
    return VideoPacket(seq, 1, body);
}
std::string Unchecked(uint32_t seq, uint8_t kind, const std::string& body) {
    return VideoPacket(seq, kind, body, false);
}
// Sets the length from the body, so whatever bodyLength the caller left in the header is replaced.
// A case that needs a false length calls HeaderBytes directly.
std::string WithHeader(KitHeader h, const std::string& body) {
    h.bodyLength = static_cast<uint32_t>(body.size());
    return HeaderBytes(h) + body;
}
// Only the check word is wrong here: the check byte is the low byte of the sequence number, as it
// should be, so the header is accepted and the failure shows once the body is complete. The XOR
// flips one bit in each byte of the word, so the result differs from the right word for any body.
std::string BadCheckWord(uint32_t seq, uint8_t kind, const std::string& body) {
    KitHeader h;
    h.sequence = seq;
    h.frameKind = kind;
    h.checkFlag = 1;
    h.checkByte = static_cast<uint8_t>(seq);
    h.checkWord = static_cast<uint16_t>(testkit::CheckWordOf(body) ^ 0x0101);
    return WithHeader(h, body);
}
// The reverse of BadCheckWord: the word is right and the byte is one too high, so the packet fails
// at its header and the body is never taken as a body.
std::string BadCheckByte(uint32_t seq, const std::string& body) {
    KitHeader h;
    h.sequence = seq;
    h.checkFlag = 1;
    h.checkByte = static_cast<uint8_t>(seq + 1);
    h.checkWord = testkit::CheckWordOf(body);
    return WithHeader(h, body);
}
std::string Control(const std::string& name, bool namesStream = true) {
    KitControlFrame frame;
    frame.cameraName = name;
    frame.namesStream = namesStream;
    return ControlPacket(frame);
}
// Splits bytes into blocks of `size`.
std::vector<std::string> Pieces(const std::string& bytes, std::size_t size) {
    std::vector<std::string> out;
    // The size must be above zero, since it is the loop's step. The last piece may be shorter,
    // because substr stops at the end of the bytes.
    for (std::size_t at = 0; at < bytes.size(); at += size) {
        out.push_back(bytes.substr(at, size));
    }
    return out;
}

// The cases fill these fields by position, so a new field belongs at the end and with a default.
// The cases that set one of the last fields do so by name on a local copy. The blocks go to one
// parser in turn, so state carries over from block to block.
struct Case {
    const char* name;
    std::vector<std::string> blocks;
    std::vector<std::string> seen;
    FeedOutcome outcome = {};  // of the last block
    bool drop = false;
    uint32_t counter = 0;
    uint32_t counterBefore = 0;
    std::optional<ReconnectRequest> controlAnswer = {};
    std::size_t heldAfter = 0;
};

// In the expected counters, each accepted video header counts once, whether or not its frame is
// dropped; control frames, signals and rejected headers do not count.
std::vector<Case> Cases() {
    const std::string k1 = Key(1, "0123456789");
    const std::string garbage = "no magic in here at all, just bytes of a broken stream";
    KitHeader notTerminated;  // the magic, but byte 10 is not zero
    std::string noTerminator = HeaderBytes(notTerminated);
    noTerminator[10] = 'X';
    // The type is a valid one, so the length, one above the limit, is the only reason to reject
    // this header.
    KitHeader huge;
    huge.type = 0;
    huge.bodyLength = kMaxBodyLength + 1;
    KitHeader unknownType;
    unknownType.type = 9;
    std::vector<Case> cases;

    cases.push_back({"one key frame", {k1}, {"h1", "v1:0123456789"}, {}, false, 1});
    cases.push_back({"header split over two blocks",
                     {k1.substr(0, 17), k1.substr(17)},
                     {"h1", "v1:0123456789"},
                     {},
                     false,
                     1});
    cases.push_back({"header and body split into single bytes",
                     Pieces(k1, 1),
                     {"h1", "v1:0123456789"},
                     {},
                     false,
                     1});
    cases.push_back({"body split over many blocks",
                     Pieces(Key(1, std::string(300, 'x')), 7),
                     {"h1", "v1:" + std::string(300, 'x')},
                     {},
                     false,
                     1});
    cases.push_back({"two packets in one block",
                     {Key(1, "AA") + Inter(2, "BB")},
                     {"h1", "v1:AA", "h2", "v2:BB"},
                     {},
                     false,
                     2});
    {
        // The second packet has only 25 bytes of its header, so it is neither reported nor
        // counted; the parser holds those bytes for the next block.
        Case c{"block ends inside a header",
               {Key(1, "AA") + Inter(2).substr(0, 25)},
               {"h1", "v1:AA"},
               {},
               false,
               1};
        c.heldAfter = 25;
        cases.push_back(c);
    }
    cases.push_back({"a block without the magic is dropped whole; the next starts afresh",
                     {garbage, Key(1, "AA")},
                     {"h1", "v1:AA"},
                     {},
                     false,
                     1});
    // Losing the magic starts dropping. Frame 6 follows 5 and is dropped all the same, because
    // only the key frame 7 ends it. All four headers count.
    cases.push_back({"garbage before a packet: resynchronised, then only a key frame passes",
                     {garbage + Inter(5) + Inter(6) + Key(7, "KK") + Inter(8)},
                     {"h5", "h6", "h7", "v7:KK", "h8", "v8:PP"},
                     {},
                     false,
                     4});
    cases.push_back({"a partial magic right before a real one",
                     {"QuiQuilmo" + Key(1, "KK")},
                     {"h1", "v1:KK"},
                     {},
                     false,
                     1});
    cases.push_back({"the magic without its terminator is not found again",
                     {noTerminator + Key(1, "KK")},
                     {"h1", "v1:KK"},
                     {},
                     false,
                     1});
    cases.push_back({"a body length above the limit is a damaged header",
                     {HeaderBytes(huge) + Key(1, "KK")},
                     {"h1", "v1:KK"},
                     {},
                     false,
                     1});
    // The length of an unknown type is not trusted to skip the body. The body has no magic, so the
    // parser searches on through it and finds the key frame behind it.
    cases.push_back(
        {"an unknown type's header is skipped; its body is read as a header",
         {WithHeader(unknownType, "BODY-BYTES-OF-AN-UNKNOWN-PACKET-TYPE!!!!xx") + Key(1, "KK")},
         {"h1", "v1:KK"},
         {},
         false,
         1});
    // The rejected packet is not counted, which leaves 2 for the two headers after it. Frame 2 is
    // dropped while the parser waits for a key frame.
    cases.push_back({"a failed check byte makes the header unknown",
                     {BadCheckByte(1, std::string(44, 'z')) + Inter(2) + Key(3, "KK")},
                     {"h2", "h3", "v3:KK"},
                     {},
                     false,
                     2});
    // Frame 2 is itself a key frame, but with a bad check word it cannot end the dropping; it
    // starts it. Frame 3 is in sequence and still lost, and frame 4 brings the video back.
    cases.push_back({"a key frame with a failed check word is dropped and keeps dropping",
                     {Key(1, "K1") + BadCheckWord(2, 0, "K2") + Inter(3) + Key(4, "K4")},
                     {"h1", "v1:K1", "h2", "h3", "h4", "v4:K4"},
                     {},
                     false,
                     4});
    // Frame 4 does not follow 2, so dropping begins. Frame 5 follows 4 but may depend on what was
    // lost, so it is dropped too, until key frame 6.
    cases.push_back({"a sequence gap drops until the next key frame",
                     {Key(1, "K1") + Inter(2) + Inter(4) + Inter(5) + Key(6, "K6") + Inter(7)},
                     {"h1", "v1:K1", "h2", "v2:PP", "h4", "h5", "h6", "v6:K6", "h7", "v7:PP"},
                     {},
                     false,
                     6});
    cases.push_back({"the sequence number wraps without a gap",
                     {Key(0xFFFFFFFF, "KK") + Inter(0)},
                     {"h4294967295", "v4294967295:KK", "h0", "v0:PP"},
                     {},
                     false,
                     2});
    // The numbers 1, 9 and 3 jump forwards and backwards, and still no frame is dropped.
    cases.push_back({"unchecked packets follow no sequence rule",
                     {Unchecked(1, 0, "KK") + Unchecked(9, 1, "PP") + Unchecked(3, 2, "BB")},
                     {"h1", "v1:KK", "h9", "v9:PP", "h3", "v3:BB"},
                     {},
                     false,
                     3});
    cases.push_back({"a zero-length body without checks is handed on at once",
                     {Unchecked(1, 0, "")},
                     {"h1", "v1:"},
                     {},
                     false,
                     1});
    // An empty body cannot match a check word, so key frame 2 fails. No key frame comes after it,
    // so the drop flag is still set at the end.
    cases.push_back({"a checked body too short for its check word fails",
                     {Key(1, "KK") + Key(2, "") + Inter(3)},
                     {"h1", "v1:KK", "h2", "h3"},
                     {},
                     true,
                     3});
    {
        // The counter goes from 65,534 to 65,535 and then to 1, so it skips 0.
        Case c{"the packet counter starts again at 1 after 65,535",
               {Key(1, "AA") + Inter(2, "BB")},
               {"h1", "v1:AA", "h2", "v2:BB"},
               {},
               false,
               1};
        c.counterBefore = 65534;
        cases.push_back(c);
    }
    cases.push_back({"a control frame", {Control("Gate")}, {"cGate"}, {}, false, 0});
    cases.push_back({"a control frame shorter than its fields is dropped",
                     {WithHeader(
                          [] {
                              KitHeader h;
                              h.type = 3;
                              return h;
                          }(),
                          std::string(43, 'c')) +
                      Key(1, "KK")},
                     {"h1", "v1:KK"},
                     {},
                     false,
                     1});
    {
        Case c{"a control frame that asks for a reconnect drops the rest of the block",
               {Control("Cam") + Key(1, "KK")},
               {"cCam"},
               {ReconnectRequest::kRendererNotReady, false},
               false,
               0};
        c.controlAnswer = ReconnectRequest::kRendererNotReady;
        cases.push_back(c);
    }
    cases.push_back({"type 0 of frame kind 255: reconnect at once, the rest dropped",
                     {SignalPacket(0, 255) + Key(1, "KK")},
                     {},
                     {ReconnectRequest::kNow, false}});
    // The key frame before the signal is delivered and the one behind it is not: a signal ends the
    // block at its own place and leaves what came earlier alone.
    cases.push_back({"type 1: reconnect at once",
                     {Key(1, "KK") + SignalPacket(1) + Key(2, "KK")},
                     {"h1", "v1:KK"},
                     {ReconnectRequest::kNow, false},
                     false,
                     1});
    cases.push_back({"type 2: renderer restart, then reconnect at once",
                     {SignalPacket(2) + Key(1, "KK")},
                     {"restart"},
                     {ReconnectRequest::kNow, false}});
    cases.push_back({"type 4: late reconnect",
                     {SignalPacket(4) + Key(1, "KK")},
                     {},
                     {ReconnectRequest::kLate, false}});
    // The outcome carries no reconnect request, only the end flag, which tells this case from the
    // other signals.
    cases.push_back(
        {"type 5: end of receiving", {SignalPacket(5) + Key(1, "KK")}, {}, {std::nullopt, true}});
    return cases;
}

TEST(PacketParser, Table) {
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.name);
        // The test reads the flags after feeding, because the parser works on this object and not
        // on a copy. It is declared first so that it outlives the parser.
        ParserFlags flags;
        flags.packetCounter = c.counterBefore;
        PacketParser parser(flags);
        Recorder recorder;
        recorder.controlAnswer = c.controlAnswer;
        FeedOutcome last;
        for (const std::string& block : c.blocks) {
            last = parser.Feed(
                std::span(reinterpret_cast<const uint8_t*>(block.data()), block.size()), recorder);
        }
        EXPECT_EQ(recorder.seen, c.seen);
        EXPECT_EQ(last, c.outcome);
        EXPECT_EQ(flags.dropUntilKeyFrame.load(), c.drop);
        EXPECT_EQ(flags.packetCounter.load(), c.counter);
        EXPECT_EQ(parser.heldHeaderBytes(), c.heldAfter);
    }
}

// The 60 bytes hold the whole header and part of the 100-byte body, so "h1" is seen and "v1"
// never. Without Reset the parser would take the second packet as the rest of that body: it is
// shorter than what is missing, so neither "h2" nor "v2" would appear.
TEST(PacketParser, ResetForgetsAHalfReadPacket) {
    ParserFlags flags;
    PacketParser parser(flags);
    Recorder recorder;
    const std::string packet = Key(1, std::string(100, 'x'));
    const std::string next = Key(2, "after");
    auto feed = [&](const std::string& bytes) {
        return parser.Feed(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()),
                           recorder);
    };
    feed(packet.substr(0, 60));
    EXPECT_FALSE(parser.expectingHeader());
    parser.Reset();
    EXPECT_TRUE(parser.expectingHeader());
    feed(next);
    EXPECT_EQ(recorder.seen, (std::vector<std::string>{"h1", "h2", "v2:after"}));
}

TEST(PacketParser, StreamStartExpectsSequenceOneNext) {
    ParserFlags flags;
    PacketParser parser(flags);
    Recorder recorder;
    auto feed = [&](const std::string& bytes) {
        parser.Feed(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()),
                    recorder);
    };
    // A key frame is accepted at any sequence number, and the next checked frame would then have
    // to be 41. StreamStarted makes it 1 again, so Inter(1) passes without a gap.
    feed(Key(40, "KK"));
    EXPECT_EQ(parser.lastMatchedSequence(), 40u);
    parser.StreamStarted();
    feed(Inter(1));
    EXPECT_FALSE(flags.dropUntilKeyFrame.load());
    // Needed a second time because Inter(1) has moved the last sequence to 1, which 2 would follow
    // without a gap.
    parser.StreamStarted();
    feed(Inter(2));  // 2 does not follow 0
    EXPECT_TRUE(flags.dropUntilKeyFrame.load());
}

}  // namespace
}  // namespace pv::viewercontrol
