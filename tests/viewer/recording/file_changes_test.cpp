// The two MPEG-4 controls' recording file changes on the harness with fake
// controls: with room the control records on into the folder the storage
// check gave it, without a row; without room the recording ends with two
// rows (the viewer control keeps the record mode, the family-5 control's
// stop ends a manual one); the wait for the viewer control is bounded.
#include <gtest/gtest.h>

#include <QTreeWidget>

#include "live_fixture.h"
#include "viewer/core/forms/frm_main.h"

namespace pv::viewer::test {
namespace {

using dispatch::Variant;

constexpr dispatch::DispId kZelXStatus = 10;
constexpr dispatch::DispId kZelStopVideoRecord = 24;

class FileChangesTest : public LiveFixture {
protected:
    void SetUp() override {
        StartQuiet(2, [](int slot, CameraRecord& rec) {
            rec.Enable = true;
            rec.Protocol = slot == 1 ? 3 : 5;
            rec.ServerName = "Door";
            rec.RecordMode = 1;
        });
        for (int slot = 1; slot <= 2; ++slot) {
            State().Cameras(slot).RecordMode = 1;
            State().Cameras(slot).IsRecording = true;
        }
    }
    std::string Event(int n) { return App().Context().texts.EventTexts[n - 1]; }
    std::string Folder(int slot) {
        return "\"" + State().StorageList(1).Path + "/CAM" + std::to_string(slot) + "_Door\"";
    }
};

TEST_F(FileChangesTest, ViewerControlRecordsOnIntoTheCheckedFolder) {
    // The control has closed its file: xStatus reads 1 from the first read.
    ZelOf(1).SetResult(kZelXStatus, Variant::I4(1));
    const int64_t before = Runtime().TickCount();
    ZelOf(1).Fire(kAviFileChange);
    EXPECT_EQ(ZelCalls(1),
              (std::vector<std::string>{"StopVideoRecord()", "SetFilePath(" + Folder(1) + ")",
                                        "xStatus?", "StartVideoRecord()"}));
    EXPECT_EQ(Runtime().TickCount() - before, 100);
    EXPECT_TRUE(State().Cameras(1).IsRecording);
    EXPECT_TRUE(Rows(1).empty());
    EXPECT_TRUE(Runtime().Boxes().empty());
}

TEST_F(FileChangesTest, ViewerControlThatStaysStartedIsWaitedForThreeSeconds) {
    ZelOf(1).SetResult(kZelXStatus, Variant::I4(2));
    const int64_t before = Runtime().TickCount();
    ZelOf(1).Fire(kAviFileChange);
    EXPECT_EQ(Runtime().TickCount() - before, 3000);
    const std::vector<std::string> calls = ZelCalls(1);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "xStatus?"), 30);
    EXPECT_EQ(calls.back(), "StartVideoRecord()");
}

TEST_F(FileChangesTest, WithoutRoomTheRecordingEndsAndTheModeStays) {
    State().StorageList(1).Checked = false;
    ZelOf(1).Fire(kAviFileChange);
    EXPECT_EQ(ZelCalls(1), std::vector<std::string>{"StopVideoRecord()"});
    EXPECT_FALSE(State().Cameras(1).IsRecording);
    EXPECT_EQ(State().Cameras(1).RecordMode, 1);
    EXPECT_EQ(Rows(1), (std::vector<std::string>{Event(2), Event(13)}));

    // The family-5 control: its stop ends the manual mode.
    Im4Of(2).Fire(kIm4RecordingSplit, {Variant::I4(0), Variant::I4(0)});
    EXPECT_EQ(Im4Calls(2), std::vector<std::string>{"StopRecording()"});
    EXPECT_FALSE(State().Cameras(2).IsRecording);
    EXPECT_EQ(State().Cameras(2).RecordMode, 0);
    EXPECT_EQ(Rows(2), (std::vector<std::string>{Event(2), Event(13)}));
    EXPECT_TRUE(Runtime().Boxes().empty());
}

TEST_F(FileChangesTest, FamilyFiveControlRecordsOnWithoutARow) {
    const int64_t before = Runtime().TickCount();
    Im4Of(2).Fire(kIm4RecordingSplit, {Variant::I4(0), Variant::I4(0)});
    EXPECT_EQ(Im4Calls(2),
              (std::vector<std::string>{"RecordFolder=" + Folder(2), "StartRecording()"}));
    EXPECT_EQ(Runtime().TickCount() - before, 20);
    EXPECT_TRUE(State().Cameras(2).IsRecording);
    EXPECT_TRUE(Rows(2).empty());
}

TEST_F(FileChangesTest, FailingViewerControlShowsTheHandlersBox) {
    ZelOf(1).SetFailure(kZelStopVideoRecord, dispatch::E_FAIL);
    ZelOf(1).Fire(kAviFileChange);
    ASSERT_EQ(Runtime().Boxes().size(), 1u);
    EXPECT_EQ(Runtime().Boxes()[0].prompt, "ErrAviFileChange");
    // After the exit command no camera event is handled.
    App().Context().window.IgnoreCameraEvents = true;
    ZelOf(1).ClearCalls();
    ZelOf(1).Fire(kAviFileChange);
    EXPECT_TRUE(ZelCalls(1).empty());
    App().Context().window.IgnoreCameraEvents = false;
}

}  // namespace
}  // namespace pv::viewer::test
