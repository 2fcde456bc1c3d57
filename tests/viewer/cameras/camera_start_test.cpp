/*
 * Drives CamStart and CamStop on slot 2 against scripted controls and checks the calls each
 * control receives, the flags left in the camera record and, for starts, the time spent. A test
 * first opens the viewer through StartWith with an edited record, then scripts the controls'
 * answers, then makes the call, because the start reads those answers as it goes. Two
 * parameterised tests run the camera families through tables of expected calls. The single tests
 * cover the family 3 login and the failing control calls. The calls of each control are recorded
 * in separate lists, so order is checked within one control and not between two.
 */
#include <gtest/gtest.h>

#include <QTreeWidget>

#include <algorithm>

#include "live_fixture.h"
#include "scripted_dispids.h"
#include "viewer/core/forms/frm_main.h"

namespace pv::viewer::test {
namespace {

using dispatch::Variant;

// Replaces each occurrence of `text` in the lines. This lets a value that changes on every start,
// such as the cookie, be compared with a fixed word. `by` must not contain `text`: the search
// begins again at the front of the line after each replacement and would not end.
std::vector<std::string> Without(std::vector<std::string> lines, const std::string& text,
                                 const std::string& by) {
    for (std::string& line : lines) {
        // An empty `text` is found at position 0 of every line, so without this test the loop
        // would insert `by` for ever. It happens when the record has no cookie; the lines then
        // come back unchanged.
        for (std::size_t at = line.find(text); !text.empty() && at != std::string::npos;
             at = line.find(text)) {
            line.replace(at, text.size(), by);
        }
    }
    return lines;
}

// Cam2 and Zel2 mask the cookie that the record holds when they are called, so they belong after
// the start under test. A later start makes a new cookie, and the calls of the earlier one would
// then keep their old digits.
class CameraStartTest : public LiveFixture {
protected:
    void StartWith(const std::function<void(int, CameraRecord&)>& edit) { StartQuiet(3, edit); }
    CameraServices& Cameras() { return *App().Services().cameras; }
    // The control calls of slot 2 with the cookie of its record as COOKIE.
    std::vector<std::string> Cam2() { return Without(CamCalls(2), Cookie(), "COOKIE"); }
    std::vector<std::string> Zel2() { return Without(ZelCalls(2), Cookie(), "COOKIE"); }
    std::string Cookie() { return State().Cameras(2).ClientCookie; }
    // Counts from the last MarkTime. Without that call the start tick is 0 and the result would be
    // the whole tick count, including the time spent opening the viewer.
    int WaitedMs() { return static_cast<int>(Runtime().TickCount() - startTick_); }
    void MarkTime() { startTick_ = Runtime().TickCount(); }

private:
    int64_t startTick_ = 0;
};

// Start of slot 2 by family: the calls each control sees, in order, the
// flags afterwards and the time the start blocks.
struct StartCase {
    const char* name;
    std::int32_t family;
    bool audio;
    bool stopFirst;
    bool controlStuck;  // the image control never reports status 0
    // Calls expected on each of the slot's three controls. An empty list is a check too: that
    // control must not be called at all.
    std::vector<std::string> cam, zel, im4;
    bool enable, connected;
    int waitedMs;
};

class StartByFamily : public CameraStartTest, public ::testing::WithParamInterface<StartCase> {};

TEST_P(StartByFamily, ControlCallsFlagsAndWaits) {
    const StartCase& c = GetParam();
    StartWith([&](int, CameraRecord& rec) {
        rec.Protocol = c.family;
        rec.AudioOn = c.audio;
        rec.UserName = "admin";
        rec.Password = "pw";
        rec.Port = 8481;
    });
    // With status 1 on every reading, the wait for the control to stop runs through all its rounds
    // instead of ending at the first.
    if (c.controlStuck) {
        CamOf(2).SetResult(kStatus, Variant::I4(1));
    }
    ZelOf(2).SetResult(kZelStatus, Variant::I4(1));  // stopped
    // The blank shows the conversion of the token: "tok en" from encode() must reach the user name
    // and the login as "tok+en".
    ZelOf(2).SetResult(kZelEncode, Variant::BStr(dispatch::Text("tok en")));
    // Here -1 is an accepted login; the refused case below answers 0.
    CamOf(2).SetResult(kUlvondLogin, Variant::I4(-1));
    CamOf(2).SetResult(kUlvondCPort, Variant::I4(5000));
    CamOf(2).SetResult(kUlvondSPort, Variant::I4(5001));
    CamOf(2).SetResult(kUlvondIPort, Variant::I4(5100));
    CamOf(2).SetResult(kUlvondFWVERSION, Variant::BStr(dispatch::Text("2.1")));
    // Cleared beforehand so that a true flag afterwards can only come from the start. Family 3
    // leaves it false and sets Connected instead.
    State().Cameras(2).Enable = false;
    State().Cameras(2).AudioOn = c.audio;  // not kept in the profile
    MarkTime();
    Cameras().CamStart(2, c.stopFirst);
    EXPECT_EQ(Cam2(), c.cam);
    EXPECT_EQ(Zel2(), c.zel);
    EXPECT_EQ(Im4Calls(2), c.im4);
    EXPECT_EQ(State().Cameras(2).Enable, c.enable);
    EXPECT_EQ(State().Cameras(2).Connected, c.connected);
    EXPECT_EQ(WaitedMs(), c.waitedMs);
    EXPECT_TRUE(Runtime().Boxes().empty());
    // Starting slot 2 must leave its neighbour's control alone.
    EXPECT_TRUE(CamCalls(1).empty());
}

// Five rounds of asking and stopping, the most a start makes. The list ends with Stop() and no
// further status reading: the start goes on to Run() even if the control still has not stopped.
const std::vector<std::string> kFiveStops = {
    "Status?", "Stop()",  "Status?", "Stop()",  "Status?",
    "Stop()",  "Status?", "Stop()",  "Status?", "Stop()",
};

// Takes both lists by value, so kFiveStops stays whole for the second case that extends it.
std::vector<std::string> Then(std::vector<std::string> first, std::vector<std::string> next) {
    first.insert(first.end(), next.begin(), next.end());
    return first;
}

// A stuck control costs 2700 ms against 200 ms for a plain start: 2500 ms over five rounds, or 500
// ms a round on average. ImageControlWithoutStop is stuck as well, yet expects no "Status?", which
// proves that stopFirst=false skips the wait; family 4 waits even with stopFirst=false. PlayMode
// is 1 without audio and 3 with it. For Mpeg4, the ports 5000 and 5001 read from the image control
// are handed to the other control before ViewerOpen().
INSTANTIATE_TEST_SUITE_P(
    Families, StartByFamily,
    ::testing::Values(
        StartCase{
            "ImageControl", 1, false, true, false, {"Status?", "Run()"}, {}, {}, true, false, 200},
        StartCase{
            "ImageControlWithoutStop", 0, false, false, true, {"Run()"}, {}, {}, true, false, 200},
        StartCase{"ImageControlStuck",
                  2,
                  false,
                  true,
                  true,
                  Then(kFiveStops, {"Run()"}),
                  {},
                  {},
                  true,
                  false,
                  2700},
        StartCase{"AudioFamilyWithoutAudio",
                  4,
                  false,
                  false,
                  false,
                  {"Status?", "Run()", "PlayMode=1", "RunAudio()"},
                  {},
                  {},
                  true,
                  false,
                  200},
        StartCase{"AudioFamilyStuck",
                  4,
                  true,
                  false,
                  true,
                  Then(kFiveStops, {"Run()", "PlayMode=3", "RunAudio()"}),
                  {},
                  {},
                  true,
                  false,
                  2700},
        StartCase{"OutsideControl",
                  5,
                  true,
                  true,
                  false,
                  {},
                  {},
                  {"PlayMode=3", "ApplyPlayMode()"},
                  true,
                  true,
                  1000},
        StartCase{"Mpeg4",
                  3,
                  false,
                  true,
                  false,
                  {"RemoteHost=\"127.0.0.2\"", "RemotePort=8481", "UserName=\"tok+en\"",
                   "Password=\"COOKIE\"", "UlvondLogin(\"tok+en\",\"COOKIE\")", "GetUlvondPort()",
                   "UlvondCPort?", "UlvondSPort?", "UlvondIPort?", "UlvondFWVERSION?"},
                  {"Status()", "SetRemoteIP(\"127.0.0.2\")", "SetID=\"admin\"", "SetPwd=\"pw\"",
                   "encode()", "SetFirmwareVer(\"2.1\")", "SetClientCookie(\"COOKIE\")",
                   "SetBasePortNumber(\"5000\")", "SetStreamPortNumber(\"5001\")", "ViewerOpen()"},
                  {},
                  false,
                  true,
                  700}),
    [](const auto& info) { return std::string(info.param.name); });

// The status stays at 1 between the two starts, so the second one logs in afresh instead of
// stopping at an already open viewer. That is what makes the cookies comparable.
TEST_F(CameraStartTest, Mpeg4StartKeepsThePortsAndANewCookieEachTime) {
    StartWith([](int, CameraRecord& rec) { rec.Protocol = 3; });
    ZelOf(2).SetResult(kZelStatus, Variant::I4(1));
    CamOf(2).SetResult(kUlvondLogin, Variant::I4(-1));
    CamOf(2).SetResult(kUlvondCPort, Variant::I4(6000));
    CamOf(2).SetResult(kUlvondSPort, Variant::I4(6001));
    CamOf(2).SetResult(kUlvondIPort, Variant::I4(6100));
    Cameras().CamStart(2, true);
    const std::string first = Cookie();
    EXPECT_EQ(State().Cameras(2).ControlPort, 6000);
    EXPECT_EQ(State().Cameras(2).StreamPort, 6001);
    EXPECT_EQ(State().Cameras(2).IPort, 6100);
    Cameras().CamStart(2, true);
    EXPECT_NE(Cookie(), first);
    EXPECT_EQ(Cookie().size(), 15u);
}

// Status 0 ends the start after that one question. A new cookie here would leave the record out of
// step with the session already open, so the old one must survive.
TEST_F(CameraStartTest, Mpeg4AlreadyOpenIsNotLoggedInAgain) {
    StartWith([](int, CameraRecord& rec) { rec.Protocol = 3; });
    ZelOf(2).SetResult(kZelStatus, Variant::I4(0));  // open
    State().Cameras(2).ClientCookie = "123456789012345";
    State().Cameras(2).Connected = true;
    Cameras().CamStart(2, true);
    EXPECT_EQ(ZelCalls(2), std::vector<std::string>{"Status()"});
    EXPECT_TRUE(CamCalls(2).empty());
    EXPECT_EQ(Cookie(), "123456789012345");
    EXPECT_TRUE(State().Cameras(2).Connected);
}

// One text serves both the message box and the single row in the camera's event list. Both flags
// must end false, and ViewerOpen() must not follow a refused login.
TEST_F(CameraStartTest, Mpeg4LoginRefusedClearsFlagsLogsOnceAndSaysSo) {
    StartWith([](int, CameraRecord& rec) { rec.Protocol = 3; });
    ZelOf(2).SetResult(kZelStatus, Variant::I4(1));
    CamOf(2).SetResult(kUlvondLogin, Variant::I4(0));
    State().Cameras(2).Enable = true;
    Cameras().CamStart(2, true);
    EXPECT_FALSE(State().Cameras(2).Enable);
    EXPECT_FALSE(State().Cameras(2).Connected);
    const std::string& text = App().Context().texts.SettingMessages[31];
    // With an empty text the comparisons below could pass without any message being shown.
    ASSERT_FALSE(text.empty());
    ASSERT_EQ(Runtime().Boxes().size(), 1u);
    EXPECT_EQ(Runtime().Boxes()[0].prompt, text);
    QTreeWidget& events = App().Form().lvLogList(2);
    ASSERT_EQ(events.topLevelItemCount(), 1);
    EXPECT_EQ(events.topLevelItem(0)->text(2).toStdString(), text);
    const std::vector<std::string> zel = Zel2();
    EXPECT_EQ(std::count(zel.begin(), zel.end(), "ViewerOpen()"), 0);
}

// A failure in the middle of an MPEG-4 start names no account, token or
// cookie in what it shows or writes.
TEST_F(CameraStartTest, FailureShowsNoAccountTokenOrCookie) {
    // Distinctive values, so that a match in the output can only be a leak and not an ordinary
    // word.
    StartWith([](int, CameraRecord& rec) {
        rec.Protocol = 3;
        rec.UserName = "operator7";
        rec.Password = "pa55word";
    });
    ZelOf(2).SetResult(kZelStatus, Variant::I4(1));
    ZelOf(2).SetResult(kZelEncode, Variant::BStr(dispatch::Text("encodedtoken")));
    CamOf(2).SetResult(kUlvondLogin, Variant::I4(-1));
    // Failing this late means the account, token and cookie have all been used by the time the
    // error is reported.
    ZelOf(2).SetFailure(20, dispatch::E_FAIL);  // ViewerOpen
    ::testing::internal::CaptureStderr();
    Cameras().CamStart(2, true);
    Cameras().CamStop(2);
    const std::string written = ::testing::internal::GetCapturedStderr();
    ASSERT_EQ(Runtime().Boxes().size(), 1u);
    // Read after the start, which makes the cookie. The length check confirms that a real one is
    // being searched for.
    const std::string cookie = State().Cameras(2).ClientCookie;
    ASSERT_EQ(cookie.size(), 15u);
    for (const std::string& secret :
         {std::string("operator7"), std::string("pa55word"), std::string("encodedtoken"), cookie}) {
        EXPECT_EQ(written.find(secret), std::string::npos) << secret;
        EXPECT_EQ(Runtime().Boxes()[0].prompt.find(secret), std::string::npos) << secret;
    }
}

// Boxes add up over the test: the start leaves box 0 and the stop box 1. A failed Run() does not
// take Enable back.
TEST_F(CameraStartTest, FailingControlCallShowsTheStartBox) {
    StartWith(nullptr);
    CamOf(2).SetFailure(0x5, dispatch::E_FAIL);  // Run
    Cameras().CamStart(2, true);
    ASSERT_EQ(Runtime().Boxes().size(), 1u);
    EXPECT_EQ(Runtime().Boxes()[0].prompt, "Error CamStart function");
    EXPECT_TRUE(State().Cameras(2).Enable);      // set before the fault
    CamOf(2).SetFailure(0x6, dispatch::E_FAIL);  // Stop
    Cameras().CamStop(2);
    ASSERT_EQ(Runtime().Boxes().size(), 2u);
    EXPECT_EQ(Runtime().Boxes()[1].prompt, "Error CamStop function");
}

// recordMode is set before the stop and recordModeAfter is expected after it: mode 1 falls back to
// 0, while 2 and 3 stay as they were.
struct StopCase {
    const char* name;
    std::int32_t family;
    std::int32_t recordMode;
    std::vector<std::string> cam, zel, im4;
    std::int32_t recordModeAfter;
};

class StopByFamily : public CameraStartTest, public ::testing::WithParamInterface<StopCase> {};

TEST_P(StopByFamily, ControlCallsAndFlags) {
    const StopCase& c = GetParam();
    StartWith([&](int, CameraRecord& rec) { rec.Protocol = c.family; });
    // A reference to the live record, so the checks after CamStop see what the stop changed.
    CameraRecord& rec = State().Cameras(2);
    rec.RecordMode = c.recordMode;  // the profile keeps it for the next start only
    // A fixed cookie lets the table spell out the logout call in full, with no masking.
    rec.ClientCookie = "987654321098765";
    rec.Enable = true;
    rec.Connected = true;
    rec.IsRecording = true;
    Cameras().CamStop(2);
    EXPECT_EQ(CamCalls(2), c.cam);
    EXPECT_EQ(ZelCalls(2), c.zel);
    EXPECT_EQ(Im4Calls(2), c.im4);
    EXPECT_EQ(rec.RecordMode, c.recordModeAfter);
    EXPECT_FALSE(rec.Enable);
    EXPECT_FALSE(rec.IsRecording);
    // Families 3 and 5 are disconnected here; the image control's event
    // does it for the others.
    EXPECT_EQ(rec.Connected, c.family != 3 && c.family != 5);
}

// Families 4 and 5 also reset PlayMode to 0 after the recording ends. Family 5 then applies the
// mode and gets no Stop(), while family 3 closes its viewer on one control and logs out with the
// record's cookie on the other.
INSTANTIATE_TEST_SUITE_P(
    Families, StopByFamily,
    ::testing::Values(
        // The running recording ends on the family's control first.
        StopCase{"ImageControlManual", 1, 1, {"StopRecording()", "Stop()"}, {}, {}, 0},
        StopCase{
            "AudioFamilySchedule", 4, 2, {"StopRecording()", "PlayMode=0", "Stop()"}, {}, {}, 2},
        StopCase{"OutsideControlMotion",
                 5,
                 3,
                 {},
                 {},
                 {"StopRecording()", "PlayMode=0", "ApplyPlayMode()"},
                 3},
        StopCase{"Mpeg4WithTheLastCookie",
                 3,
                 1,
                 {"Ulvond_Logout(\"987654321098765\")"},
                 {"StopVideoRecord()", "ViewerClose()"},
                 {},
                 0}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace pv::viewer::test
