// fuzz-libs: pictavox_fetch pictavox_http pictavox_net pv_base
//
// Fuzzes the image streams of the HTTP camera families as the image control
// reads them: the dialect's readers (first reply, status and refusals, the
// picture length line, picture starts, the pan/tilt text) over the input, and
// the fetcher of one family (1, 2, 4 or 50) end to end, on a real connection
// to a loopback peer that streams the input.
//
// Input: byte 0 picks the family (low two bits); the rest holds up to four
// streams, each behind its length in two bytes, one per connection the
// fetcher makes (families 4 and 50 connect again by themselves; once the
// streams are used up they are asked to end). The readers read the first
// stream. Besides crashes and sanitizer reports, a finding is a broken
// promise: an offset outside the bytes, a length out of its range, a picture
// handed over outside the receive buffer.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "check.h"
#include "fetch_rig.h"
#include "imagecontrol/fetch/camera_family.h"
#include "imagecontrol/fetch/http_fetchers.h"
#include "imagecontrol/fetch/stream_dialect.h"
#include "reply_peer.h"

namespace {

using namespace pv::imagecontrol;
using namespace std::chrono_literals;

using pv::fuzzing::Check;

void ReadDialect(std::string_view bytes) {
    (void)fetch::RefusalResult(bytes);
    (void)fetch::ReplyStatusCode(bytes);
    (void)fetch::ShortReplyRefusal(bytes);
    const fetch::LengthLine line = fetch::FindLengthLine(bytes);
    if (line.status == fetch::LengthLine::kOk) {
        Check(line.length >= 1 && line.length <= fetch::kMaxPictureLength);
        Check(line.lineEnd + 2 <= bytes.size());
        if (const auto start = fetch::PeerPictureStart(bytes, line.lineEnd)) {
            Check(*start <= bytes.size());
        }
    }
    const fetch::FirstReply first = fetch::CheckFirstReply(bytes);
    Check(first.failure.has_value() || first.line.status == fetch::LengthLine::kOk);
    for (std::size_t from = 0; from <= bytes.size(); from += 1 + bytes.size() / 4) {
        if (const auto start = fetch::CgiPictureStart(bytes, from)) {
            Check(*start <= bytes.size());
        }
        if (const auto start = fetch::HeaderEndFrom(bytes, from)) {
            Check(*start <= bytes.size() && *start >= from);
        }
    }
    const fetch::PanTiltText panTilt = fetch::ParsePanTilt(bytes);
    if (panTilt.status == fetch::PanTiltText::kOk) {
        // Three characters at most each, as atoi reads them.
        Check(panTilt.x >= -99 && panTilt.x <= 999 && panTilt.y >= -99 && panTilt.y <= 999);
    }
}

// Waits short enough that no input waits long; each wait still ends with
// the peer's closed connection first.
fetch::FetchTiming QuickTiming() {
    fetch::FetchTiming t;
    t.cgiPictureWait = 200ms;
    t.cgiPoll = 1ms;
    t.peerFirstReplyWait = 200ms;
    t.peerFirstPoll = 1ms;
    t.peerFirstRestWait = 200ms;
    t.peerNextHeaderWait = 200ms;
    t.peerNextRestWait = 200ms;
    t.peerPoll = 1ms;
    t.pictureWatchdog = 200ms;
    t.multipartBaseInterval = 0ms;
    t.multipartPause = 0ms;
    return t;
}

constexpr int32_t kFamilies[] = {kFamilyHttpJpeg, kFamilyHttpMjpeg, kFamilyGoform,
                                 kFamilyPeerServer};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    static pv::fuzzing::ReplyPeer peer;
    const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    const auto streams = pv::fuzzing::SplitReplies(rest, 4);
    ReadDialect(streams.empty() ? rest : streams[0]);

    const int32_t family = kFamilies[data[0] & 3];
    pv::fuzzing::FetchRig rig(family, peer.port());
    const fetch::FamilyFetcher fetcher = fetch::HttpFetcherFor(family, QuickTiming());
    Check(static_cast<bool>(fetcher));
    peer.Serve(
        streams,
        [&] {
            fetch::FetchContext context = rig.Context();
            (void)fetcher.run(context);
        },
        [&] { rig.RequestEnd(); });
    return 0;
}
