/*
 * Checks what one settings push writes to a slot's three controls, by comparing the call logs of
 * fake controls with exact expected lines. A test edits the camera records, starts the viewer,
 * clears the logs so that start-up traffic drops out, then pushes one slot and reads the logs
 * back. The first test skips the clearing, because the start-up writes are its subject. The logs
 * keep call order and the comparisons are on whole vectors, so a reordered, missing or additional
 * write fails as surely as a wrong value.
 */
#include <gtest/gtest.h>

#include "imagecontrol/control/iimage_members.h"
#include "live_fixture.h"
#include "viewer/core/forms/frm_lock.h"
#include "viewer/core/forms/frm_main.h"

namespace pv::viewer::test {
namespace {

// Narrows a log to the members under test while keeping its order, so a parameterised case need
// not list the whole push. A prefix counts only at position 0 of the line.
std::vector<std::string> Starting(const std::vector<std::string>& lines,
                                  std::initializer_list<std::string_view> prefixes) {
    std::vector<std::string> kept;
    for (const std::string& line : lines) {
        for (std::string_view prefix : prefixes) {
            if (line.rfind(prefix, 0) == 0) {
                kept.push_back(line);
                // One match is enough; without the break, a line matching two prefixes would be
                // kept twice.
                break;
            }
        }
    }
    return kept;
}

class SettingsPushTest : public LiveFixture {
protected:
    // The edit reaches the records before the start, so the viewer loads the edited values.
    // Clearing comes last: index 0 of a log is then the push's first write. A failed assertion
    // here leaves only this helper, and the calling test goes on.
    void StartWith(const std::function<void(int, CameraRecord&)>& edit, int count = 3) {
        WriteCameras(count, edit);
        ASSERT_EQ(Start(), StartOutcome::Running);
        ClearAllCalls();
    }
    void Push(int slot) { App().Services().cameras->PutSettingToCamera(static_cast<int>(slot)); }
    // The call log prints strings in double quotes, so an expected path needs them too.
    std::string Q(const std::filesystem::path& path) { return "\"" + path.string() + "\""; }
};

// Only one camera is saved, yet slots 7 and 16 are expected to receive the same defaults as slot
// 1. The panel handle and the temporary picture name (Temp7.jpg for slot 7) are what differ
// between slots.
TEST_F(SettingsPushTest, InitialSettingGivesEveryImageControlItsPanel) {
    WriteCameras(1, nullptr);
    ASSERT_EQ(Start(), StartOutcome::Running);
    for (int slot : {1, 7, 16}) {
        const std::vector<std::string> lines = CamCalls(slot);
        const std::string panel = std::to_string(App().Form().PicCam(slot).handle());
        const std::vector<std::string> expected = {
            "UserName=\"\"",
            "Password=\"\"",
            "RemoteHost=\"\"",
            "RemotePort=80",
            "Protocol=1",
            "LocalCamera=True",
            "ProxyServerAddress=\"" + State().ProxyServerAddress + "\"",
            "ProxyPort=" + std::to_string(State().ProxyServerPort),
            std::string("EnableProxy=") + (State().EnableProxy ? "True" : "False"),
            std::string("BypassProxyServer=") + (State().BypassProxyServer ? "True" : "False"),
            "OtherDC=True",
            "PreviewLeft=0",
            "PreviewTop=0",
            "MotionDetectMode=0",
            "MotionBlockCount=0",
            "EMailFileName=" + Q(data.path() / ("Temp" + std::to_string(slot) + ".jpg")),
            "MotionSensitivity=5",
            "ImageInterval=0",
            "PreviewhWnd=" + panel,
        };
        // 19 fixed lines plus the four checked singly make 23, so the assertion keeps lines[22] in
        // range. Further start-up calls may follow and are not compared.
        ASSERT_GE(lines.size(), expected.size() + 4) << slot;
        EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 19), expected) << slot;
        // Only the member name is compared, as the value of the device context is not known to the
        // test.
        EXPECT_EQ(lines[19].rfind("PreviewDC=", 0), 0u) << lines[19];
        EXPECT_EQ(lines[20], "PreviewWidth=0");
        EXPECT_EQ(lines[21], "PreviewHeight=0");
        EXPECT_EQ(lines[22], "DrawImage=True");
    }
}

// The whole push of an image-control camera, all three controls, in order.
TEST_F(SettingsPushTest, AllThreeControlsInOrder) {
    // The edit applies to all three saved cameras; slot 2 is the one pushed, which is why the
    // expected address ends in 2.
    StartWith([](int, CameraRecord& rec) {
        rec.Port = 8080;
        rec.UserName = "admin";
        rec.Password = "secret";
        rec.ServerName = "Gate/1";
        rec.RotateAngle = 180;
        rec.Sensitivity = 7;
        rec.Alarm = 1;
        rec.MacAddress = "0.17.34.51.68.85";
        rec.MailSending = true;
    });
    // The shared settings change after the start, so the push has to read them when it runs. They
    // hold stored indexes, not final amounts: FileSize 2 becomes 30, FileTimeLimited 1 becomes 20
    // and ReserveSpace 3 becomes 650 in the lines below.
    GlobalState& s = State();
    s.FileSize = 2;
    s.FileTimeLimited = 1;
    s.ReserveSpace = 3;
    s.SplitFileMode = 1;
    s.EnableProxy = true;
    s.ProxyServerAddress = "127.0.0.9";
    s.ProxyServerPort = 3128;
    s.BypassProxyServer = false;
    s.MailServer = "127.0.0.25";
    s.MailTo = "to@example.org";
    s.MailFrom = "from@example.org";
    s.MailSubject = "motion";
    s.MailUserName = "mailer";
    s.MailPassword = "mailpw";
    s.MailIntervalTime = 60;
    // Scripts a true answer on the separate control that the push asks IsLocalIP. LocalCamera=True
    // and the record's IsLocalCamera below agree with that answer.
    CamTemp().SetResult(0x99, dispatch::Variant::Bool(dispatch::VARIANT_TRUE));
    Push(2);
    // The slash in "Gate/1" is dropped from the file name. All three controls get this one path,
    // each under a different member name.
    const std::string mail = Q(data.path() / "Gate1.jpg");
    // Address and login come first, then proxy, file splitting, mail and motion.
    // MotionDetectMode=1 is the alarm bit alone, since no other motion action is switched on in
    // the record.
    EXPECT_EQ(CamCalls(2), (std::vector<std::string>{
                               "RemoteHost=\"127.0.0.2\"",
                               "RemotePort=8080",
                               "DeviceSerialNo=\"\"",
                               "UserName=\"admin\"",
                               "Password=\"secret\"",
                               "Protocol=1",
                               "LocalCamera=True",
                               "RotateAngle=180",
                               "ProxyServerAddress=\"127.0.0.9\"",
                               "ProxyPort=3128",
                               "EnableProxy=True",
                               "BypassProxyServer=False",
                               "SplitFileMode=1",
                               "SplitFileSpace=30",
                               "SplitFileTime=20",
                               "MinReservedSpace=650",
                               "MACAddress=\"0.17.34.51.68.85\"",
                               "PreviewLeft=0",
                               "PreviewTop=0",
                               "DrawImage=True",
                               "SetEMailProperty(\"127.0.0.25\",\"to@example.org\","
                               "\"from@example.org\",\"motion\")",
                               "SendMailID=\"mailer\"",
                               "SendMailPWD=\"mailpw\"",
                               "MailIntervalTime=60",
                               "EMailFileName=" + mail,
                               "MotionSensitivity=7",
                               "MotionBlockCount=0",
                               "MotionDetectMode=1",
                           }));
    // This control gets neither address nor login in the push, only the motion settings, the file
    // size and the mail file lock.
    EXPECT_EQ(ZelCalls(2), (std::vector<std::string>{
                               "MotionFileName=" + mail,
                               "MotionSensitivity=7",
                               "MotionBlockCount=0",
                               "MotionDetectMode=1",
                               "FileSize=30",
                               "LockEmailFile=False",
                           }));
    // For this family-1 camera the family-5 control draws into a picture on the lock form at 320
    // by 240, not into the slot's own panel.
    const std::string hidden = std::to_string(App().Lock().Picture1().handle());
    EXPECT_EQ(Im4Calls(2), (std::vector<std::string>{
                               "MotionPictureFile=" + mail,
                               "MotionSensitivity=7",
                               "MotionBlockCount=0",
                               "MotionDetectMode=1",
                               "UserName=\"admin\"",
                               "Password=\"secret\"",
                               "RemoteHost=\"127.0.0.2\"",
                               "RemotePort=8080",
                               "PlayMode=1",
                               "SettingsPushed=True",
                               "SplitFileMode=1",
                               "SplitFileSize=30",
                               "MinReservedSpace=650",
                               "DrawInto(" + hidden + ",320,240)",
                           }));
    EXPECT_EQ(CallLines(CamTemp(), imagecontrol::IImageInterface()),
              std::vector<std::string>{"IsLocalIP(\"127.0.0.2\")"});
    // MailSending was set to true in the record, so the false here proves that the push resets it.
    EXPECT_TRUE(State().Cameras(2).IsLocalCamera);
    EXPECT_FALSE(State().Cameras(2).MailSending);
}

// The motion part of the push for each family and region setting: the
// members of the three controls that concern motion, in order.
struct MotionCase {
    const char* name;
    std::int32_t family;
    std::int16_t detectMode;
    // Left, top, right and bottom as stored, before scaling to the picture size.
    std::vector<MotionRegion> regions;
    // Width in the record before the push; 0 stands for a size not yet known.
    std::int32_t imageWidth;
    std::vector<std::string> cam, zel, im4;
    // Width in the record afterwards. With a region to scale, an unknown width is replaced by 640
    // for family 3 and 320 for family 5; without regions it stays 0.
    std::int32_t widthAfter;
};

class MotionPush : public SettingsPushTest, public ::testing::WithParamInterface<MotionCase> {};

TEST_P(MotionPush, ControlsGetModeBlocksAndScaledRegions) {
    const MotionCase& c = GetParam();
    StartWith([&](int, CameraRecord& rec) {
        rec.Protocol = c.family;
        rec.DetectMode = c.detectMode;
        rec.DetectRegionCount = static_cast<std::int16_t>(c.regions.size());
        for (std::size_t k = 0; k < c.regions.size(); ++k) {
            // The record counts its regions from 1, the vector from 0; the block numbers sent to
            // the controls start at 0 again.
            rec.DetectRegions(static_cast<int>(k + 1)) = c.regions[k];
        }
        rec.ImageWidth = c.imageWidth;
        // Alarm gives 0x01, music 0x10 and an enabled trigger 0x20, together 0x31, the 49 expected
        // in the cases.
        rec.Alarm = 1;
        rec.PlayMusic = 1;
        rec.Triggers(2).Enabled = 1;
    });
    Push(1);
    const std::initializer_list<std::string_view> motion = {"MotionBlockCount", "MotionDetectMode",
                                                            "SetMotionBlock"};
    EXPECT_EQ(Starting(CamCalls(1), motion), c.cam);
    EXPECT_EQ(Starting(ZelCalls(1), motion), c.zel);
    EXPECT_EQ(Starting(Im4Calls(1), motion), c.im4);
    EXPECT_EQ(State().Cameras(1).ImageWidth, c.widthAfter);
}

// Blocks go only to the control that serves the family, while all three get the count and the
// mode. The mode is written once per region, hence twice for two regions; region mode with no
// regions gives 0, switching the actions off. Width 640 doubles (10,20,100,120) to
// (20,40,200,240). Width 160 halves (3,5,7,9) to (2,2,4,4), because halves round to even. Width
// 320 leaves (1,2,3,4) as it is.
INSTANTIATE_TEST_SUITE_P(
    Families, MotionPush,
    ::testing::Values(
        MotionCase{"WholePicture",
                   1,
                   0,
                   {},
                   0,
                   {"MotionBlockCount=0", "MotionDetectMode=49"},
                   {"MotionBlockCount=0", "MotionDetectMode=49"},
                   {"MotionBlockCount=0", "MotionDetectMode=49"},
                   0},
        MotionCase{"RegionsButNone",
                   1,
                   1,
                   {},
                   0,
                   {"MotionBlockCount=0", "MotionDetectMode=0"},
                   {"MotionBlockCount=0", "MotionDetectMode=0"},
                   {"MotionBlockCount=0", "MotionDetectMode=0"},
                   0},
        MotionCase{"Mpeg4RegionAtFullSize",
                   3,
                   1,
                   {{10, 20, 100, 120}},
                   0,
                   {"MotionBlockCount=1", "MotionDetectMode=49"},
                   {"MotionBlockCount=1", "SetMotionBlock(0,20,40,200,240)", "MotionDetectMode=49"},
                   {"MotionBlockCount=1", "MotionDetectMode=49"},
                   640},
        MotionCase{"ImageRegionsAtHalfSize",
                   1,
                   1,
                   {{3, 5, 7, 9}, {0, 0, 320, 240}},
                   160,
                   {"MotionBlockCount=2", "SetMotionBlock(0,2,2,4,4)", "MotionDetectMode=49",
                    "SetMotionBlock(1,0,0,160,120)", "MotionDetectMode=49"},
                   {"MotionBlockCount=2", "MotionDetectMode=49", "MotionDetectMode=49"},
                   {"MotionBlockCount=2", "MotionDetectMode=49", "MotionDetectMode=49"},
                   160},
        MotionCase{"OutsideControlRegion",
                   5,
                   2,
                   {{1, 2, 3, 4}},
                   0,
                   {"MotionBlockCount=1", "MotionDetectMode=49"},
                   {"MotionBlockCount=1", "MotionDetectMode=49"},
                   {"MotionBlockCount=1", "SetMotionBlock(0,1,2,3,4)", "MotionDetectMode=49"},
                   320}),
    [](const auto& info) { return std::string(info.param.name); });

// Host, port and serial number are written before the user name, so they stay set when that write
// fails. The failure ends the whole push: the other two controls, which come later, receive
// nothing.
TEST_F(SettingsPushTest, FailingControlShowsTheBoxAndKeepsWhatWasSet) {
    StartWith(nullptr);
    CamOf(1).SetFailure(0x2c, dispatch::DISP_E_TYPEMISMATCH);  // UserName
    Push(1);
    ASSERT_EQ(Runtime().Boxes().size(), 1u);
    EXPECT_EQ(Runtime().Boxes()[0].prompt, "Error PutSettingToCam function");
    EXPECT_EQ(CamCalls(1)[0], "RemoteHost=\"127.0.0.1\"");
    EXPECT_TRUE(ZelCalls(1).empty());
    // Slot 17 ends in a box as well. The earlier box was not cleared, so the count reaches 2.
    Push(17);
    EXPECT_EQ(Runtime().Boxes().size(), 2u);
}

}  // namespace
}  // namespace pv::viewer::test
