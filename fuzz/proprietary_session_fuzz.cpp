// fuzz-libs: pictavox_control pictavox_discovery pictavox_fetch pictavox_net
//
// Fuzzes the family-0 session of the camera port as the image control
// speaks it, on a real connection to a loopback peer that answers with the
// input: the greeting (accepted, short, or a challenge table answered with
// the scrambled credentials), then the picture loop of the image stream
// (length, picture, next request), the reading of the output trigger states,
// or the switching of a trigger. The codes, lengths and states are read by
// the session's pure readers too.
//
// Input: byte 0 picks the dialogue (0 image stream, 1 trigger states,
// 2 switch a trigger); the rest is what the camera sends, as one stream.
// Besides crashes and sanitizer reports, a finding is a picture handed over
// outside the receive buffer or longer than a camera may announce.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string_view>

#include "check.h"
#include "fetch_rig.h"
#include "imagecontrol/control/proprietary_stream.h"
#include "imagecontrol/discovery/proprietary_session.h"
#include "imagecontrol/fetch/camera_family.h"
#include "reply_peer.h"

namespace {

using namespace pv;
using namespace std::chrono_literals;

using pv::fuzzing::Check;

void ReadCodes(std::span<const uint8_t> bytes) {
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    const discovery::Greeting greeting = discovery::ClassifyGreeting(text.substr(0, 4));
    Check(discovery::GreetingTail(greeting) <= discovery::kGreetingTailSize);
    (void)discovery::ClassifySetTriggerReply(text.substr(0, 4));
    if (bytes.size() >= 4) {
        const uint32_t length = discovery::PictureLength(bytes.first<4>());
        Check(!discovery::UsablePictureLength(length) ||
              (length >= 1 && length <= discovery::kMaxProprietaryPicture));
    }
    (void)discovery::ParseTriggerStates(bytes.first(std::min<std::size_t>(bytes.size(), 70)));
}

void RunDialogue(uint8_t choice, uint16_t port, pv::fuzzing::FetchRig& rig) {
    if (choice % 3 == 0) {
        imagecontrol::fetch::FetchContext context = rig.Context();
        const imagecontrol::ProprietaryTiming timing{200ms, 0ms};
        (void)imagecontrol::FetchProprietaryStream(context, timing);
        return;
    }
    net::SocketClient socket;
    if (socket.Connect(port, "127.0.0.1", 2) != 0) {
        return;
    }
    const discovery::SessionLink link{socket, {}, std::chrono::seconds(1)};
    if (choice % 3 == 1) {
        (void)discovery::ReadProprietaryTriggers(link, "admin", "secret");
    } else {
        (void)discovery::SetProprietaryTrigger(link, "admin", "secret", choice >> 4, choice & 1);
    }
    socket.CloseConnection();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    static pv::fuzzing::ReplyPeer peer;
    const std::span<const uint8_t> stream(data + 1, size - 1);
    ReadCodes(stream);
    pv::fuzzing::FetchRig rig(imagecontrol::kFamilyProprietary, peer.port());
    const std::string_view reply(reinterpret_cast<const char*>(stream.data()), stream.size());
    peer.Serve({reply}, [&] { RunDialogue(data[0], peer.port(), rig); });
    return 0;
}
