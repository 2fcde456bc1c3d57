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
    // The event texts of the rows of display position `position`.
    std::vector<std::string> Rows(int position) {
        std::vector<std::string> rows;
        QTreeWidget& list = App().Form().lvLogList(position);
        for (int i = 0; i < list.topLevelItemCount(); ++i) {
            rows.push_back(list.topLevelItem(i)->text(2).toStdString());
        }
        return rows;
    }
    std::string Text(int message) { return App().Context().texts.EventTexts[message - 1]; }
};

// Every code of the image event: Connected afterwards (-1 unchanged from
// the start value), the row it adds, the control calls of the slot.
struct CodeCase {
    std::int32_t code;
    int connected;  // 1 set, 0 cleared, -1 unchanged
    int message;    // EventTexts entry of the row; 0 none
    std::vector<std::string> cam;
};

class EveryCode : public ImageEventsTest, public ::testing::WithParamInterface<CodeCase> {};

TEST_P(EveryCode, StatusRowAndFollowUp) {
    const CodeCase& c = GetParam();
    StartWith(nullptr);
    for (const bool connectedBefore : {false, true}) {
        State().Cameras(2).Connected = connectedBefore;
        State().Cameras(2).IsRecording = true;
        App().Form().lvLogList(2).clear();
        CamOf(2).ClearCalls();
        Fire(2, c.code);
        const bool expected = c.connected == -1 ? connectedBefore : c.connected == 1;
        EXPECT_EQ(State().Cameras(2).Connected, expected) << c.code;
        if (c.message == 0) {
            EXPECT_TRUE(Rows(2).empty()) << c.code;
        } else {
            ASSERT_FALSE(Text(c.message).empty());
            EXPECT_EQ(Rows(2), std::vector<std::string>{Text(c.message)}) << c.code;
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
    ::testing::Values(CodeCase{0, 0, 16, {}}, CodeCase{2, 1, 14, {}},
                      // Recording and storage: the storage checks find no room
                      // while recording is not built.
                      CodeCase{11, -1, 1, {}}, CodeCase{12, -1, 2, {}}, CodeCase{14, -1, 1, {}},
                      CodeCase{15, -1, 7, {}}, CodeCase{17, -1, 3, {}}, CodeCase{19, -1, 4, {}},
                      CodeCase{20, -1, 5, {}}, CodeCase{21, -1, 6, {}},
                      CodeCase{22, -1, 8, {"Stop()"}}, CodeCase{28, -1, 10, {}},
                      CodeCase{29, -1, 11, {}}, CodeCase{41, -1, 3, {}}, CodeCase{57, -1, 3, {}},
                      CodeCase{1000, -1, 9, {}},
                      // Ignored codes and codes outside the table.
                      CodeCase{1, -1, 0, {}}, CodeCase{4, -1, 0, {}}, CodeCase{5, -1, 0, {}},
                      CodeCase{6, -1, 0, {}}, CodeCase{7, -1, 0, {}}, CodeCase{8, -1, 0, {}},
                      CodeCase{9, -1, 0, {}}, CodeCase{10, -1, 0, {}}, CodeCase{13, -1, 0, {}},
                      CodeCase{16, -1, 0, {}}, CodeCase{18, -1, 0, {}}, CodeCase{26, -1, 0, {}},
                      CodeCase{27, -1, 0, {}}, CodeCase{40, -1, 0, {}}, CodeCase{58, -1, 0, {}},
                      CodeCase{-1, -1, 0, {}}),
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
    for (const std::int32_t code : {12, 14}) {
        State().Cameras(2).IsRecording = true;
        Fire(2, code);
        EXPECT_FALSE(State().Cameras(2).IsRecording) << code;
    }
    EXPECT_EQ(Rows(2), (std::vector<std::string>{Text(2), Text(1)}));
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
