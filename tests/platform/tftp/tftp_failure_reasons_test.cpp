// Why a TFTP write failed, as the host reads it in longErrCode: no answer to
// the request, a refusal, a camera that stops acknowledging, a file that
// cannot be read, each with a code of its own. The writes go to the kit's
// receiver and to a silent peer on loopback, with short waits.
#include <gtest/gtest.h>

#include <set>
#include <thread>

#include "firmware_upload_page.h"
#include "pv/tftp/tftp_write.h"
#include "temp_folder.h"
#include "tftp_receiver.h"
#include "udp_peer.h"

namespace pv::tftp {
namespace {

using namespace std::chrono_literals;
using testkit::TftpReceiver;

constexpr TftpWaits kQuick{0ms, 500ms, 3, 3};

TEST(TftpFailureReasons, EachReasonHasACodeOfItsOwn) {
    testkit::TempFolder folder;
    const std::string image = testkit::KitFirmwareImage(1500);
    folder.write("firmware.bin", image);
    const std::filesystem::path file = folder / "firmware.bin";

    testkit::UdpPeer silent;
    testkit::TftpReceiverConfig refusing;
    refusing.refuseRequests = true;
    TftpReceiver refuser(refusing);
    // Takes the request and block 1, then answers nothing.
    testkit::UdpPeer stopping;
    std::thread stoppingCamera([&stopping] {
        for (uint8_t block = 0; block < 2; ++block) {
            const auto datagram = stopping.receive(10s);
            if (!datagram) {
                return;
            }
            stopping.sendTo(datagram->from,
                            std::string{'\0', '\4', '\0', static_cast<char>(block)});
        }
    });
    const struct {
        const char* name;
        uint16_t port;
        std::filesystem::path file;
        TftpOutcome outcome;
        int32_t code;
    } cases[] = {
        {"stops acknowledging", stopping.port(), file, TftpOutcome::TimedOut, 25},
        {"no answer", silent.port(), file, TftpOutcome::NoReply, 15},
        {"refused", refuser.port(), file, TftpOutcome::Refused, 26},
        {"file unreadable", silent.port(), folder / "missing.bin", TftpOutcome::FileUnreadable, 1},
    };
    std::set<int32_t> codes;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TftpOutcome outcome = WriteFile({"127.0.0.1", c.port}, c.file, kQuick);
        EXPECT_EQ(outcome, c.outcome);
        EXPECT_EQ(TftpErrorCode(outcome), c.code);
        codes.insert(c.code);
    }
    stoppingCamera.join();
    EXPECT_EQ(codes.size(), 4u) << "every reason tells itself apart";
    EXPECT_EQ(TftpErrorCode(TftpOutcome::Written), std::nullopt);
}

}  // namespace
}  // namespace pv::tftp
