#include <gtest/gtest.h>

#include <QTreeWidget>

#include <fstream>

#include "live_fixture.h"
#include "viewer/core/forms/frm_main.h"

namespace pv::viewer::test {
namespace {

using dispatch::Variant;

class ImageEventsTest : public LiveFixture {
protected:
    void StartWith(const std::function<void(int, CameraRecord&)>& edit) { StartQuiet(3, edit); }
    void Fire(int slot, std::int32_t code) {
        CamOf(slot).Fire(kGetImageEvent, {Variant::I4(code)});
    }
    std::string Text(int message) { return App().Context().texts.EventTexts[message - 1]; }
};

// Every code of the image event: Connected afterwards (-1 unchanged from
// the start value), the rows it adds, the control calls of the slot.
struct CodeCase {
    std::int32_t code;
    int connected;              // 1 set, 0 cleared, -1 unchanged
    std::vector<int> messages;  // EventTexts entries of the rows
    std::vector<std::string> cam;
};

class EveryCode : public ImageEventsTest, public ::testing::WithParamInterface<CodeCase> {};

TEST_P(EveryCode, StatusRowAndFollowUp) {
    const CodeCase& c = GetParam();
    StartWith(nullptr);
    // No storage folder is ticked: the storage checks find no room.
    State().StorageList(1).Checked = false;
    for (const bool connectedBefore : {false, true}) {
        State().Cameras(2).Connected = connectedBefore;
        State().Cameras(2).IsRecording = true;
        State().Cameras(2).MotionLed = false;  // each round starts with its indicator dark
        App().Form().lvLogList(2).clear();
        CamOf(2).ClearCalls();
        Fire(2, c.code);
        const bool expected = c.connected == -1 ? connectedBefore : c.connected == 1;
        EXPECT_EQ(State().Cameras(2).Connected, expected) << c.code;
        std::vector<std::string> rows;
        for (const int message : c.messages) {
            ASSERT_FALSE(Text(message).empty());
            rows.push_back(Text(message));
        }
        EXPECT_EQ(Rows(2), rows) << c.code;
        if (!rows.empty()) {
            QTreeWidget& list = App().Form().lvLogList(2);
            EXPECT_EQ(list.topLevelItem(0)->text(1).toStdString(), "127.0.0.2");
        }
        EXPECT_EQ(CamCalls(2), c.cam) << c.code;
        EXPECT_TRUE(Rows(1).empty());
        EXPECT_TRUE(Runtime().Boxes().empty()) << c.code;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Codes, EveryCode,
    ::testing::Values(CodeCase{0, 0, {16}, {}}, CodeCase{2, 1, {14}, {}},
                      CodeCase{3, 0, {16}, {}},  // the connection is lost
                      // Recording and storage, without room: the recording
                      // ends (the stop's own row follows).
                      CodeCase{11, -1, {1, 13}, {"StopRecording()"}},
                      CodeCase{12, -1, {2, 13}, {"StopRecording()"}},
                      CodeCase{14, -1, {1, 13}, {"StopRecording()"}}, CodeCase{15, -1, {7}, {}},
                      CodeCase{17, -1, {3}, {}}, CodeCase{19, -1, {4}, {}},
                      CodeCase{20, -1, {5}, {}}, CodeCase{21, -1, {6}, {}},
                      CodeCase{22, -1, {8, 13}, {"StopRecording()", "Stop()"}},
                      CodeCase{28, -1, {10}, {}}, CodeCase{29, -1, {11}, {}},
                      CodeCase{41, -1, {3}, {}}, CodeCase{57, -1, {3}, {}},
                      CodeCase{1000, -1, {9}, {}},
                      CodeCase{6, -1, {17}, {}},  // motion: its row as the indicator lights
                      // Ignored codes and codes outside the table.
                      CodeCase{1, -1, {}, {}}, CodeCase{4, -1, {}, {}}, CodeCase{5, -1, {}, {}},
                      CodeCase{7, -1, {}, {}}, CodeCase{8, -1, {}, {}}, CodeCase{9, -1, {}, {}},
                      CodeCase{10, -1, {}, {}}, CodeCase{13, -1, {}, {}}, CodeCase{16, -1, {}, {}},
                      CodeCase{18, -1, {}, {}}, CodeCase{26, -1, {}, {}}, CodeCase{27, -1, {}, {}},
                      CodeCase{40, -1, {}, {}}, CodeCase{58, -1, {}, {}}, CodeCase{-1, -1, {}, {}}),
    [](const auto& info) {
        return "Code" + std::to_string(info.param.code < 0 ? 9999 : info.param.code);
    });

TEST_F(ImageEventsTest, LoginRefusedStopsTheCamera) {
    StartWith(nullptr);
    State().Cameras(2).Enable = true;
    State().Cameras(2).IsRecording = true;
    Fire(2, 22);
    EXPECT_FALSE(State().Cameras(2).Enable);
    EXPECT_FALSE(State().Cameras(2).IsRecording);
}

TEST_F(ImageEventsTest, StorageFailuresEndTheRecording) {
    StartWith(nullptr);
    State().StorageList(1).Checked = false;
    for (const std::int32_t code : {12, 14}) {
        State().Cameras(2).IsRecording = true;
        Fire(2, code);
        EXPECT_FALSE(State().Cameras(2).IsRecording) << code;
    }
    EXPECT_EQ(Rows(2), (std::vector<std::string>{Text(2), Text(13), Text(1), Text(13)}));
}

// With room the same control records on into the folder of the active
// storage entry, without a row: after a split once no image control is
// opening a file any more (a bounded wait), after a shortage at once.
TEST_F(ImageEventsTest, StorageWithRoomRecordsOn) {
    StartWith([](int, CameraRecord& rec) { rec.ServerName = "Gate"; });
    const std::string folder = State().StorageList(1).Path + "/CAM2_Gate";
    for (const std::int32_t code : {12, 14}) {
        State().Cameras(2).IsRecording = true;
        CamOf(2).ClearCalls();
        // Another control opens a file all along: the wait ends after 2 s.
        CamOf(1).SetResult(0x9c, Variant::Bool(dispatch::VARIANT_TRUE));
        const int64_t before = Runtime().TickCount();
        Fire(2, code);
        EXPECT_EQ(Runtime().TickCount() - before, code == 12 ? 2000 : 0);
        EXPECT_TRUE(State().Cameras(2).IsRecording);
        const std::vector<std::string> calls = CamCalls(2);
        ASSERT_GE(calls.size(), 2u);
        EXPECT_EQ(calls.front(), "NormalFilePath=\"" + folder + "\"");
        EXPECT_EQ(calls.back(), "StartRecording()");
    }
    EXPECT_TRUE(Rows(2).empty());
    EXPECT_TRUE(std::filesystem::is_directory(folder));
}

TEST_F(ImageEventsTest, NothingAfterTheExitCommand) {
    StartWith(nullptr);
    State().Cameras(2).Connected = true;
    App().Context().window.IgnoreCameraEvents = true;
    Fire(2, 0);
    EXPECT_TRUE(State().Cameras(2).Connected);
    EXPECT_TRUE(Rows(2).empty());
    App().Context().window.IgnoreCameraEvents = false;
}

TEST_F(ImageEventsTest, RowGoesToTheCamerasDisplayPosition) {
    StartWith(nullptr);
    State().CameraOrder(1) = 3;
    State().CameraOrder(3) = 1;
    Fire(3, 2);
    EXPECT_EQ(Rows(1), std::vector<std::string>{Text(14)});
    EXPECT_TRUE(Rows(3).empty());
}

TEST_F(ImageEventsTest, MailResultReleasesTheMailPictureOfMpeg4AndOutsideCameras) {
    StartWith([](int slot, CameraRecord& rec) {
        rec.Protocol = slot == 1 ? 3 : slot == 2 ? 5 : 1;
    });
    // Code 18 (the mail did not start) releases as well: the camera would
    // otherwise mail no motion picture again for the rest of the run.
    for (const std::int32_t code : {17, 18, 19, 41, 57}) {
        for (int slot = 1; slot <= 3; ++slot) {
            State().Cameras(slot).MailSending = true;
            ZelOf(slot).ClearCalls();
            Im4Of(slot).ClearCalls();
            Fire(slot, code);
        }
        EXPECT_FALSE(State().Cameras(1).MailSending) << code;
        EXPECT_EQ(ZelCalls(1), std::vector<std::string>{"LockEmailFile=False"}) << code;
        EXPECT_FALSE(State().Cameras(2).MailSending) << code;
        EXPECT_EQ(Im4Calls(2), std::vector<std::string>{"MailingMotionPicture=False"}) << code;
        // An image-control camera mails its own pictures: nothing to release.
        EXPECT_TRUE(State().Cameras(3).MailSending) << code;
        EXPECT_TRUE(ZelCalls(3).empty());
        EXPECT_TRUE(Im4Calls(3).empty());
    }
    EXPECT_EQ(Rows(1).size(), 4u);  // 18 adds no row
}

TEST_F(ImageEventsTest, MailSentDeletesTheMailPicture) {
    StartWith([](int, CameraRecord& rec) { rec.ServerName = "Gate/1"; });
    const std::filesystem::path picture = data.path() / "Gate1.jpg";
    std::ofstream(picture) << "jpeg";
    Fire(2, 19);
    EXPECT_FALSE(std::filesystem::exists(picture));
    Fire(2, 19);  // no file: no fault
    EXPECT_TRUE(Runtime().Boxes().empty());
}

TEST_F(ImageEventsTest, SnapshotForTheRegionEditorLogsNothingOnce) {
    StartWith(nullptr);
    App().Context().window.EditorPictureWanted(3) = true;
    Fire(3, 15);
    EXPECT_TRUE(Rows(3).empty());
    EXPECT_FALSE(App().Context().window.EditorPictureWanted(3));
    Fire(3, 15);
    EXPECT_EQ(Rows(3), std::vector<std::string>{Text(7)});
}

TEST_F(ImageEventsTest, FailingControlCallShowsTheEventBox) {
    StartWith([](int, CameraRecord& rec) { rec.Protocol = 3; });
    ZelOf(2).SetFailure(17, dispatch::E_FAIL);  // LockEmailFile
    Fire(2, 17);
    ASSERT_EQ(Runtime().Boxes().size(), 1u);
    EXPECT_EQ(Runtime().Boxes()[0].prompt, "ErrGetImageEvent");
}

}  // namespace
}  // namespace pv::viewer::test
