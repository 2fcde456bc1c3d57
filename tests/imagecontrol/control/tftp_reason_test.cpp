// TFTPServer as the host calls it, inside a namespace of the test's own
// (the camera's port 69): a camera that refuses the write leaves its own
// code in longErrCode, not the 0 of no reason, and a file that cannot be
// read leaves 1.
#include <gtest/gtest.h>

#include <memory>

#include "firmware_upload_page.h"
#include "imagecontrol/control/iimage_members.h"
#include "imagecontrol/control/image_server.h"
#include "netns_pair.h"
#include "temp_folder.h"
#include "test_support.h"
#include "tftp_receiver.h"

namespace pv::imagecontrol {
namespace {

using dispatch::Text;
using dispatch::Variant;
namespace id = dispid;

class TftpReasonTest : public foundation_test::MemberCallsTest {
protected:
    dispatch::IDispatch& MemberTarget() override { return *control; }
    static Variant Str(const std::string& text) { return Variant::BStr(Text(text)); }

    testkit::NetnsPair pair;
    testkit::ScopedNetns inA{pair.nameA()};
    testkit::TempFolder folder;
    std::unique_ptr<ImageServer> control = std::make_unique<ImageServer>(ControlSettings{});
};

TEST_F(TftpReasonTest, ARefusalAndAnUnreadableFileLeaveTheirCodes) {
    testkit::TftpReceiverConfig config;
    config.netns = pair.nameA();
    config.port = 69;
    config.refuseRequests = true;
    testkit::TftpReceiver camera(config);
    folder.write("firmware.bin", testkit::KitFirmwareImage(2000));

    Put(id::longErrCode, Variant::I4(0));
    EXPECT_EQ(
        Call(id::TFTPServer, {Str("127.0.0.1"), Str((folder / "firmware.bin").string())}).i4(), 0);
    EXPECT_EQ(Get(id::longErrCode).i4(), 26) << "the camera refused the write";
    EXPECT_EQ(camera.refusedRequests(), 3);

    Put(id::longErrCode, Variant::I4(0));
    EXPECT_EQ(Call(id::TFTPServer, {Str("127.0.0.1"), Str((folder / "none.bin").string())}).i4(),
              0);
    EXPECT_EQ(Get(id::longErrCode).i4(), 1);
}

}  // namespace
}  // namespace pv::imagecontrol
