// The image control's fields and plain properties, read and written through
// Invoke by DISPID: start values, stored values, text fields cut to their
// size, the return codes of the address puts, and the account settings.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "environment_guard.h"
#include "imagecontrol/control/control_settings.h"
#include "imagecontrol/control/iimage_members.h"
#include "imagecontrol/control/image_server.h"
#include "temp_folder.h"
#include "test_support.h"

namespace pv::imagecontrol {
namespace {

using dispatch::DispId;
using dispatch::HRESULT;
using dispatch::S_FALSE;
using dispatch::S_OK;
using dispatch::Variant;

// A fresh control for each test, built from default settings, so its account is admin and kelpo
// until a test puts another. Get checks the result code itself, while Put hands it back, because
// some puts are expected to answer S_FALSE or an error.
class ImageServerTest : public ::testing::Test {
protected:
    Variant Get(DispId id) {
        Variant value;
        // A failed read is reported but does not end the test, since ASSERT cannot be used in a
        // function that returns a value.
        EXPECT_EQ(dispatch::GetProperty(*server, id, value), S_OK) << id;
        return value;
    }
    HRESULT Put(DispId id, Variant value) {
        return dispatch::PutProperty(*server, id, std::move(value));
    }

    // settings has to be declared before server, whose initializer reads it.
    ControlSettings settings;
    std::unique_ptr<ImageServer> server = std::make_unique<ImageServer>(settings);
};

TEST_F(ImageServerTest, StartValuesOfEveryPropertyReadByDispid) {
    struct Case {
        DispId id;
        Variant value;
    };
    // The flags that start on hold 1, not the automation true of -1. PreviewDC is compared with
    // the handle GetDC(0) gives while this table is built, and hwnd with the control's own window.
    // SetUlvondStatus and SendMailPWD answer 0 and "" whatever has been put, so their rows say
    // nothing of the fields behind them.
    const std::vector<Case> cases = {
        {dispid::RemoteHost, Variant::BStr("192.168.0.20")},
        {dispid::RemotePort, Variant::I4(8481)},
        {dispid::TimeOut, Variant::I4(3)},
        {dispid::PreviewWidth, Variant::I4(320)},
        {dispid::PreviewHeight, Variant::I4(240)},
        {dispid::FrameRate, Variant::I4(30)},
        {dispid::MACAddress, Variant::BStr("")},
        {dispid::RotateAngle, Variant::I4(0)},
        {dispid::Status, Variant::I4(0)},
        {dispid::MotionDetectMode, Variant::I4(0)},
        {dispid::MotionSensitivity, Variant::I4(5)},
        {dispid::SplitFileMode, Variant::I4(0)},
        {dispid::Mirrror, Variant::Bool(0)},
        {dispid::DateHeight, Variant::I4(20)},
        {dispid::DateWidth, Variant::I4(150)},
        {dispid::ReservedSpace, Variant::I4(100)},
        {dispid::MinReservedSpace, Variant::I4(100)},
        {dispid::SplitFileSpace, Variant::I4(30)},
        {dispid::PreviewhWnd, Variant::I4(0)},
        {dispid::PreviewDC, Variant::I4(window::GetDC(0))},
        {dispid::PreviewTop, Variant::I4(0)},
        {dispid::PreviewLeft, Variant::I4(0)},
        {dispid::UserName, Variant::BStr("admin")},
        {dispid::Password, Variant::BStr("kelpo")},
        {dispid::hwnd, Variant::I4(server->WindowHandle())},
        {dispid::OtherDC, Variant::Bool(0)},
        {dispid::NormalFilePath, Variant::BStr("c:\\")},
        {dispid::MotionFilePath, Variant::BStr("c:\\")},
        {dispid::SplitFileTime, Variant::I4(20)},
        {dispid::MotionBlockCount, Variant::I4(0)},
        {dispid::EMailFileName, Variant::BStr("c:\\1.jpg")},
        {dispid::HaveRecycleFunction, Variant::Bool(0)},
        {dispid::VERSION, Variant::BStr("1.00.05")},
        {dispid::Protocol, Variant::I4(1)},
        {dispid::EnableProxy, Variant::Bool(0)},
        {dispid::ProxyPort, Variant::I4(8080)},
        {dispid::ProxyServerAddress, Variant::BStr("192.168.0.20")},
        {dispid::MailIntervalTime, Variant::I4(0)},
        {dispid::BKText, Variant::BStr("")},
        {dispid::BypassProxyServer, Variant::Bool(1)},
        {dispid::LocalCamera, Variant::Bool(1)},
        {dispid::BackColor, Variant::I4(0)},
        {dispid::DrawImage, Variant::Bool(1)},
        {dispid::SendMailID, Variant::BStr("")},
        {dispid::SendMailPWD, Variant::BStr("")},
        {dispid::SocketState, Variant::I4(0)},
        {dispid::FrameCount, Variant::I4(0)},
        {dispid::ImageInterval, Variant::I4(0)},
        {dispid::EnableServer, Variant::Bool(0)},
        {dispid::ConnectCameraNoForServer, Variant::I4(1)},
        {dispid::ImageWidth, Variant::I4(0)},
        {dispid::ImageHeight, Variant::I4(0)},
        {dispid::PTCoordinatesX, Variant::I4(0)},
        {dispid::PTCoordinatesY, Variant::I4(0)},
        {dispid::SetUlvondStatus, Variant::I4(0)},
        {dispid::PT_Support, Variant::I4(0)},
        {dispid::Wireless_Support, Variant::I4(0)},
        {dispid::UlvondSPort, Variant::I4(0)},
        {dispid::UlvondCPort, Variant::I4(0)},
        {dispid::UlvondHName, Variant::BStr("")},
        {dispid::UlvondIPort, Variant::I4(0)},
        {dispid::PreviewTargetTop, Variant::I4(0)},
        {dispid::PreviewTargetLeft, Variant::I4(0)},
        {dispid::LockRecord, Variant::Bool(0)},
        {dispid::DuringInitRec, Variant::Bool(0)},
        {dispid::CGIAPNAME, Variant::BStr("/goform/serial")},
        {dispid::CGIALLValue, Variant::BStr("")},
        {dispid::DeviceSerialNo, Variant::BStr("")},
        {dispid::longErrCode, Variant::I4(0)},
        {dispid::RemoteWebPort, Variant::I4(80)},
        {dispid::DisplayDelay, Variant::I4(65)},
        {dispid::WiFiAPNum, Variant::I4(-1)},
        {dispid::UpdataP, Variant::R8(0.0)},
        {dispid::UlvondFWVERSION, Variant::BStr("")},
        {dispid::ConnTimeOut, Variant::I4(3)},
        {dispid::UlvondMODEL, Variant::BStr("")},
    };
    // The hwnd row compares the control's handle with itself and would pass with 0 on both sides,
    // so a missing window has to be ruled out here.
    EXPECT_NE(server->WindowHandle(), 0);
    for (const Case& c : cases) {
        const Variant value = Get(c.id);
        // The type is compared on its own because a host depends on it as much as on the number.
        // The name lookup is dereferenced unchecked, so a row's DISPID must be in the interface
        // table.
        EXPECT_EQ(value.type(), c.value.type()) << IImageInterface().find(c.id)->name;
        EXPECT_EQ(value, c.value) << IImageInterface().find(c.id)->name;
    }
}

TEST_F(ImageServerTest, StartValuesOfTheFieldsWithoutAProperty) {
    // A host cannot read these values, so the test looks at the records behind the control.
    // FoundIndex is among them because it can be put but not got.
    const ControlRecords& s = server->records();
    struct IntCase {
        const char* name;
        // Held by reference, so that load() in the loop below reads the control's own field.
        const Int& field;
        int32_t value;
    };
    // Starts other than 0 are easily lost in a change: FoundIndex begins at -2, ReconnectDelay at
    // 4000, and several flags at 1. MailBusy and MailIdle are separate fields that begin at 0 and
    // 1, so both need setting up.
    const std::vector<IntCase> ints = {
        {"SkipAuthQuery", s.connection->SkipAuthQuery, 1},
        {"RecordOpening", s.recording->RecordOpening, 0},
        {"RecordTextMode", s.recording->RecordTextMode, 0},
        {"RecordTextTransparent", s.recording->RecordTextTransparent, 0},
        {"ImageConfigBusy", s.config->ImageConfigBusy, 0},
        {"MotionReferenceValid", s.motion->MotionReferenceValid, 0},
        {"MailBusy", s.mail->MailBusy, 0},
        {"EndRun", s.session->EndRun, 0},
        {"MailIdle", s.mail->MailIdle, 1},
        {"SearchStop", s.devices->search.searchStop, 0},
        {"ThreadHandle", s.session->ThreadHandle, 0},
        {"LastMailTime", s.mail->LastMailTime, 0},
        {"RecordAnnounce", s.recording->RecordAnnounce, 1},
        {"RecordFileOpen", s.recording->RecordFileOpen, 0},
        {"RecordRequest", s.recording->RecordRequest, 0},
        {"FailedPasses", s.session->FailedPasses, 0},
        {"CaptionShow", s.appearance->CaptionShow, 0},
        {"CaptionTransparent", s.appearance->CaptionTransparent, 0},
        {"FirstImagePending", s.session->FirstImagePending, 1},
        {"SyncSearch", s.devices->search.syncSearch, 1},
        {"PTBusy", s.panTilt->PTBusy, 0},
        {"SharedFrameSequence", s.picture->SharedFrameSequence, 0},
        {"FoundIndex", s.devices->FoundIndex, -2},
        {"EndAudio", s.audio->EndAudio, 0},
        {"VideoOn", s.audio->VideoOn, 1},
        {"AudioOn", s.audio->AudioOn, 1},
        {"ReconnectDelay", s.connection->ReconnectDelay, 4000},
        {"AudioRunning", s.audio->AudioRunning, 0},
    };
    for (const IntCase& c : ints) {
        EXPECT_EQ(c.field.load(), c.value) << c.name;
    }
    EXPECT_FALSE(s.snapshot->Desk.pending()) << "no snapshot or capture waits";
    struct TextCase {
        const char* name;
        // Unlike the numbers above, value is a copy of the text taken while the table is built.
        std::string value, expected;
    };
    const std::vector<TextCase> texts = {
        {"MailHost", s.mail->MailHost.get(), ""},
        {"MailTo", s.mail->MailTo.get(), ""},
        {"MailFrom", s.mail->MailFrom.get(), ""},
        {"MailSubject", s.mail->MailSubject.get(), ""},
        {"MailCc", s.mail->MailCc.get(), ""},
        {"MailBcc", s.mail->MailBcc.get(), ""},
        {"RecordText", s.recording->RecordText.get(), ""},
        {"CaptionText", s.appearance->CaptionText.get(), ""},
        {"DateText", s.config->DateText.get(), ""},
        {"VideoPath", s.connection->VideoPath.get(), "/goform/video2"},
        {"AudioPath", s.audio->AudioPath.get(), "/goform/audio2"},
    };
    for (const TextCase& c : texts) {
        EXPECT_EQ(c.value, c.expected) << c.name;
    }
    EXPECT_EQ(s.devices->search.udpSequence.load(), 0);
    EXPECT_EQ(s.devices->search.localTags.lastWritten(), 0) << "LUUIDNum";
    EXPECT_EQ(s.devices->search.devices.Count(), 0u);
    // The picture record keeps the window handle as well, and it must agree with the control's
    // from the start.
    EXPECT_EQ(s.picture->Window.load(), server->WindowHandle());
}

TEST_F(ImageServerTest, TextPutsAreCutToTheirFieldSizeLessOne) {
    struct Case {
        DispId id;
        std::size_t fieldSize;
    };
    // fieldSize is one more than the bytes a field can hold: 259 for a size of 260, and 99 for the
    // 100 of BKText.
    const std::vector<Case> cases = {
        {dispid::RemoteHost, 260},
        {dispid::UserName, 260},
        {dispid::Password, 260},
        {dispid::NormalFilePath, 260},
        {dispid::MotionFilePath, 260},
        {dispid::EMailFileName, 260},
        {dispid::ProxyServerAddress, 260},
        {dispid::SendMailID, 260},
        {dispid::BKText, 100},
        {dispid::MACAddress, 260},
    };
    for (const Case& c : cases) {
        const std::string name(IImageInterface().find(c.id)->name);
        // The order of the three puts matters. A text of exactly the limit must survive whole. One
        // that is 41 bytes over, 300 for a field of 260, is cut to 259 with no sign of it in the
        // return code. The null comes last, to show that it replaces a stored text rather than
        // leaving it.
        const std::string fits(c.fieldSize - 1, 'k');
        ASSERT_EQ(Put(c.id, Variant::BStr(fits)), S_OK) << name;
        EXPECT_EQ(Get(c.id).text().str(), fits) << name;
        ASSERT_EQ(Put(c.id, Variant::BStr(std::string(c.fieldSize + 40, 'q'))), S_OK) << name;
        EXPECT_EQ(Get(c.id).text().str(), std::string(c.fieldSize - 1, 'q')) << name;
        // A missing text stores "".
        ASSERT_EQ(Put(c.id, Variant::BStr(dispatch::Text::Null())), S_OK) << name;
        EXPECT_EQ(Get(c.id), Variant::BStr("")) << name;
    }
    // The mail password is write-only: its get answers "" (mail_feature_test).
    ASSERT_EQ(Put(dispid::SendMailPWD, Variant::BStr(std::string(300, 'q'))), S_OK);
    EXPECT_EQ(server->records().mail->SendMailPWD.get(), std::string(259, 'q'));
    // A cut never leaves half a character: 98 letters and a two-byte one
    // need 100 bytes, so only the letters stay.
    ASSERT_EQ(Put(dispid::BKText, Variant::BStr(std::string(98, 'a') + "\xC3\xA9")), S_OK);
    EXPECT_EQ(Get(dispid::BKText).text().str(), std::string(98, 'a'));
}

TEST_F(ImageServerTest, StoredNumbersAndBooleansReadBackAsPut) {
    // These puts check no range: even a negative frame rate or timeout is stored and answered with
    // S_OK.
    const std::vector<DispId> longs = {
        dispid::TimeOut,           dispid::PreviewWidth,      dispid::PreviewHeight,
        dispid::FrameRate,         dispid::RotateAngle,       dispid::MotionDetectMode,
        dispid::MotionSensitivity, dispid::SplitFileMode,     dispid::DateHeight,
        dispid::DateWidth,         dispid::SplitFileSpace,    dispid::PreviewhWnd,
        dispid::PreviewDC,         dispid::PreviewTop,        dispid::PreviewLeft,
        dispid::SplitFileTime,     dispid::Protocol,          dispid::MailIntervalTime,
        dispid::BackColor,         dispid::ImageInterval,     dispid::ConnectCameraNoForServer,
        dispid::PreviewTargetTop,  dispid::PreviewTargetLeft, dispid::DisplayDelay,
        dispid::ConnTimeOut,
    };
    for (DispId id : longs) {
        // -70001 needs a sign and more than 16 bits. Held in a 16-bit field it would read back as
        // -4465, and a clamp at 0 would show as well.
        ASSERT_EQ(Put(id, Variant::I4(-70001)), S_OK) << id;
        EXPECT_EQ(Get(id), Variant::I4(-70001)) << id;
    }
    // The ports keep any port number as put (a value outside 1 to 65535 is
    // refused: port_range_test.cpp).
    for (DispId id : {dispid::RemotePort, dispid::ProxyPort, dispid::RemoteWebPort,
                      dispid::UlvondSPort, dispid::UlvondCPort, dispid::UlvondIPort}) {
        // Both ends of the accepted range are tried. 65535 would come back as -1 from a signed
        // 16-bit field.
        for (const int32_t port : {1, 65535}) {
            ASSERT_EQ(Put(id, Variant::I4(port)), S_OK) << id;
            EXPECT_EQ(Get(id), Variant::I4(port)) << id;
        }
    }
    // The status flags are the camera's: their puts change nothing. The
    // access-point selection with an empty list is the multicast information.
    for (DispId id : {dispid::PT_Support, dispid::Wireless_Support, dispid::WiFiAPNum}) {
        // The value is read first rather than assumed, as these members start differently: the two
        // support flags at 0 and WiFiAPNum at -1.
        const Variant before = Get(id);
        ASSERT_EQ(Put(id, Variant::I4(5)), S_OK) << id;
        EXPECT_EQ(Get(id), before) << id;
    }
    // The rectangle count keeps 0 to 15 and ignores any other value.
    for (const int32_t count : {0, 15, 7}) {
        // The loop ends on 7 because the next one expects that count to survive its ignored puts.
        ASSERT_EQ(Put(dispid::MotionBlockCount, Variant::I4(count)), S_OK);
        EXPECT_EQ(Get(dispid::MotionBlockCount), Variant::I4(count));
    }
    for (const int32_t ignored : {16, -1, -70001}) {
        // An ignored count still answers S_OK, so a host has to read the property back to notice.
        ASSERT_EQ(Put(dispid::MotionBlockCount, Variant::I4(ignored)), S_OK);
        EXPECT_EQ(Get(dispid::MotionBlockCount), Variant::I4(7));
    }
    const std::vector<DispId> booleans = {
        dispid::Mirrror,     dispid::OtherDC,   dispid::EnableProxy,  dispid::BypassProxyServer,
        dispid::LocalCamera, dispid::DrawImage, dispid::EnableServer, dispid::LockRecord};
    for (DispId id : booleans) {
        // -1 and 1 are both true, yet each must come back as it was put, so these fields cannot be
        // narrowed to a C++ bool. boolean() is checked besides the Variant comparison to pin the
        // raw number.
        for (dispatch::VariantBool value :
             {dispatch::VariantBool(-1), dispatch::VariantBool(1), dispatch::VariantBool(0)}) {
            ASSERT_EQ(Put(id, Variant::Bool(value)), S_OK) << id;
            EXPECT_EQ(Get(id), Variant::Bool(value)) << id;
            EXPECT_EQ(Get(id).boolean(), value) << id;
        }
        // A number given for a boolean arrives as the automation true, -1.
        ASSERT_EQ(Put(id, Variant::I4(1)), S_OK) << id;
        // This differs from Bool(1) above, which stays 1: the number is converted before it
        // reaches the field.
        EXPECT_EQ(Get(id).boolean(), dispatch::VARIANT_TRUE) << id;
    }
    ASSERT_EQ(Put(dispid::FoundIndex, Variant::I4(3)), S_OK);
    // FoundIndex has no get, so the stored value is read from the record.
    EXPECT_EQ(server->records().devices->FoundIndex.load(), 3);
}

TEST_F(ImageServerTest, MembersWithASpecialReadOrWrite) {
    // The reference is const, but the records it leads to can still be written. The test uses this
    // for states a host cannot put, such as Status.
    const ControlRecords& s = server->records();
    // FrameCount counts again from 0 after each read.
    s.picture->FrameCount = 7;
    // The read itself resets the counter, so two reads in a row give 7 and then 0. Two readers of
    // one control would take counts from each other.
    EXPECT_EQ(Get(dispid::FrameCount), Variant::I4(7));
    EXPECT_EQ(Get(dispid::FrameCount), Variant::I4(0));
    // SocketState is 0 whatever the sockets do.
    s.session->Status = kStatusRunning;
    EXPECT_EQ(Get(dispid::SocketState), Variant::I4(0));
    // ReservedSpace and MinReservedSpace are one value.
    ASSERT_EQ(Put(dispid::MinReservedSpace, Variant::I4(700)), S_OK);
    // Both directions are tried, because two fields with a copy in one direction would pass a
    // single check.
    EXPECT_EQ(Get(dispid::ReservedSpace), Variant::I4(700));
    ASSERT_EQ(Put(dispid::ReservedSpace, Variant::I4(900)), S_OK);
    EXPECT_EQ(Get(dispid::MinReservedSpace), Variant::I4(900));
    // SetUlvondStatus writes Status; its get gives nothing.
    ASSERT_EQ(Put(dispid::SetUlvondStatus, Variant::I4(4)), S_OK);
    // Status has no put of its own, so a host changes it through SetUlvondStatus.
    EXPECT_EQ(Get(dispid::Status), Variant::I4(4));
    EXPECT_EQ(Get(dispid::SetUlvondStatus), Variant::I4(0));
    // Puts that do nothing.
    *s.connection->longErrCode = 12;
    ASSERT_EQ(Put(dispid::longErrCode, Variant::I4(0)), S_OK);
    // The put answers S_OK although it stores nothing, and the 12 set through the record has to
    // survive it.
    EXPECT_EQ(Get(dispid::longErrCode), Variant::I4(12));
    ASSERT_EQ(Put(dispid::UlvondHName, Variant::BStr("other")), S_OK);
    EXPECT_EQ(Get(dispid::UlvondHName), Variant::BStr(""));
    // Read-only values.
    s.recording->RecordOpening = 1;
    // DuringInitRec is a view of RecordOpening and passes its 1 on as it is, without turning it
    // into -1.
    EXPECT_EQ(Get(dispid::DuringInitRec), Variant::Bool(1));
    // Stored-only methods.
    ASSERT_EQ(dispatch::InvokeMethod(
                  *server, dispid::SetCaption,
                  {Variant::I4(1), Variant::BStr(std::string(120, 'c')), Variant::I4(-1)}),
              S_OK);
    // Of the 120 letters 99 are kept, and the last argument stays -1 instead of becoming 1.
    EXPECT_EQ(s.appearance->CaptionShow.load(), 1);
    EXPECT_EQ(s.appearance->CaptionText.get(), std::string(99, 'c'));
    EXPECT_EQ(s.appearance->CaptionTransparent.load(), -1);
    ASSERT_EQ(dispatch::InvokeMethod(*server, dispid::SetRecordText,
                                     {Variant::I4(3), Variant::BStr("gate"), Variant::I4(1)}),
              S_OK);
    EXPECT_EQ(s.recording->RecordTextMode.load(), 3);
    EXPECT_EQ(s.recording->RecordText.get(), "gate");
    EXPECT_EQ(s.recording->RecordTextTransparent.load(), 1);
}

TEST_F(ImageServerTest, AddressPutsAndTheirReturnCodes) {
    const ControlRecords& s = server->records();
    struct Case {
        DispId id;
        const char* text;
        HRESULT result;
    };
    // The rows depend on their order, because they all go to one control and the checks after the
    // loop look at what is left. S_FALSE marks a part above 255, as in 10.1.2.256. A host name or
    // a short form such as 127.1 does not have four numeric parts and is accepted as text.
    const std::vector<Case> cases = {
        {dispid::RemoteHost, "10.1.2.3", S_OK},
        {dispid::RemoteHost, "10.1.2.256", S_FALSE},
        {dispid::RemoteHost, "300.1.2.3", S_FALSE},
        {dispid::RemoteHost, "camera.example", S_OK},
        {dispid::RemoteHost, "127.1", S_OK},
        {dispid::MACAddress, "0.18.52.86.120.154", S_OK},
        {dispid::MACAddress, "0.18.52.86.120.256", S_FALSE},
        {dispid::MACAddress, "1.2.3", S_OK},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Put(c.id, Variant::BStr(c.text)), c.result) << c.text;
        EXPECT_EQ(Get(c.id), Variant::BStr(c.text)) << c.text;
    }
    // The parts kept: the last accepted four-part address and MAC.
    EXPECT_EQ(s.connection->CameraAddress.get(), (std::array<uint8_t, 4>{10, 1, 2, 3}));
    // A short MAC is accepted and filled up with zeros: 1.2.3 becomes 1, 2, 3, 0, 0, 0, and
    // nothing remains of the six parts put before it.
    EXPECT_EQ(s.connection->CameraMac.get(), (std::array<uint8_t, 6>{1, 2, 3, 0, 0, 0}));
    ASSERT_EQ(Put(dispid::MACAddress, Variant::BStr("0.18.52.86.120.154")), S_OK);
    EXPECT_EQ(s.connection->CameraMac.get(), (std::array<uint8_t, 6>{0, 18, 52, 86, 120, 154}));

    for (const char* address : {"192.168.0.256", "user@host@10.300.0.1"}) {
        // The result starts as true, so a 0 afterwards must have been written by the call, even
        // though it answers S_FALSE. Both addresses have a part above 255, the second one behind a
        // user@host@ prefix.
        Variant result = Variant::Bool(-1);
        EXPECT_EQ(
            dispatch::InvokeMethod(*server, dispid::IsLocalIP, {Variant::BStr(address)}, &result),
            S_FALSE)
            << address;
        EXPECT_EQ(result, Variant::Bool(0)) << address;
    }
}

TEST_F(ImageServerTest, UnknownMembersAndNamesInAnyLetterCase) {
    Variant value;
    EXPECT_EQ(dispatch::GetProperty(*server, 0x11, value), dispatch::DISP_E_MEMBERNOTFOUND);
    // Status exists but cannot be put, and FoundIndex exists but cannot be got. Both give the same
    // code as 0x11, which belongs to no member, so a host cannot tell the cases apart by the code.
    EXPECT_EQ(Put(dispid::Status, Variant::I4(2)), dispatch::DISP_E_MEMBERNOTFOUND);
    EXPECT_EQ(dispatch::GetProperty(*server, dispid::FoundIndex, value),
              dispatch::DISP_E_MEMBERNOTFOUND);
    dispatch::DispId id = 0;
    ASSERT_EQ(server->GetIDsOfNames("bktext", id), S_OK);
    EXPECT_EQ(id, dispid::BKText);
}

TEST(ControlSettings, TheCameraAccountComesFromTheSettingsFile) {
    testkit::TempFolder folder;
    const auto file = folder.path() / "pictavox.ini";
    // Without a file the cameras' factory account holds.
    const ControlSettings defaults = ControlSettings::Load(file);
    EXPECT_EQ(defaults.defaultUserName, "admin");
    EXPECT_EQ(defaults.defaultPassword, "kelpo");

    // The stream is a temporary that closes at the end of this statement, so the text is in the
    // file before Load reads it.
    std::ofstream(file) << "[Camera]\nDefaultUserName=operator\nDefaultPassword=s3cret\n"
                           "[Workers]\nStopBoundMs=2500\nRunRestartWaitMs=-4\n";
    const ControlSettings loaded = ControlSettings::Load(file);
    EXPECT_EQ(loaded.defaultUserName, "operator");
    EXPECT_EQ(loaded.defaultPassword, "s3cret");
    EXPECT_EQ(loaded.workerStopBound, std::chrono::milliseconds(2500));
    // A bad entry spoils just itself: the other three values from the same file are taken, and
    // this one falls back to its default.
    EXPECT_EQ(loaded.runRestartWait, defaults.runRestartWait);  // not a valid bound

    // Loading changes no control by itself; the account takes effect when a control is built from
    // the loaded settings.
    ImageServer server(loaded);
    Variant user, password;
    ASSERT_EQ(dispatch::GetProperty(server, dispid::UserName, user), S_OK);
    ASSERT_EQ(dispatch::GetProperty(server, dispid::Password, password), S_OK);
    EXPECT_EQ(user, Variant::BStr("operator"));
    EXPECT_EQ(password, Variant::BStr("s3cret"));
}

TEST(ControlSettings, TheSettingsFileLiesInTheSettingsFolderWhereOnlyTheUserCanWrite) {
    // The folder is closed to other users first. Otherwise the permission check tested below could
    // turn the file down because of the folder, and the first Load would fail for the wrong
    // reason.
    testkit::TempFolder folder;
    ::chmod(folder.path().c_str(), 0700);
    testkit::EnvironmentGuard env;
    // This variable is cleared so that the path comes from XDG_CONFIG_HOME and not from the
    // environment the tests happen to run in.
    env.set("PV_PICTAVOX_SETTINGS", std::nullopt);
    env.set("XDG_CONFIG_HOME", folder.path().string());
    const auto file = folder.path() / "pelorix" / "pictavox.ini";
    // The path is worked out before the folder or the file exists, so a returned path is no
    // promise that there is something to read.
    EXPECT_EQ(ControlSettings::DefaultPath().path, file);
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << "[Camera]\nDefaultUserName=operator\n";
    // This read comes before the permissions are opened up, so the later return to admin can be
    // put down to that change alone.
    EXPECT_EQ(ControlSettings::Load().defaultUserName, "operator");
    // A file any user could have written is not read: the factory account holds.
    std::filesystem::permissions(file, std::filesystem::perms::all);
    EXPECT_EQ(ControlSettings::Load().defaultUserName, "admin");
    // No settings folder in a shared place: the defaults, and the reason.
    env.set("XDG_CONFIG_HOME", "/tmp");
    EXPECT_FALSE(ControlSettings::DefaultPath());
    // With no path to read from, Load still returns usable settings instead of failing, so a
    // control can be built either way.
    EXPECT_EQ(ControlSettings::Load().defaultUserName, "admin");
}

}  // namespace
}  // namespace pv::imagecontrol
