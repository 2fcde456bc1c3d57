// The viewer control's members by DISPID as a host calls them: start values,
// what the plain members keep and refuse, the firmware flags and the login
// text as the camera sees them, the window messages that become events, the
// folder browser and the drawing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mpeg4_camera.h"
#include "peer_process.h"
#include "stream_pictures.h"
#include "unanswering_peer.h"
#include "viewer_fixture.h"
#include "viewercontrol/protocol/status_word.h"

namespace pv::viewercontrol::testing {
namespace {

using dispatch::E_INVALIDARG;
using dispatch::E_NOTIMPL;
using dispatch::S_OK;
using dispatch::Variant;
using testkit::Mpeg4Camera;
using namespace std::chrono_literals;

// Keeps the tables below short: a string given or expected becomes a BStr variant, so a comparison
// covers the variant's type as well as its text.
Variant Text(const std::string& s) {
    return Variant::BStr(s);
}

// Reads a control that was never opened. The table holds the properties whose start value is a
// constant; members called as methods, and the window handle that differs from run to run, are
// checked one by one after it.
TEST(ZelViewer, StartValues) {
    ViewerFixture f;
    struct Case {
        dispatch::DispId id;
        Variant value;
    };
    const Case properties[] = {
        {dispid::SetID, Text("")},
        {dispid::SetNewPwd, Text("")},
        {dispid::SetPwd, Text("")},
        {dispid::CtrlIndex, Variant::I4(0)},
        {dispid::MainhWnd, Variant::I4(0)},
        {dispid::MotionSensitivity, Variant::I4(0)},
        {dispid::Recording, Variant::Bool(0)},
        {dispid::xStatus, Variant::I4(0)},
        {dispid::Mehwnd, Variant::I4(0)},
        {dispid::FileSize, Variant::I4(0)},
        {dispid::MotionFileName, Text("")},
        {dispid::LockEmailFile, Variant::Bool(0)},
        {dispid::MotionBlockCount, Variant::I4(0)},
    };
    for (const Case& c : properties) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(f.Get(c.id), c.value);
    }
    // With no host window written, PreviewhWnd reads as the control's own window handle and not as
    // 0, so it has no row in the table.
    EXPECT_EQ(f.Get(dispid::PreviewhWnd), Variant::I4(f.viewer().WindowHandle()));
    EXPECT_NE(f.viewer().WindowHandle(), 0);
    EXPECT_EQ(f.Call(dispid::GetConnectStatus), Variant::I2(0));
    // The resolution reads 255 before a stream, not 0 as the connect status does.
    EXPECT_EQ(f.Call(dispid::GetResolution), Variant::I2(255));
    EXPECT_EQ(f.Call(dispid::GetAVIPath), Text(""));
    Variant out;
    Variant result;
    // Status hands its word back twice, as the result and through the by-reference argument. Both
    // are read here and must be equal.
    ASSERT_EQ(dispatch::InvokeMethod(f.viewer(), dispid::Status, {Variant::Ref(out)}, &result),
              S_OK);
    // The status word is unsigned while the member returns an I4, so the constant is cast to the
    // signed value that a host sees.
    EXPECT_EQ(result, Variant::I4(static_cast<int32_t>(kStatusStop)));
    EXPECT_EQ(out, result);
}

// One control goes through all the rows in order, and values stay from row to row. A row that is
// refused or ignored therefore reads what the row before it wrote: after 15 is accepted as block
// count, 16 and -1 both return S_OK and still read 15.
TEST(ZelViewer, PlainMembersKeepAndRefuse) {
    ViewerFixture f;
    struct Case {
        const char* name;
        dispatch::DispId id;
        Variant put;
        dispatch::HRESULT hr;
        Variant read;
    };
    // 259 characters is the longest path that is kept. The row with one more character, 260, gets
    // E_INVALIDARG and the path already stored stays whole.
    const std::string longest(259, 'm');
    const Case cases[] = {
        {"account reads empty", dispid::SetID, Text("admin"), S_OK, Text("")},
        {"password reads empty", dispid::SetPwd, Text("secret"), S_OK, Text("")},
        {"index", dispid::CtrlIndex, Variant::I4(7), S_OK, Variant::I4(7)},
        {"host window", dispid::MainhWnd, Variant::I4(4242), S_OK, Variant::I4(4242)},
        {"sensitivity", dispid::MotionSensitivity, Variant::I4(12), S_OK, Variant::I4(12)},
        {"recording", dispid::Recording, Variant::Bool(-1), S_OK, Variant::Bool(-1)},
        {"xStatus", dispid::xStatus, Variant::I4(9), S_OK, Variant::I4(9)},
        {"file size", dispid::FileSize, Variant::I4(700), S_OK, Variant::I4(700)},
        {"motion picture path", dispid::MotionFileName, Text(longest), S_OK, Text(longest)},
        {"too long a path is refused", dispid::MotionFileName, Text(longest + "x"), E_INVALIDARG,
         Text(longest)},
        {"lock", dispid::LockEmailFile, Variant::Bool(-1), S_OK, Variant::Bool(-1)},
        {"block count 15", dispid::MotionBlockCount, Variant::I4(15), S_OK, Variant::I4(15)},
        {"block count 16 ignored", dispid::MotionBlockCount, Variant::I4(16), S_OK,
         Variant::I4(15)},
        {"block count -1 ignored", dispid::MotionBlockCount, Variant::I4(-1), S_OK,
         Variant::I4(15)},
        {"Mehwnd is not written", dispid::Mehwnd, Variant::I4(77), S_OK, Variant::I4(0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The HRESULT alone does not tell whether a value was taken: an ignored block count and
        // the write to Mehwnd also return S_OK. That is why each row reads the member back.
        EXPECT_EQ(f.Put(c.id, c.put), c.hr);
        EXPECT_EQ(f.Get(c.id), c.read);
    }
    // The written host window is kept for the player; reading gives the
    // control's own window.
    EXPECT_EQ(f.Put(dispid::PreviewhWnd, Variant::I4(1234)), S_OK);
    EXPECT_EQ(f.Get(dispid::PreviewhWnd), Variant::I4(f.viewer().WindowHandle()));

    // The limit for the cookie is 18 characters; the 19 below are refused.
    EXPECT_EQ(f.Call(dispid::SetClientCookie, {Text(std::string(18, '7'))}), Variant::I2(0));
    Variant result;
    // Invoked directly because the HRESULT is wanted here, while the fixture's Call hands back the
    // member's result value.
    EXPECT_EQ(dispatch::InvokeMethod(f.viewer(), dispid::SetClientCookie,
                                     {Text(std::string(19, '7'))}, &result),
              E_INVALIDARG);
    // Variant::Bool(-1) is the automation form of true, with all bits set; 1 would not compare
    // equal to it.
    EXPECT_EQ(f.Call(dispid::SetBasePortNumber, {Text("6000")}), Variant::Bool(-1));
    EXPECT_EQ(f.Call(dispid::SetStreamPortNumber, {Text("6001")}), Variant::Bool(-1));
}

// These members must answer without an open and so without a running recorder or sound. FileSize
// keeps even -1, so the member does no range check on it.
TEST(ZelViewer, RecorderSoundAndMotionMembersBeforeAnOpen) {
    ViewerFixture f;
    EXPECT_EQ(f.Get(dispid::MotionDetectMode), Variant::I4(0));
    EXPECT_EQ(f.Get(dispid::RecordFileName), Variant::BStr(""));
    EXPECT_EQ(f.Get(dispid::AVIWriteBytes), Variant::I4(0));
    EXPECT_EQ(f.Get(dispid::FileSize), Variant::I4(0));
    EXPECT_EQ(f.Put(dispid::FileSize, Variant::I4(-1)), S_OK);
    EXPECT_EQ(f.Get(dispid::FileSize), Variant::I4(-1));
    // A folder longer than the recorder keeps is refused, not cut.
    Variant result;
    // 255 characters is the longest folder that is accepted, so 256 is the first length refused.
    std::vector<Variant> longFolder = {Text(std::string(256, 'f'))};
    EXPECT_EQ(f.viewer().Invoke(dispid::SetFilePath, dispatch::kMethod, longFolder, &result),
              E_INVALIDARG);
    f.Call(dispid::SetFilePath, {Text(std::string(255, 'f'))});
    // Closed: a stop does nothing, a start waits for the next open.
    f.Call(dispid::StopVideoRecord);
    f.Call(dispid::StartVideoRecord);
    // The start above is remembered but nothing is being recorded yet, so Recording stays false
    // until an open.
    EXPECT_EQ(f.Get(dispid::Recording), Variant::Bool(0));
    // Starting the sound reports true even though the control is closed.
    EXPECT_EQ(f.Call(dispid::AudioStart), Variant::Bool(-1));
    f.Call(dispid::AudioStop);
}

// Opens the control against a camera that expects `credential` (or no
// login) and `keepAlive` in the start word; the words the camera received.
std::vector<std::string> OpenAndReadWords(ViewerFixture& f, std::optional<std::string> credential,
                                          bool keepAlive) {
    testkit::Mpeg4CameraOptions options;
    options.pictures = FirstPictures(5);
    // The start word carries this cookie, so the expected words in the firmware test repeat it
    // digit for digit.
    options.cookie = "123456789012345";
    options.credential = credential;
    options.keepAlive = keepAlive;
    Mpeg4Camera camera(options);
    f.PointAt(camera.controlPort(), camera.streamPort());
    f.Call(dispid::ViewerOpen);
    EXPECT_TRUE(f.PumpUntil([&] { return f.Status() == kStatusStreaming; }));
    // The camera has read the stream's start word once a picture came on it.
    EXPECT_TRUE(f.PumpUntil([&] { return !camera.sentVideo().empty(); }));
    f.Call(dispid::ViewerClose);
    EXPECT_EQ(camera.errors(), std::vector<std::string>{});
    std::vector<std::string> words;
    for (const auto& r : camera.received()) {
        // c_str() ends the text at the first zero byte, so anything behind the terminator in the
        // received bytes stays out of the comparison.
        words.push_back(r.bytes.c_str());
    }
    return words;
}

TEST(ZelViewer, FirmwareVersionDecidesLoginAndKeepAlive) {
    ViewerFixture f;
    f.Put(dispid::SetID, Text("admin"));
    // encode works on the account put just before. Its text is both what the camera expects as
    // credential and the tail of the expected init word.
    const std::string encoded = f.Call(dispid::encode).text().str();
    EXPECT_EQ(encoded, "_mgrr");
    struct Case {
        const char* version;
        bool login;
        bool keepAlive;
    };
    // In order: the keep-alive flag, once set, stays.
    const Case cases[] = {
        {"1.57.0000.0000(default)", false, false},
        {"1.58.0.0", true, false},
        {"1.65.0.0", true, true},
        {"1.50.0.0", false, true},
        {"not a version", false, true},  // changes nothing
        {"2", false, true},
        {"2.0.0.0", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        f.Call(dispid::SetFirmwareVer, {Text(c.version)});
        const auto credential = c.login ? std::optional<std::string>(encoded) : std::nullopt;
        const std::string init = c.login ? "KORVAND_INIT#5#_mgrr" : "KORVAND_INIT";
        const std::string start =
            std::string("KORVAND_START#123456789012345#0#1#") + (c.keepAlive ? "1" : "0");
        // The whole list is compared, so the init word must come first, the start word second, and
        // no further word may follow.
        EXPECT_EQ(OpenAndReadWords(f, credential, c.keepAlive),
                  (std::vector<std::string>{init, start}));
    }
}

// Two controls live in one process, each with its own account. A login text shared between them
// would send B's text to camera A at a reconnect, since B encodes last.
TEST(ZelViewer, EachControlLogsInWithItsOwnTextAlsoAtReconnects) {
    ViewerFixture a;
    ViewerFixture b;
    for (ViewerFixture* f : {&a, &b}) {
        f->Call(dispid::SetFirmwareVer, {Text("1.60.0.0")});
    }
    a.Put(dispid::SetID, Text("alice"));
    a.Put(dispid::SetPwd, Text("one"));
    const std::string textA = a.Call(dispid::encode).text().str();
    b.Put(dispid::SetID, Text("bob"));
    b.Put(dispid::SetPwd, Text("two"));
    const std::string textB = b.Call(dispid::encode).text().str();
    // With equal texts the cameras could not tell whose login reached them, and the test would
    // prove nothing.
    ASSERT_NE(textA, textB);

    testkit::Mpeg4CameraOptions options;
    options.pictures = FirstPictures(30);
    options.cookie = "123456789012345";
    options.credential = textA;
    // Camera A ends a stream connection after 10 packets, which forces the reconnect. The same
    // options object then serves camera B, with B's text and -1 in place of the 10.
    options.packetsPerConnection = 10;
    options.closeAfterPackets = true;
    Mpeg4Camera cameraA(options);
    options.credential = textB;
    options.packetsPerConnection = -1;
    Mpeg4Camera cameraB(options);
    a.PointAt(cameraA.controlPort(), cameraA.streamPort());
    b.PointAt(cameraB.controlPort(), cameraB.streamPort());
    a.Call(dispid::ViewerOpen);
    b.Call(dispid::ViewerOpen);
    ASSERT_TRUE(ViewerFixture::PumpUntil([&] { return b.Status() == kStatusStreaming; }));
    // Camera A drops its stream; the reconnect logs in with A's text still,
    // although B encoded last, and A encodes another account meanwhile.
    a.Put(dispid::SetID, Text("mallory"));
    a.Call(dispid::encode);
    // The counts are compared with >= because camera A goes on dropping streams, so they may have
    // passed 2 by the time the condition is looked at.
    ASSERT_TRUE(ViewerFixture::PumpUntil([&] { return cameraA.controlConnections() >= 2; }));
    ASSERT_TRUE(ViewerFixture::PumpUntil([&] { return cameraA.streamConnections() >= 2; }));
    EXPECT_EQ(cameraA.errors(), std::vector<std::string>{});
    EXPECT_EQ(cameraB.errors(), std::vector<std::string>{});
}

// Each message is posted, not sent, so nothing happens until the queue is pumped. wParam and
// lParam arrive as I2 arguments: the click posted with 3 gives MDClick(3), the button posted with
// 5 and 6 gives LBtnDown(5, 6).
TEST(ZelViewer, WindowMessagesBecomeEvents) {
    ViewerFixture f;
    const window::Handle own = f.viewer().WindowHandle();
    window::PostMessage(own, kWmChangeFile, 0, 0);
    window::PostMessage(own, kWmMotionWindowClick, 3, 0);
    window::PostMessage(own, kWmPlayerButton, 5, 6);
    window::PostMessage(own, window::WM_TIMER, 5, 0);  // no such timer
    // The unknown timer ends in a message text instead of an event, so the wait covers both lists.
    ASSERT_TRUE(f.PumpUntil([&] { return f.sink().events.size() >= 3 && !f.messages().empty(); }));
    const auto& events = f.sink().events;
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].id, event::AviFileChange);
    EXPECT_TRUE(events[0].args.empty());
    EXPECT_EQ(events[1].id, event::MDClick);
    EXPECT_EQ(events[1].args, std::vector<Variant>{Variant::I2(3)});
    EXPECT_EQ(events[2].id, event::LBtnDown);
    EXPECT_EQ(events[2].args, (std::vector<Variant>{Variant::I2(5), Variant::I2(6)}));
    EXPECT_EQ(f.messages().front().text, "!!! ERROR : unknown timer !!!");
}

// The fixture's folderAnswer stands for the user: a path, nullopt for a cancelled dialog, or a
// choice without a path. The last two leave the folder as it was, and the event is raised in all
// four rows. The message counts are running totals, so "chosen again" still expects the 1 from the
// row before.
TEST(ZelViewer, FolderBrowserChoosesTheAviFolder) {
    ViewerFixture f;
    struct Case {
        const char* name;
        std::optional<std::string> answer;
        const char* folder;  // afterwards
        std::size_t messages;
    };
    const Case cases[] = {
        {"chosen", "/srv/recordings", "/srv/recordings", 0},
        {"cancelled", std::nullopt, "/srv/recordings", 0},
        {"no path", "", "/srv/recordings", 1},
        {"chosen again", "/srv/other", "/srv/other", 1},
    };
    std::size_t events = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        f.folderAnswer = c.answer;
        f.Call(dispid::SetAVIPath);
        EXPECT_EQ(f.Call(dispid::GetAVIPath), Text(c.folder));
        ASSERT_EQ(f.sink().events.size(), ++events);
        EXPECT_EQ(f.sink().events.back().id, event::AVIPath);
        EXPECT_EQ(f.sink().events.back().args, std::vector<Variant>{Variant::I2(1)});
        EXPECT_EQ(f.messages().size(), c.messages);
    }
    EXPECT_EQ(f.messages().front().text, "Not a directory, please choose again.");
}

// Switching the display on, not off, sets dropUntilKeyFrame: pictures coded as differences cannot
// be shown correctly until a key frame gives them a base.
TEST(ZelViewer, DisplaySwitchDropsUntilAKeyFrameAndReachesTheRenderer) {
    ViewerFixture f;
    f.Call(dispid::SetDisplayOn, {Variant::I2(0)});
    EXPECT_FALSE(f.viewer().shared().parser.dropUntilKeyFrame.load());
    f.Call(dispid::SetDisplayOn, {Variant::I2(1)});
    EXPECT_TRUE(f.viewer().shared().parser.dropUntilKeyFrame.load());

    // No camera is started on this port. The test needs an open control with its renderer, not a
    // stream.
    const int port = testkit::PickFreePort();
    f.PointAt(static_cast<uint16_t>(port), 1);
    // Display and host window are set before the open, so the checks after it show that the new
    // renderer receives values the control had kept.
    f.Call(dispid::SetDisplayOn, {Variant::I2(0)});
    f.Put(dispid::PreviewhWnd, Variant::I4(31));
    f.Call(dispid::ViewerOpen);
    ASSERT_TRUE(f.viewer().IsOpen());
    EXPECT_EQ(f.renderer()->displayOn.load(), 0);
    EXPECT_EQ(f.renderer()->hostWindow.load(), 31);
    f.Call(dispid::SetDisplayOn, {Variant::I2(1)});
    EXPECT_EQ(f.renderer()->displayOn.load(), 1);
    EXPECT_EQ(f.Call(dispid::SetImageSizeEx, {Variant::I4(32), Variant::I2(320), Variant::I2(240)}),
              Variant::I4(0));
    EXPECT_EQ(f.renderer()->hostWindow.load(), 32);
    // The count of 1 comes from SetImageSizeEx; the host window put before the open is handed over
    // without being counted.
    EXPECT_EQ(f.renderer()->hostApplies.load(), 1);
    f.Call(dispid::ViewerClose);
}

// Keeps the colours of the fills in call order and ignores rectangles, fonts and text, so the
// drawing test compares colours alone.
class FillRecorder : public window::Painter {
public:
    void fillRect(const window::Rect&, uint32_t colour) override { fills.push_back(colour); }
    void setFont(const std::string&, int, int) override {}
    void setTextColour(uint32_t) override {}
    void drawText(const window::Rect&, const std::string&, unsigned) override {}
    std::vector<uint32_t> fills;
};

// A stopped control paints exactly one black fill. Once opened it paints none, even before a
// picture has come, so the control does not cover the player's area.
TEST(ZelViewer, DrawsBlackOnlyWhileStopped) {
    ViewerFixture f;
    const window::Rect bounds{0, 0, 640, 480};
    FillRecorder stopped;
    f.viewer().Paint(stopped, bounds);
    EXPECT_EQ(stopped.fills, std::vector<uint32_t>{window::Rgb(0, 0, 0)});

    testkit::UnansweringPeer peer;
    f.PointAt(peer.port(), 1);
    f.Call(dispid::ViewerOpen);
    // A second recorder, because the first still holds the black fill.
    FillRecorder open;
    f.viewer().Paint(open, bounds);
    EXPECT_TRUE(open.fills.empty());
    f.Call(dispid::ViewerClose);
}

}  // namespace
}  // namespace pv::viewercontrol::testing
