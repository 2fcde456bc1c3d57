/*
 * Runs the camera page against a fake probe control and checks what the operator sees, what the
 * control was told and what ended up in the camera records. A typical test starts the application,
 * sets the control's answers, selects a found device, queues the answers to boxes and dialogs, and
 * then calls the page. The queue must be filled first, because boxes and dialogs run inside that
 * call. Threaded work such as a search, a probe or a login stays open until the test fires its end
 * event, which lets the locked page be checked in between. The tests cover searching, adding,
 * deleting, the login and address dialogs, and changing a device's address.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>

#include <algorithm>
#include <array>
#include <random>

#include "camera_page_support.h"
#include "platform/control_clients/client_members.h"
#include "pv/viewer/core/language_file.h"
#include "viewer/cameras/camera_page.h"
#include "viewer/cameras/frm_change_ip_address.h"
#include "viewer/cameras/frm_login.h"
#include "viewer/cameras/lan_search.h"
#include "viewer/core/forms/frm_main.h"
#include "viewer/core/forms/keyed_tree.h"

namespace pv::viewer::test {
namespace {

namespace iimage = controls::iimage;
using dispatch::Variant;

Variant TextValue(const std::string& text) {
    return Variant::BStr(dispatch::Text(text));
}

// Looks for a whole recorded line, not a part of it. Method calls are recorded as Name(arguments)
// and property puts as Name=value, with texts in quotes, so the expected line has to spell out
// every argument.
bool Has(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// ---- the search list

class LanSearchTest : public CameraPageFixture {};

// The search is started and ended by hand here, not through the Search helper, so that the locked
// page can be examined between the two.
TEST_F(LanSearchTest, OneRowPerFoundDeviceAndThePageBackAtTheEnd) {
    StartQuiet(0, {});
    Script({{"Hall &#0038; Door", "10.0.0.7", "0.14.166.27.44.61"}, {"Yard", "10.0.0.8"}});
    // With -1 the control reports the search as started and the page waits for the end event; 0
    // would give the page back at once.
    CamTemp().SetResult(iimage::SearchDevice.id, Variant::I4(-1));
    Facade().SearchDevices();
    EXPECT_TRUE(Has(TempCalls(), "SearchDevice(1,\"\")"));
    EXPECT_FALSE(PageEnabled());
    EXPECT_FALSE(App().Form().Control("cmdApply")->isEnabled());
    EXPECT_TRUE(App().Form().Control("txtIPAddress")->isEnabled());
    EXPECT_TRUE(App().Context().window.m_bSearch);
    EXPECT_TRUE(App().Context().window.CameraJobBusy);
    // Only code 27 adds a row; its argument is not used.
    CamTemp().Fire(iimage::event::GetImageEvent, {Variant::I4(5)});
    CamTemp().Fire(iimage::event::GetImageEvent, {Variant::I4(controls::kDeviceFoundEvent)});
    CamTemp().Fire(iimage::event::GetImageEvent, {Variant::I4(controls::kDeviceFoundEvent)});
    ASSERT_EQ(SearchRows().topLevelItemCount(), 2);
    const QTreeWidgetItem* first = SearchRows().topLevelItem(0);
    EXPECT_EQ(first->data(0, kRowKeyRole).toString(), "S1");
    // The device name carries a character reference, which the row shows as the plain sign.
    EXPECT_EQ(first->text(0), "Hall & Door");
    EXPECT_EQ(first->text(1), "10.0.0.7");
    // The address comes as decimal groups and is shown as two-digit hexadecimal ones: 14 is 0E,
    // 166 is A6, 27 is 1B, 44 is 2C and 61 is 3D.
    EXPECT_EQ(first->text(2), "00 0E A6 1B 2C 3D");
    EXPECT_EQ(SearchRows().topLevelItem(1)->data(0, kRowKeyRole).toString(), "S2");
    CamTemp().Fire(iimage::event::EndSearchDevice, {Variant::I4(0)});
    EXPECT_TRUE(PageEnabled());
    EXPECT_FALSE(App().Context().window.m_bSearch);
    EXPECT_FALSE(App().Context().window.CameraJobBusy);
    // A second search empties the list and numbers from 1 again.
    Search({{"Gate", "10.0.0.9"}});
    ASSERT_EQ(SearchRows().topLevelItemCount(), 1);
    EXPECT_EQ(SearchRows().topLevelItem(0)->data(0, kRowKeyRole).toString(), "S1");
    EXPECT_EQ(SearchRows().topLevelItem(0)->text(0), "Gate");
}

// A search the control does not start gives the page back at once, and one
// whose end never comes gives it back after the bound: neither leaves the
// page (and the way out of the settings) locked.
TEST_F(LanSearchTest, SearchThatDoesNotStartOrNeverEndsGivesThePageBack) {
    StartQuiet(0, {});
    CamTemp().SetResult(iimage::SearchDevice.id, Variant::I4(0));
    Facade().SearchDevices();
    EXPECT_TRUE(PageEnabled());
    EXPECT_FALSE(App().Context().window.m_bSearch);
    EXPECT_FALSE(App().Context().window.CameraJobBusy);

    CamTemp().SetResult(iimage::SearchDevice.id, Variant::I4(-1));
    Facade().SearchDevices();
    // The clock stops one second short of kEndBound and then goes one second past it, so the page
    // has to unlock within that two-second window. No end event is fired in this part.
    Runtime().Advance(LanSearch::kEndBound - ui::Milliseconds(1000));
    EXPECT_FALSE(PageEnabled());
    Runtime().Advance(ui::Milliseconds(2000));
    EXPECT_TRUE(PageEnabled());
    EXPECT_FALSE(App().Context().window.m_bSearch);
    EXPECT_FALSE(App().Context().window.CameraJobBusy);
}

// The double click itself carries no button; the page goes by the button of the mouse-up before
// it. The configuration is readable in both rounds, so the button alone decides: 2 adds nothing, 1
// adds the camera.
TEST_F(LanSearchTest, OnlyALeftDoubleClickAddsTheRowsCamera) {
    StartQuiet(0, {});
    FillCameraList();
    Search({{"Gate", "10.0.0.9"}});
    SelectSearchRow(1);
    CamTemp().SetResult(iimage::GetConfig.id, Variant::I4(-1));
    Facade().SearchListMouseUp(2);
    Facade().SearchListDoubleClick();
    EXPECT_EQ(State().CamCount, 0);
    Facade().SearchListMouseUp(1);
    Facade().SearchListDoubleClick();
    EXPECT_EQ(State().CamCount, 1);
    EXPECT_EQ(State().Cameras(1).IPAddress, "10.0.0.9");
}

// ---- adding from the search list: one path per case

struct AddPath {
    // Used as the suffix of the test's name, so it must be unique in the table and hold only
    // characters googletest accepts there.
    const char* name;
    KitDevice device;
    // Turned into the result of GetConfig: -1 when true, 0 when false.
    bool configReadable = true;
    std::string configUser;  // field 40 of a readable configuration
    // The camera's answers to the threaded login, in order (one typed
    // account each).
    std::vector<std::int32_t> loginAnswers;
    // Queues one cancelled login. The rows that set it have no loginAnswers, since no threaded
    // login begins without a typed account.
    bool cancelLogin = false;
    // Expected.
    std::vector<int> messages;
    // The login dialogs opened during the add, a repeated one after a refusal included.
    int loginDialogs = 0;
    // When false, the test ends after checking that no camera was added, and the fields below are
    // not looked at.
    bool placed = false;
    // The family stored in the record, which can differ from the device's own: a family 0 device
    // with prop 0x10 is stored as family 2.
    std::int32_t family = 0;
    std::int32_t port = 0;
    bool panTilt = false;
    bool trigger = true;
    std::string user;
};

class AddPathTest : public CameraPageFixture, public ::testing::WithParamInterface<AddPath> {};

// Every row takes the same route: search, select, add, then one EndLoginCamera event per login
// answer. Whatever the outcome, the page must be enabled, the job flag down and the display order
// consistent at the end.
TEST_P(AddPathTest, EndsPlacedOrUnlockedAsTheCameraAnswers) {
    const AddPath& path = GetParam();
    StartQuiet(0, {});
    FillCameraList();
    Search({path.device});
    SelectSearchRow(1);
    // These answers are set after Search and before AddCamera, since the add reads the
    // configuration within its own call.
    CamTemp().SetResult(iimage::GetConfig.id, Variant::I4(path.configReadable ? -1 : 0));
    // Only field 40 is given a text, the configured user; the other fields read as empty. An empty
    // user there means that the camera is added without a login. The lambda keeps a reference to
    // the row, which belongs to the static table and outlives the test.
    CamTemp().SetAnswer(iimage::GetConfigValueBSTR.id, [&path](const std::vector<Variant>& args) {
        return TextValue(args[0].toI4() == 40 ? path.configUser : "");
    });
    ZelTemp().SetResult(controls::zelviewer::encode.id, TextValue("tok en"));
    CamTemp().SetResult(iimage::GetUlvondValue.id, TextValue("00:0E:A6:1B:2C:3D"));
    CamTemp().SetResult(iimage::PT_Support.id, Variant::I4(1));
    if (path.cancelLogin) {
        NextLoginCancelled();
    }
    // One dialog per expected answer is queued in advance, with the passwords pw0, pw1 and so on.
    // The first opens during AddCamera, a second one during the event that reports the refusal.
    for (std::size_t i = 0; i < path.loginAnswers.size(); ++i) {
        NextLogin("admin", "pw" + std::to_string(i));
    }
    // Drops what the start and the search recorded, so the boxes and dialogs counted below belong
    // to the add alone.
    Runtime().ClearRecords();
    Facade().AddCamera(0);
    // The page has to be locked before each answer, so a refusal that opens a new login must not
    // unlock it in between. Rows without answers skip the loop and must be finished when AddCamera
    // returns.
    for (const std::int32_t answer : path.loginAnswers) {
        EXPECT_FALSE(PageEnabled());
        CamTemp().Fire(iimage::event::EndLoginCamera, {Variant::I4(answer)});
    }
    std::vector<std::string> expected;
    for (const int message : path.messages) {
        expected.push_back(Message(message));
    }
    EXPECT_EQ(BoxTexts(), expected);
    EXPECT_EQ(static_cast<int>(Runtime().ModalForms().size()), path.loginDialogs);
    EXPECT_TRUE(PageEnabled());
    EXPECT_FALSE(App().Context().window.CameraJobBusy);
    // Asserted, because the checks on camera 1 and on the first list row below make sense only
    // when the camera was placed.
    ASSERT_EQ(State().CamCount, path.placed ? 1 : 0);
    ExpectConsistentOrder();
    if (!path.placed) {
        return;
    }
    const CameraRecord& camera = State().Cameras(1);
    EXPECT_EQ(camera.IPAddress, path.device.ip);
    EXPECT_EQ(camera.Protocol, path.family);
    EXPECT_EQ(camera.Port, path.port);
    EXPECT_EQ(camera.SupplyPT, path.panTilt);
    EXPECT_EQ(camera.SupplyTrig, path.trigger);
    EXPECT_EQ(camera.UserName, path.user);
    EXPECT_TRUE(camera.Assign);
    EXPECT_TRUE(camera.Enable);
    EXPECT_EQ(CameraRows().topLevelItem(0)->checkState(0), Qt::Checked);
    EXPECT_TRUE(CameraRows().topLevelItem(0)->flags() & Qt::ItemIsUserCheckable);
    EXPECT_EQ(CameraRows().topLevelItem(0)->data(0, kRowTagRole).toInt(), 1);
    // The first row of an empty list has an empty key.
    EXPECT_EQ(CameraRows().topLevelItem(0)->data(0, kRowKeyRole).toString(), "");
    EXPECT_EQ(App().Form().pvlbPanel().RowCount(), 1);
}

// The refusal rows show the three login answers apart: 1 brings Message24 and a second login, 0
// brings Message23 and ends the add, -1 accepts. A cancelled login ends it without a message. The
// prop rows show two bits at work: 0x10 gives pan and tilt and family 2, and 0x50 also takes the
// trigger away. Becoming family 2 does not change the port: the family 0 device stays on 8481 and
// the family 1 device on 80. Families 3 to 5 use the web port the device reported.
const AddPath kAddPaths[] = {
    {.name = "ProprietaryWithoutAccount",
     .device = {"Hall", "10.0.0.7"},
     .placed = true,
     .family = 0,
     .port = 8481},
    {.name = "ProprietaryPanTiltBecomesFamilyTwoOnItsPort",
     .device = {.name = "Hall", .ip = "10.0.0.7", .prop = 0x10},
     .placed = true,
     .family = 2,
     .port = 8481,
     .panTilt = true},
    {.name = "HttpPanTiltWithoutTrigger",
     .device = {.name = "Hall", .ip = "10.0.0.7", .family = 1, .prop = 0x50},
     .placed = true,
     .family = 2,
     .port = 80,
     .panTilt = true,
     .trigger = false},
    {.name = "AccountRefusedThenAccepted",
     .device = {"Hall", "10.0.0.7"},
     .configUser = "root",
     .loginAnswers = {1, -1},
     .messages = {24},
     .loginDialogs = 2,
     .placed = true,
     .family = 0,
     .port = 8481,
     .user = "admin"},
    {.name = "NoUsableLoginAnswer",
     .device = {"Hall", "10.0.0.7"},
     .configUser = "root",
     .loginAnswers = {0},
     .messages = {23},
     .loginDialogs = 1},
    {.name = "LoginCancelled",
     .device = {"Hall", "10.0.0.7"},
     .configUser = "root",
     .cancelLogin = true,
     .loginDialogs = 1},
    {.name = "ConfigurationUnreadable",
     .device = {"Hall", "10.0.0.7"},
     .configReadable = false,
     .messages = {20}},
    {.name = "WebFamilyAccountFromFoundTexts",
     .device =
         {.name = "Hall", .ip = "10.0.0.7", .family = 4, .webPort = 8080, .foundUser = "admin"},
     .loginAnswers = {-1},
     .loginDialogs = 1,
     .placed = true,
     .family = 4,
     .port = 8080,
     .user = "admin"},
    {.name = "WebFamilyWithoutAccount",
     .device = {.name = "Hall", .ip = "10.0.0.7", .family = 5, .webPort = 8090},
     .placed = true,
     .family = 5,
     .port = 8090},
    {.name = "Mpeg4LogsInFirst",
     .device = {.name = "Hall", .ip = "10.0.0.7", .family = 3, .webPort = 8070},
     .loginAnswers = {-1},
     .loginDialogs = 1,
     .placed = true,
     .family = 3,
     .port = 8070,
     .panTilt = true,
     .trigger = false,
     .user = "admin"},
    {.name = "Mpeg4Cancelled",
     .device = {.name = "Hall", .ip = "10.0.0.7", .family = 3},
     .cancelLogin = true,
     .loginDialogs = 1},
};

// Names each instance after its row, so a failure shows the path and not just an index.
INSTANTIATE_TEST_SUITE_P(Paths, AddPathTest, ::testing::ValuesIn(kAddPaths),
                         [](const auto& info) { return std::string(info.param.name); });

class CameraAddTest : public CameraPageFixture {};

// The control's login and the stored account differ for family 3. The control gets the encoded
// text as its user name, with the blank in "tok en" turned into a plus sign, and a generated
// 15-character cookie as its password, while the record keeps the password as typed.
TEST_F(CameraAddTest, Mpeg4CameraTakesTheEncodedLoginAndItsOwnMacAddress) {
    StartQuiet(0, {});
    FillCameraList();
    Search({{.name = "Hall", .ip = "10.0.0.7", .family = 3, .webPort = 8070}});
    SelectSearchRow(1);
    ZelTemp().SetResult(controls::zelviewer::encode.id, TextValue("tok en"));
    CamTemp().SetResult(iimage::GetUlvondValue.id, TextValue("00:0E:A6:1B:2C:3D"));
    NextLogin("admin", "secret");
    Facade().AddCamera(0);
    // The calls are copied before the login is answered. Finding the stored cookie among them
    // afterwards proves that the record holds the very cookie the login was made with.
    const std::vector<std::string> calls = TempCalls();
    EXPECT_TRUE(Has(calls, "UserName=\"tok+en\""));
    EXPECT_TRUE(Has(calls, "GetUlvondPort()"));
    // True asks for the threaded login, whose answer arrives as an EndLoginCamera event; the login
    // dialog's own check uses False and reads the returned value.
    EXPECT_TRUE(Has(calls, "LoginCamera(True)"));
    CamTemp().Fire(iimage::event::EndLoginCamera, {Variant::I4(-1)});
    ASSERT_EQ(State().CamCount, 1);
    const CameraRecord& camera = State().Cameras(1);
    // Taken from the control's GetUlvondValue answer, 1B:2C:3D at the end, and not from the found
    // device, whose default address ends in 1.2.3.
    EXPECT_EQ(camera.MacAddress, "0.14.166.27.44.61");
    EXPECT_EQ(camera.Password, "secret");
    EXPECT_EQ(camera.ClientCookie.size(), 15u);
    EXPECT_TRUE(Has(calls, "Password=\"" + camera.ClientCookie + "\""));
    EXPECT_TRUE(App().Context().window.CamerasChanged);
}

// A camera added to the slot a deleted camera left keeps that camera's
// sound file, regions and picture size, and takes a new camera's values for
// the rest.
TEST_F(CameraAddTest, NewCameraInAFreedSlotTakesTheNewCameraDefaults) {
    // The old camera gets a value unlike the default in each field checked later, so a kept value
    // and a reset one can be told apart: ControlPort goes from 7000 back to 5000, while MusicFile
    // stays.
    StartQuiet(1, [](int, CameraRecord& camera) {
        camera.MusicFile = "bell.wav";
        camera.Sensitivity = 9;
        camera.DetectRegionCount = 2;
        camera.Schedules(1).CHECK = true;
        camera.ScheduleCount = 1;
        camera.Triggers(1).Enabled = 1;
        camera.RecordMode = 2;
        camera.ControlPort = 7000;
    });
    FillCameraList();
    State().Cameras(1).ImageWidth = 640;
    State().Cameras(1).DetectRegions(1).Right = 100;
    SelectCameraRow(1);
    // Deleting frees the slot but does not wipe its record, which is how the kept values reach the
    // next camera. With an empty list the new camera goes to slot 1 again.
    Facade().DeleteCamera();
    ASSERT_EQ(State().CamCount, 0);
    CamTemp().SetResult(iimage::GetConfig.id, Variant::I4(-1));
    Search({{.name = "Gate", .ip = "10.0.0.9", .prop = 0x10}});
    SelectSearchRow(1);
    Facade().AddCamera(0);
    ASSERT_EQ(State().CamCount, 1);
    const CameraRecord& camera = State().Cameras(1);
    EXPECT_EQ(camera.IPAddress, "10.0.0.9");
    EXPECT_EQ(camera.Protocol, 2);
    EXPECT_EQ(camera.CamNo, 1);
    EXPECT_EQ(camera.MusicFile, "bell.wav");
    EXPECT_EQ(camera.ImageWidth, 640);
    EXPECT_EQ(camera.DetectRegions(1).Right, 100);
    EXPECT_EQ(camera.Sensitivity, 5);
    EXPECT_EQ(camera.DetectRegionCount, 0);
    EXPECT_FALSE(camera.Schedules(1).CHECK);
    EXPECT_EQ(camera.ScheduleCount, 0);
    EXPECT_EQ(camera.Triggers(1).Enabled, 0);
    EXPECT_EQ(camera.RecordMode, 0);
    EXPECT_EQ(camera.ControlPort, 5000);
    EXPECT_EQ(camera.StreamPort, 5001);
    EXPECT_EQ(camera.IPort, 5100);
    EXPECT_EQ(camera.UserName, "");
    // The camera was pushed to its slot's control and started there.
    const std::vector<std::string> calls = CamCalls(1);
    EXPECT_TRUE(Has(calls, "RemoteHost=\"10.0.0.9\""));
    EXPECT_TRUE(Has(calls, "Run()"));
}

// Groups are read as hexadecimal and written as decimal, so 1B becomes 27. A dot separates groups
// as a colon does, and a single digit is enough: "A.B" gives 10 and 11. A group that cannot be
// read counts 0 without disturbing its neighbours, as the 1 after "zz" shows. An empty answer
// stays empty and does not turn into zeros.
TEST(Mpeg4MacTextTest, BuildsSixDecimalGroups) {
    const struct {
        const char* answer;
        const char* mac;
    } cases[] = {
        {"00:0E:A6:1B:2C:3D", "0.14.166.27.44.61"},
        {"ERROR", "0.0.0.0.0.0"},
        {"", ""},
        {"A.B", "10.11.0.0.0.0"},     // missing groups count 0
        {"123:zz:1", "0.0.1.0.0.0"},  // too long, not hexadecimal
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Mpeg4MacText(c.answer), c.mac) << c.answer;
    }
}

// With all 16 slots taken, both roads, 0 for the search list and 1 for the typed address, refuse
// before they look at their input: no row is selected and no address typed here.
TEST_F(CameraAddTest, FullListAndDuplicatesAreRefused) {
    StartQuiet(16, {});
    FillCameraList();
    Facade().AddCamera(0);
    Facade().AddCamera(1);
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{Message(17), Message(17)}));
    EXPECT_EQ(State().CamCount, 16);
}

// A camera counts as present when address and port both match. The found device is family 1, which
// is added on port 80, the port given to the existing camera.
TEST_F(CameraAddTest, SameAddressAndPortIsRefusedUnlessTheVersionFileAllowsIt) {
    StartQuiet(1, [](int, CameraRecord& camera) {
        camera.IPAddress = "10.0.0.7";
        camera.Port = 80;
    });
    FillCameraList();
    CamTemp().SetResult(iimage::GetConfig.id, Variant::I4(-1));
    Search({{.name = "Hall", .ip = "10.0.0.7", .family = 1}});
    SelectSearchRow(1);
    Facade().AddCamera(0);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{Message(31)});
    EXPECT_EQ(State().CamCount, 1);
    // The manual tab refuses it whatever the version file says.
    State().AddTheSameCamera = true;
    // The blanks around the address have to be trimmed before the comparison, or the duplicate
    // would not be noticed.
    App().Form().ControlAs<QLineEdit>("txtIPAddress").setText(" 10.0.0.7 ");
    App().Form().ControlAs<QLineEdit>("txtPort").setText("80");
    Runtime().ClearRecords();
    Facade().AddCamera(1);
    // The refusal comes although no end of a probe was fired, so the manual road checks for
    // duplicates before it waits for the camera.
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{Message(31)});
    // The search row is still selected, and the same device that was refused above is now added a
    // second time.
    Facade().AddCamera(0);
    EXPECT_EQ(State().CamCount, 2);
    ExpectConsistentOrder();
}

// Three rounds on the manual tab share one start: a bad port, a silent address and a camera that
// answers. The records are cleared between them so each round sees only its own boxes.
TEST_F(CameraAddTest, TypedAddressIsProbedAndAddedOrRefused) {
    StartQuiet(0, {});
    FillCameraList();
    auto& address = App().Form().ControlAs<QLineEdit>("txtIPAddress");
    auto& port = App().Form().ControlAs<QLineEdit>("txtPort");
    address.setText("10.0.0.7");
    port.setText("8a");
    Facade().AddCamera(1);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{Message(19)});
    // The refused text is selected, so typing replaces it, and no probe has been sent for it.
    EXPECT_EQ(port.selectedText(), "8a");
    EXPECT_TRUE(CamTemp().CallsTo("ProbeDevice").empty());

    // Nothing answers at the address.
    Runtime().ClearRecords();
    port.setText("8080");
    Facade().AddCamera(1);
    EXPECT_TRUE(Has(TempCalls(), "RemotePort=8080"));
    EXPECT_TRUE(Has(TempCalls(), "ProbeDevice(1,False)"));
    EXPECT_FALSE(PageEnabled());
    // 0 means that no device was found. The page unlocks only with this event, and the address is
    // selected for another try.
    CamTemp().Fire(iimage::event::EndProbeDevice, {Variant::I4(0)});
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{Message(18)});
    EXPECT_TRUE(PageEnabled());
    EXPECT_EQ(address.selectedText(), "10.0.0.7");

    // A family-1 camera whose configuration reads needs no login.
    Runtime().ClearRecords();
    // With an empty device list every FoundIndex falls through to the probed device, so the
    // answers describe Porch whichever index the page puts.
    Script({}, {.name = "Porch", .ip = "10.0.0.7", .family = 1});
    CamTemp().SetResult(iimage::GetConfig.id, Variant::I4(-1));
    CamTemp().SetResult(iimage::RemoteHost.id, TextValue("10.0.0.7"));
    CamTemp().SetResult(iimage::RemotePort.id, Variant::I4(8080));
    CamTemp().SetResult(iimage::LocalCamera.id, Variant::Bool(dispatch::VARIANT_FALSE));
    Facade().AddCamera(1);
    CamTemp().Fire(iimage::event::EndProbeDevice, {Variant::I4(-1)});
    EXPECT_TRUE(BoxTexts().empty());
    ASSERT_EQ(State().CamCount, 1);
    // The port is the one typed and reported by RemotePort, 8080, and not the device's web port,
    // which is 80 by default here.
    EXPECT_EQ(State().Cameras(1).Port, 8080);
    EXPECT_EQ(State().Cameras(1).ServerName, "Porch");
    EXPECT_FALSE(State().Cameras(1).IsLocalCamera);
    EXPECT_TRUE(App().Context().window.CamerasChanged);
    // A stray end of a probe nobody waits for changes nothing.
    CamTemp().Fire(iimage::event::EndProbeDevice, {Variant::I4(-1)});
    EXPECT_EQ(State().CamCount, 1);
}

// When the lowest free slot is not at the new position already, the slot
// found there takes the moved slot's old position: no slot is shown twice.
TEST_F(CameraAddTest, DisplayOrderStaysAPermutationWhenTheFreeSlotIsElsewhere) {
    // Slot 2 is free but stands at position 4, while the new camera belongs at position 3, where
    // slot 4 stands. The add has to swap them: 1, 3, 4, 2 becomes 1, 3, 2, 4. Writing slot 2
    // without moving slot 4 would show slot 2 twice and lose slot 4.
    StartQuiet(3, {});
    GlobalState& state = State();
    // The state is written directly because DeleteCamera sorts the free slots and would already
    // put slot 2 at position 3, leaving nothing to swap.
    state.Cameras(2).Assign = false;
    state.CamCount = 2;
    const std::array<std::int16_t, 16> order = {1, 3,  4,  2,  5,  6,  7,  8,
                                                9, 10, 11, 12, 13, 14, 15, 16};
    for (int p = 1; p <= 16; ++p) {
        state.CameraOrder(p) = order[static_cast<std::size_t>(p - 1)];
    }
    FillCameraList();
    CamTemp().SetResult(iimage::GetConfig.id, Variant::I4(-1));
    Search({{"Gate", "10.0.0.9"}});
    SelectSearchRow(1);
    Facade().AddCamera(0);
    ASSERT_EQ(state.CamCount, 3);
    EXPECT_EQ(state.CameraOrder(3), 2);
    EXPECT_EQ(state.CameraOrder(4), 4);
    // CamNo is the display position, here 3, and not the slot number.
    EXPECT_EQ(state.Cameras(2).CamNo, 3);
    ExpectConsistentOrder();
}

// Two found devices share an address. Answering yes to Message21 opens the address dialog, the new
// address is written to the device, and only then is the camera added, under the new address.
TEST_F(CameraAddTest, SharedAddressGetsANewOneFirst) {
    StartQuiet(0, {});
    FillCameraList();
    // The pinger knows no taken address, so the dialog accepts the new one without a real ping.
    Facade().Dialogs().UsePinger(std::make_unique<ListPinger>(std::vector<std::string>{}));
    CamTemp().SetResult(iimage::GetConfig.id, Variant::I4(-1));
    CamTemp().SetResult(iimage::SetIPAddress.id, Variant::I4(-1));
    Search({{"Hall", "10.0.0.7"}, {"Door", "10.0.0.7"}});
    // The second row is chosen, so the name Door in the record shows that the selected device was
    // changed and not the first one with that address.
    SelectSearchRow(2);
    Runtime().AnswerNextBox(ui::vbYes);
    Runtime().OnNextModal([](QDialog& shown) {
        auto& dialog = dynamic_cast<frmChangeIPAddress&>(shown);
        EXPECT_EQ(dialog.txtSubnetMask->text(), "255.255.255.0");
        EXPECT_EQ(dialog.txtDefaultGateway->text(), "0.0.0.0");
        EXPECT_TRUE(dialog.optDHCP->isHidden());
        dialog.txtIPAddress->setText("10.0.0.21");
        dialog.cmdOK->click();
    });
    Facade().AddCamera(0);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{Message(21)});
    EXPECT_TRUE(Has(TempCalls(), "SetIPAddress(\"10.0.0.21\",\"255.255.255.0\",\"0.0.0.0\")"));
    ASSERT_EQ(State().CamCount, 1);
    EXPECT_EQ(State().Cameras(1).IPAddress, "10.0.0.21");
    EXPECT_EQ(State().Cameras(1).ServerName, "Door");
}

// ---- deleting

class CameraDeleteTest : public CameraPageFixture {};

// The row at position 2 holds slot 7. Deleting it moves slot 9 up from position 3 to 2 and files
// slot 7 among the free slots by number, between 6 and 8, which is position 8. CamNo follows for
// both slots: 2 for slot 9 and 8 for slot 7.
TEST_F(CameraDeleteTest, ClosesTheGapAndPutsTheFreeSlotsBehindInOrder) {
    StartQuiet(9, {});
    GlobalState& state = State();
    const std::array<std::int16_t, 16> order = {3, 7,  9,  1,  2,  4,  5,  6,
                                                8, 10, 11, 12, 13, 14, 15, 16};
    // Assign has to agree with the order set below: exactly the slots at the first CamCount
    // positions are in use. FillCameraList comes after both, since it reads the order and the
    // count.
    for (int slot = 1; slot <= 16; ++slot) {
        state.Cameras(slot).Assign = slot == 3 || slot == 7 || slot == 9;
    }
    for (int p = 1; p <= 16; ++p) {
        state.CameraOrder(p) = order[static_cast<std::size_t>(p - 1)];
    }
    state.CamCount = 3;
    FillCameraList();
    SelectCameraRow(2);
    Facade().DeleteCamera();
    const std::array<std::int16_t, 16> expected = {3, 9,  1,  2,  4,  5,  6,  7,
                                                   8, 10, 11, 12, 13, 14, 15, 16};
    for (int p = 1; p <= 16; ++p) {
        EXPECT_EQ(state.CameraOrder(p), expected[static_cast<std::size_t>(p - 1)]) << p;
    }
    EXPECT_EQ(state.Cameras(9).CamNo, 2);
    EXPECT_EQ(state.Cameras(7).CamNo, 8);
    EXPECT_EQ(SelectedRowIndex(CameraRows()), 2);  // the row that moved up
    EXPECT_EQ(App().Form().pvlbPanel().RowCount(), 2);
    EXPECT_TRUE(App().Context().window.CamerasChanged);
    ExpectConsistentOrder();
    // The last row's deletion selects row 1.
    SelectCameraRow(2);
    Facade().DeleteCamera();
    EXPECT_EQ(SelectedRowIndex(CameraRows()), 1);
    SelectCameraRow(1);
    Facade().DeleteCamera();
    EXPECT_EQ(state.CamCount, 0);
    // With no camera left the free slots are in plain order, so each position holds the slot of
    // the same number.
    for (int p = 1; p <= 16; ++p) {
        EXPECT_EQ(state.CameraOrder(p), p);
        EXPECT_EQ(state.Cameras(p).CamNo, p);
    }
    // Nothing to delete: nothing happens.
    Facade().DeleteCamera();
    EXPECT_TRUE(BoxTexts().empty());
}

// The question depends on the record's IsRecording flag. No leaves both cameras in place; yes
// deletes the first one, and slot 2 moves up to position 1.
TEST_F(CameraDeleteTest, RecordingCameraIsDeletedOnlyAfterYes) {
    StartQuiet(2, {});
    FillCameraList();
    State().Cameras(1).IsRecording = true;
    SelectCameraRow(1);
    Runtime().AnswerNextBox(ui::vbNo);
    Facade().DeleteCamera();
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{Message(33)});
    EXPECT_EQ(State().CamCount, 2);
    Runtime().AnswerNextBox(ui::vbYes);
    Facade().DeleteCamera();
    EXPECT_EQ(State().CamCount, 1);
    EXPECT_EQ(State().CameraOrder(1), 2);
    // The second camera was not recording: deleted without a question.
    SelectCameraRow(1);
    // Clears the question asked above; otherwise the empty check below would fail although nothing
    // new was asked.
    Runtime().ClearRecords();
    Facade().DeleteCamera();
    EXPECT_TRUE(BoxTexts().empty());
    EXPECT_EQ(State().CamCount, 0);
}

// The list is carried from step to step and from seed to seed, so the later steps start from
// orders that no hand-written case sets up.
TEST_F(CameraDeleteTest, RandomAddsAndDeletesKeepTheOrderAPermutation) {
    StartQuiet(4, {});
    FillCameraList();
    CamTemp().SetResult(iimage::GetConfig.id, Variant::I4(-1));
    // The addresses repeat, since step starts at 0 again for each seed. A camera left from an
    // earlier seed would otherwise make the add a refused duplicate.
    State().AddTheSameCamera = true;
    for (const unsigned seed : {1u, 7u, 42u}) {
        std::mt19937 random(seed);
        for (int step = 0; step < 40; ++step) {
            // An empty list forces an add and a full one forces a delete, without drawing a
            // number; in between both are equally likely. Neither call can therefore be refused
            // for lack of a camera or a slot.
            const bool add =
                State().CamCount == 0 ||
                (State().CamCount < 16 && std::uniform_int_distribution(0, 1)(random) == 0);
            if (add) {
                Search({{"Cam", "10.0.1." + std::to_string(step)}});
                SelectSearchRow(1);
                Facade().AddCamera(0);
            } else {
                SelectCameraRow(
                    std::uniform_int_distribution(1, static_cast<int>(State().CamCount))(random));
                Facade().DeleteCamera();
            }
            ExpectConsistentOrder();
            // A failed ASSERT in ExpectConsistentOrder returns only from that helper. Stopping
            // here keeps the first broken step and names the seed and step needed to repeat it.
            if (HasFailure()) {
                FAIL() << "seed " << seed << " step " << step;
            }
        }
    }
}

// ---- the login dialog

class LoginDialogTest : public CameraPageFixture {};

// Mode 0 only collects the account and asks no camera, so blanks are kept and an empty account is
// accepted.
TEST_F(LoginDialogTest, CollectKeepsBlanksAndCloseIsCancel) {
    StartQuiet(0, {});
    NextLogin(" user ", " pass ");
    ASSERT_TRUE(Facade().Dialogs().ShowLogin(0));
    // This reference is not used after UnloadLogin; the dialog is fetched again there.
    frmLogin& login = Facade().Dialogs().Login(0);
    EXPECT_EQ(login.m_sUserName, " user ");
    EXPECT_EQ(login.m_sPassword, " pass ");
    // Shown again without unloading: the typed texts are still there.
    Runtime().OnNextModal([](QDialog& dialog) {
        auto& shown = dynamic_cast<frmLogin&>(dialog);
        EXPECT_EQ(shown.txtUserName->text(), " user ");
        shown.close();
    });
    EXPECT_FALSE(Facade().Dialogs().ShowLogin(0));
    EXPECT_TRUE(login.m_bCancel);
    Facade().Dialogs().UnloadLogin();
    NextLogin("", "");
    EXPECT_TRUE(Facade().Dialogs().ShowLogin(0));
    EXPECT_EQ(Facade().Dialogs().Login(0).m_sUserName, "");
}

// Mode 1 has the camera check the account while the dialog is open. An answer of 1 shows a box and
// leaves the dialog up with the password selected, and -1 closes it. Both attempts therefore take
// place in a single handler and a single ShowLogin.
TEST_F(LoginDialogTest, CameraChecksTheAccountAndARefusalKeepsTheDialogOpen) {
    StartQuiet(0, {});
    CamTemp().SetResult(iimage::LoginCamera.id, Variant::I4(1));
    Runtime().OnNextModal([this](QDialog& dialog) {
        auto& login = dynamic_cast<frmLogin&>(dialog);
        login.txtUserName->setText("admin");
        login.txtPassword->setText("wrong");
        login.cmdOK->click();
        EXPECT_TRUE(login.isVisible());
        EXPECT_EQ(login.txtPassword->selectedText(), "wrong");
        // Changed between the two clicks, as the check is made inside each click.
        CamTemp().SetResult(iimage::LoginCamera.id, Variant::I4(-1));
        login.txtPassword->setText("right");
        login.cmdOK->click();
        EXPECT_FALSE(login.isVisible());
    });
    ASSERT_TRUE(Facade().Dialogs().ShowLogin(1));
    EXPECT_EQ(Facade().Dialogs().Login(1).m_sPassword, "right");
    EXPECT_EQ(BoxTexts(),
              std::vector<std::string>{"The camera refused the user name or password."});
    EXPECT_TRUE(Has(TempCalls(), "LoginCamera(False)"));
    EXPECT_EQ(Facade().Dialogs().Login(1).windowTitle(), "Camera Login (multicast)");
}

// Mode 2 accepts the answer 3 alone: 0 and 2 each bring a box and keep the dialog open. Unlike
// mode 0, it trims the blanks from both texts before sending them.
TEST_F(LoginDialogTest, BroadcastCheckTrimsAndWantsThree) {
    StartQuiet(0, {});
    frmLogin& login = Facade().Dialogs().Login(2);
    // The device to be asked has to be set before the dialog is shown, because the check passes
    // its MAC address to the control.
    login.m_sIPAddress = "10.0.0.7";
    login.m_sMACAddress = "0.14.166.1.2.3";
    const std::int32_t answers[] = {0, 2, 3};
    int round = 0;
    // Each check takes the next answer, so round also counts the checks. There are three answers
    // for three clicks; another click would need another answer.
    CamTemp().SetAnswer(iimage::CheckPasswordBroadcast.id,
                        [&](const std::vector<Variant>&) { return Variant::I4(answers[round++]); });
    Runtime().OnNextModal([](QDialog& dialog) {
        auto& shown = dynamic_cast<frmLogin&>(dialog);
        shown.txtUserName->setText(" admin ");
        shown.txtPassword->setText(" pw ");
        for (int i = 0; i < 3; ++i) {
            shown.cmdOK->click();
        }
    });
    EXPECT_TRUE(Facade().Dialogs().ShowLogin(2));
    EXPECT_EQ(round, 3);
    EXPECT_EQ(BoxTexts().size(), 2u);
    const std::vector<std::string> calls = TempCalls();
    EXPECT_TRUE(Has(calls, "CheckPasswordBroadcast(\"admin\",\"pw\")"));
    EXPECT_TRUE(Has(calls, "MACAddress=\"0.14.166.1.2.3\""));
    EXPECT_TRUE(Has(calls, "RemotePort=8481"));
    // Mode 2 leaves the account members alone.
    EXPECT_EQ(login.m_sUserName, "");
}

// ---- the address dialog

struct AddressEntryCase {
    const char* name;
    const char* ip;
    const char* mask;
    const char* gateway;
    // Selects the DHCP option in place of the fixed address, in which case the three boxes are not
    // checked.
    bool dhcp;
    int message;  // 0: accepted
    // The object name of the box whose text must be selected after a refusal; empty in rows that
    // are accepted.
    const char* focus;
};

class AddressDialogTest : public CameraPageFixture,
                          public ::testing::WithParamInterface<AddressEntryCase> {};

TEST_P(AddressDialogTest, ChecksTheBoxesAndRefusesATakenAddress) {
    const AddressEntryCase& entry = GetParam();
    StartQuiet(0, {});
    auto pinger = std::make_unique<ListPinger>(std::vector<std::string>{"10.0.0.9"});
    // Taken before the pointer is moved away. The pinger itself stays where it is, so the
    // reference can be used as long as the dialogs keep it.
    ListPinger& pings = *pinger;
    Facade().Dialogs().UsePinger(std::move(pinger));
    frmChangeIPAddress& dialog = Facade().Dialogs().Address();
    dialog.m_sIPAddress = "1.2.3.4";
    dialog.m_sSubnetMask = "255.0.0.0";
    dialog.m_sDefaultGateway = "1.0.0.1";
    Runtime().OnNextModal([&](QDialog&) {
        (entry.dhcp ? dialog.optDHCP : dialog.optInputIP)->setChecked(true);
        EXPECT_EQ(dialog.txtIPAddress->isEnabled(), !entry.dhcp);
        dialog.txtIPAddress->setText(entry.ip);
        dialog.txtSubnetMask->setText(entry.mask);
        dialog.txtDefaultGateway->setText(entry.gateway);
        dialog.cmdOK->click();
        // A refusal leaves the dialog open after OK, while an accepted entry closes it within the
        // click.
        EXPECT_EQ(dialog.isVisible(), entry.message != 0);
        if (entry.message != 0) {
            // The box in error has its whole text selected.
            const auto* box = dialog.findChild<QLineEdit*>(entry.focus);
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(box->selectedText(), box->text());
        }
    });
    const bool accepted = Facade().Dialogs().ShowAddress();
    EXPECT_EQ(accepted, entry.message == 0);
    if (entry.message == 0) {
        EXPECT_TRUE(BoxTexts().empty());
        EXPECT_EQ(dialog.m_sIPAddress, entry.dhcp ? "1.2.3.4" : entry.ip);
        EXPECT_EQ(dialog.m_sSubnetMask, entry.dhcp ? "255.0.0.0" : entry.mask);
        return;
    }
    // The dialog's messages come from its own section of the language file, so the numbers in the
    // table are not those that Message() takes.
    LanguageFile file;
    ASSERT_TRUE(file.Load(State().LanguageFolder));
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{file.Text(
                              "frmChangeIPAddress", NumberedKey("Message", entry.message))});
    EXPECT_EQ(dialog.m_sIPAddress, "1.2.3.4");
    // Only Message7 is the result of a ping. The other refusals have to come first, so that a
    // malformed entry is never pinged.
    if (entry.message != 7) {
        EXPECT_TRUE(pings.asked.empty());
    }
}

const AddressEntryCase kAddressEntries[] = {
    {"DhcpTakesAnything", "x", "", "", true, 0, ""},
    {"FreeAddress", "10.0.0.5", "255.255.255.0", "10.0.0.1", false, 0, ""},
    {"GroupAbove255", "192.168.1.256", "255.255.255.0", "10.0.0.1", false, 2, "txtIPAddress"},
    {"ThreeGroups", "192.168.1", "255.255.255.0", "10.0.0.1", false, 2, "txtIPAddress"},
    {"FiveGroups", "192.168.1.1.1", "255.255.255.0", "10.0.0.1", false, 2, "txtIPAddress"},
    {"EmptyAddress", "", "255.255.255.0", "10.0.0.1", false, 1, "txtIPAddress"},
    {"EmptyMask", "10.0.0.5", "", "10.0.0.1", false, 3, "txtSubnetMask"},
    {"BadMask", "10.0.0.5", "255.255.0", "10.0.0.1", false, 4, "txtSubnetMask"},
    {"EmptyGateway", "10.0.0.5", "255.255.255.0", "", false, 5, "txtDefaultGateway"},
    {"BadGateway", "10.0.0.5", "255.255.255.0", "10.0.0.300", false, 6, "txtDefaultGateway"},
    {"AddressAnswersAPing", "10.0.0.9", "255.255.255.0", "10.0.0.1", false, 7, "txtIPAddress"},
};

INSTANTIATE_TEST_SUITE_P(Entries, AddressDialogTest, ::testing::ValuesIn(kAddressEntries),
                         [](const auto& info) { return std::string(info.param.name); });

// A ping that cannot be sent at all counts as no answer: the address is
// taken, as one that stays silent within the ping's bound is.
TEST_F(CameraPageFixture, AddressDialogTakesTheAddressWhenNoPingCanBeSent) {
    class NoPinger : public net::Pinger {
    public:
        // Throwing differs from returning false: the dialog has to catch the error inside the OK
        // click and still close.
        bool Ping(std::string_view) override { throw net::PingError(1, "no socket"); }
    };
    StartQuiet(0, {});
    Facade().Dialogs().UsePinger(std::make_unique<NoPinger>());
    frmChangeIPAddress& dialog = Facade().Dialogs().Address();
    Runtime().OnNextModal([&](QDialog&) {
        dialog.txtIPAddress->setText("10.0.0.5");
        dialog.txtSubnetMask->setText("255.255.255.0");
        dialog.txtDefaultGateway->setText("10.0.0.1");
        dialog.cmdOK->click();
    });
    EXPECT_TRUE(Facade().Dialogs().ShowAddress());
    EXPECT_EQ(dialog.m_sIPAddress, "10.0.0.5");
    // Both flags must be down afterwards: no answer was received, and the dialog is not left
    // waiting for one.
    EXPECT_FALSE(dialog.m_bPingRecv);
    EXPECT_FALSE(dialog.m_bPingWait);
}

// ---- changing a device's address

class AddressChangeTest : public CameraPageFixture {
protected:
    // Brings the page to the point where one found device is selected. `local` decides the road: a
    // device outside the local subnets is reached by broadcast, a local one through its
    // configuration or web forms. The mask and gateway set here are what the address dialog is
    // offered.
    void Choose(const KitDevice& device, bool local) {
        StartQuiet(0, {});
        Facade().Dialogs().UsePinger(std::make_unique<ListPinger>(std::vector<std::string>{}));
        Search({device});
        SelectSearchRow(1);
        CamTemp().SetResult(iimage::IsLocalIP.id, Variant::Bool(local ? dispatch::VARIANT_TRUE
                                                                      : dispatch::VARIANT_FALSE));
        CamTemp().SetResult(iimage::FoundSubMask.id, TextValue("255.255.255.0"));
        CamTemp().SetResult(iimage::FoundDefGateway.id, TextValue("10.0.0.1"));
        // The search in this helper has already called SearchDevice. Without clearing it, a test
        // looking for the search after the change could be satisfied by the earlier call.
        CamTemp().ClearCalls();
        Runtime().ClearRecords();
    }
    // The operator's part in the address dialog: the option shown first,
    // then a fixed address or DHCP.
    void NextAddress(const std::string& ip, bool dhcp, bool* shownDhcp = nullptr,
                     bool* optionsHidden = nullptr) {
        // The texts and pointers are copied, but the flags they point to belong to the test and
        // must live until the address change returns. The options are read before one is chosen,
        // because choosing overwrites what the page had set. Mask and gateway are left as shown.
        Runtime().OnNextModal([=](QDialog& shown) {
            auto& dialog = dynamic_cast<frmChangeIPAddress&>(shown);
            if (shownDhcp != nullptr) {
                *shownDhcp = dialog.optDHCP->isChecked();
            }
            if (optionsHidden != nullptr) {
                *optionsHidden = dialog.optDHCP->isHidden() && dialog.optInputIP->isHidden();
            }
            (dhcp ? dialog.optDHCP : dialog.optInputIP)->setChecked(true);
            dialog.txtIPAddress->setText(QString::fromStdString(ip));
            dialog.cmdOK->click();
        });
    }
};

// Outside the local subnets, a password check that gets no usable answer
// asks for the account like a refusal does; nothing is written without it.
TEST_F(AddressChangeTest, BroadcastRoadAsksTheAccountUnlessTheEmptyOneIsAccepted) {
    // The answer 2 leads to a password check. As that check does not answer 3, the login dialog
    // opens, and cancelling it ends the change before anything is written.
    Choose({"Hall", "192.168.7.20"}, false);
    CamTemp().SetResult(iimage::IsRequireAuthenticationBroadcast.id, Variant::I4(2));
    CamTemp().SetResult(iimage::CheckPasswordBroadcast.id, Variant::I4(0));
    NextLoginCancelled();
    Facade().ChangeDeviceAddress();
    EXPECT_EQ(Runtime().ModalForms(), std::vector<std::string>{"frmLogin"});
    EXPECT_TRUE(CamTemp().CallsTo("SetIPAddress").empty());

    // A camera that needs no password: no login, a fixed address only, the
    // write, the restart and a search for the new address alone.
    Runtime().ClearRecords();
    // With 3 the camera needs no account, so the address dialog is the first to open, and both of
    // its options are hidden because this road offers a fixed address only.
    CamTemp().SetResult(iimage::IsRequireAuthenticationBroadcast.id, Variant::I4(3));
    CamTemp().SetResult(iimage::SetIPAddress.id, Variant::I4(-1));
    CamTemp().SetResult(iimage::SearchDevice.id, Variant::I4(-1));
    bool hidden = false;
    NextAddress("10.0.0.5", false, nullptr, &hidden);
    Facade().ChangeDeviceAddress();
    EXPECT_EQ(Runtime().ModalForms(), std::vector<std::string>{"frmChangeIPAddress"});
    EXPECT_TRUE(hidden);
    const std::vector<std::string> calls = TempCalls();
    EXPECT_TRUE(Has(calls, "SetIPAddress(\"10.0.0.5\",\"255.255.255.0\",\"10.0.0.1\")"));
    EXPECT_TRUE(Has(calls, "Reset()"));
    EXPECT_TRUE(Has(calls, "SearchDevice(1,\"10.0.0.5\")"));
    EXPECT_FALSE(PageEnabled());
    // The change ends in a search, so the page stays locked until that search reports its end.
    CamTemp().Fire(iimage::event::EndSearchDevice, {Variant::I4(0)});
    EXPECT_TRUE(PageEnabled());

    // Any other answer to the authentication query: Message23, nothing written.
    Search({{"Hall", "192.168.7.20"}});
    SelectSearchRow(1);
    Runtime().ClearRecords();
    CamTemp().ClearCalls();
    CamTemp().SetResult(iimage::IsRequireAuthenticationBroadcast.id, Variant::I4(0));
    Facade().ChangeDeviceAddress();
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{Message(23)});
    EXPECT_TRUE(CamTemp().CallsTo("SetIPAddress").empty());
}

// The flags start as 0x0F13 and must be written back as 0x0412: bits 0, 8, 9 and 11 are cleared,
// bits 1 and 10 stand for DHCP, and bit 4, which has nothing to do with the address, is kept.
// Writing the DHCP bits alone would lose it.
TEST_F(AddressChangeTest, LocalProprietaryCameraSwitchedToDhcpKeepsItsFlagBits) {
    Choose({"Hall", "10.0.0.7"}, true);
    CamTemp().SetResult(iimage::GetConfig.id, Variant::I4(-1));
    // Bits 1 and 10 (DHCP) with 0, 8, 9 and 11 set besides, and bit 4.
    const std::int32_t flags = 0x0002 | 0x0400 | 0x0001 | 0x0100 | 0x0200 | 0x0800 | 0x0010;
    CamTemp().SetResult(iimage::GetConfigValue.id, Variant::I4(flags));
    CamTemp().SetResult(iimage::SetConfig.id, Variant::I4(-1));
    CamTemp().SetResult(iimage::SearchDevice.id, Variant::I4(-1));
    bool shownDhcp = false;
    NextAddress("", true, &shownDhcp);
    Facade().ChangeDeviceAddress();
    EXPECT_TRUE(shownDhcp);
    const std::vector<std::string> calls = TempCalls();
    EXPECT_TRUE(Has(calls, "SetConfigValue(2," + std::to_string(0x0002 | 0x0400 | 0x0010) + ")"));
    EXPECT_TRUE(Has(calls, "SetConfig(1,0)"));
    EXPECT_TRUE(Has(calls, "Reset()"));
    // On this road the search names no address, unlike the broadcast road, which looks for the new
    // address alone.
    EXPECT_TRUE(Has(calls, "SearchDevice(1,\"\")"));
}

TEST_F(AddressChangeTest, WebFormsCarryTheFixedAddressByFamily) {
    Choose({.name = "Hall", .ip = "10.0.0.7", .family = 5}, true);
    CamTemp().SetResult(iimage::GetConfig.id, Variant::I4(-1));
    CamTemp().SetAnswer(iimage::GetParameterValue.id, [](const std::vector<Variant>& args) {
        return TextValue(args[0].toText()->str() == "f_IpFrom" ? "1" : "");
    });
    // 0 means that the camera did not confirm the form. No search follows in that case, so the
    // page has to unlock without any event.
    CamTemp().SetResult(iimage::PostCGIConfig.id, Variant::I4(0));
    Runtime().OnNextModal([](QDialog& shown) {
        auto& dialog = dynamic_cast<frmChangeIPAddress&>(shown);
        EXPECT_TRUE(dialog.optDHCP->isChecked());
        dialog.optInputIP->setChecked(true);
        dialog.txtIPAddress->setText("10.0.0.5");
        dialog.txtSubnetMask->setText("255.255.255.0");
        dialog.txtDefaultGateway->setText("10.0.0.1");
        dialog.cmdOK->click();
    });
    Facade().ChangeDeviceAddress();
    std::vector<std::string> posted;
    for (const auto& line : TempCalls()) {
        if (line.rfind("SetParameterValue(", 0) == 0) {
            // Keeps only the arguments: the name with its opening bracket is 18 characters long,
            // and the closing bracket makes 19.
            posted.push_back(line.substr(18, line.size() - 19));
        }
    }
    // Compared as a whole list, so the order of the fields counts as well and no further field may
    // be posted.
    EXPECT_EQ(posted,
              (std::vector<std::string>{
                  "\"f_IpFrom\",\"0\"", "\"f_Ip1\",\"10\"", "\"f_Ip2\",\"0\"", "\"f_Ip3\",\"0\"",
                  "\"f_Ip4\",\"5\"", "\"f_Gateway1\",\"10\"", "\"f_Gateway2\",\"0\"",
                  "\"f_Gateway3\",\"0\"", "\"f_Gateway4\",\"1\"", "\"f_Netmask1\",\"255\"",
                  "\"f_Netmask2\",\"255\"", "\"f_Netmask3\",\"255\"", "\"f_Netmask4\",\"0\""}));
    EXPECT_TRUE(Has(TempCalls(), "CGIAPNAME=\"system_network.cgi\""));
    // The camera did not confirm: Message22 and the page usable again.
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{Message(22)});
    EXPECT_TRUE(PageEnabled());
    EXPECT_FALSE(App().Context().window.CameraJobBusy);
}

// Family 4 takes each address as one text. The found user name makes the page ask for the account
// first, and the login has to be accepted before the address dialog opens.
TEST_F(AddressChangeTest, Family4FixedAddressSendsItsFourParameters) {
    Choose({.name = "Hall", .ip = "10.0.0.7", .family = 4, .foundUser = "admin"}, true);
    CamTemp().SetResult(iimage::LoginCamera.id, Variant::I4(-1));
    CamTemp().SetResult(iimage::GetConfig.id, Variant::I4(-1));
    CamTemp().SetResult(iimage::GetParameterValue.id, TextValue("Static"));
    CamTemp().SetResult(iimage::SetConfig.id, Variant::I4(-1));
    CamTemp().SetResult(iimage::SearchDevice.id, Variant::I4(-1));
    // The camera's administrator account first, checked by the camera.
    NextLogin("admin", "secret");
    // Starts as true so that the later check for false also proves that the dialog's handler ran.
    bool shownDhcp = true;
    Runtime().OnNextModal([&shownDhcp](QDialog& shown) {
        auto& dialog = dynamic_cast<frmChangeIPAddress&>(shown);
        shownDhcp = dialog.optDHCP->isChecked();
        dialog.txtIPAddress->setText("10.0.0.5");
        dialog.txtSubnetMask->setText("255.255.0.0");
        dialog.txtDefaultGateway->setText("10.0.0.1");
        dialog.cmdOK->click();
    });
    Facade().ChangeDeviceAddress();
    EXPECT_FALSE(shownDhcp);
    EXPECT_EQ(Runtime().ModalForms(), (std::vector<std::string>{"frmLogin", "frmChangeIPAddress"}));
    std::vector<std::string> sent;
    for (const auto& line : TempCalls()) {
        // The login, the parameters and the final write are kept in one list, so their order is
        // checked too: SetConfig has to come after the four parameters, and the login before them.
        if (line.rfind("SetParameterValue(", 0) == 0 || line.rfind("SetConfig(", 0) == 0 ||
            line.rfind("LoginCamera(", 0) == 0) {
            sent.push_back(line);
        }
    }
    EXPECT_EQ(sent, (std::vector<std::string>{
                        "LoginCamera(False)", "SetParameterValue(\"Policy\",\"Static\")",
                        "SetParameterValue(\"StaticIp\",\"10.0.0.5\")",
                        "SetParameterValue(\"Gateway\",\"10.0.0.1\")",
                        "SetParameterValue(\"SubnetMask\",\"255.255.0.0\")", "SetConfig(1,1)"}));
    EXPECT_TRUE(Has(TempCalls(), "SearchDevice(1,\"\")"));
    EXPECT_TRUE(BoxTexts().empty());
}

}  // namespace
}  // namespace pv::viewer::test
