// The skin's "Snapshot" and "Lock", on the harness: the save dialog by the
// camera's family (answered by the fake Runtime), the control that takes the
// picture, the snapshot folder, a cancel; locking and unlocking with and
// without the operator login.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <fstream>
#include <string>
#include <vector>

#include "live_fixture.h"
#include "pv/viewer/core/view_modes.h"
#include "viewer/core/forms/frm_login_wnd.h"
#include "viewer/core/forms/frm_main.h"

namespace pv::viewer::test {
namespace {

constexpr dispatch::DispId kCaptureId = 0x46;

class SnapshotAndLockTest : public LiveFixture {
protected:
    std::filesystem::path SnapshotFolder() const { return data / "tmp"; }
    std::int16_t& UiState() { return App().Context().window.UiState; }
    // The calls that took a picture, on every control of the slot.
    std::vector<std::string> Captures(int slot) {
        std::vector<std::string> taken;
        for (const auto& calls : {CamCalls(slot), ZelCalls(slot), Im4Calls(slot)}) {
            for (const std::string& call : calls) {
                if (call.starts_with("Capture(") || call.starts_with("SnapshotFile=") ||
                    call.starts_with("TakeSnapshot(")) {
                    taken.push_back(call);
                }
            }
        }
        return taken;
    }
};

// The dialog offers the family's file type and name in the program's "tmp"
// folder and asks before overwriting; the chosen file goes to the control
// that shows the camera: the viewer control for family 3 (a bitmap), the
// family-5 control, the image control for every other family.
TEST_F(SnapshotAndLockTest, TheSaveDialogAndTheControlThatTakesThePicture) {
    struct Case {
        std::int32_t family;
        std::string filter;
        std::string fileName;
        std::vector<std::string> captures;  // %s: the chosen file
    };
    const Case cases[] = {
        {0, "JPEG Image (*.jpg)|*.jpg", "Temp.jpg", {"Capture(\"%s\",0)"}},
        {1, "JPEG Image (*.jpg)|*.jpg", "Temp.jpg", {"Capture(\"%s\",0)"}},
        {2, "JPEG Image (*.jpg)|*.jpg", "Temp.jpg", {"Capture(\"%s\",0)"}},
        {4, "JPEG Image (*.jpg)|*.jpg", "Temp.jpg", {"Capture(\"%s\",0)"}},
        {50, "JPEG Image (*.jpg)|*.jpg", "Temp.jpg", {"Capture(\"%s\",0)"}},
        {3, "Bitmap Image (*.bmp)|*.bmp", "Temp.bmp", {"Capture(\"%s\")"}},
        {5, "Jpeg Image (*.jpg)|*.jpg", "Temp.jpg", {"SnapshotFile=\"%s\"", "TakeSnapshot()"}},
    };
    StartQuiet(2, nullptr);
    State().CurrentCamera = 2;
    for (const Case& c : cases) {
        SCOPED_TRACE("family " + std::to_string(c.family));
        State().Cameras(2).Protocol = c.family;
        const std::string chosen = (SnapshotFolder() / ("shot" + c.fileName)).string();
        for (const bool cancel : {true, false}) {
            ClearAllCalls();
            Runtime().ClearRecords();
            Runtime().AnswerNextFileDialog(cancel ? std::nullopt
                                                  : std::optional<std::filesystem::path>(chosen));
            ClickSkin("Snapshot");
            ASSERT_EQ(Runtime().FileDialogs().size(), 1u);
            const ui::FakeRuntime::FileDialogShown& shown = Runtime().FileDialogs()[0];
            EXPECT_TRUE(shown.save);
            EXPECT_EQ(shown.options.title, "Save Image");
            EXPECT_EQ(shown.options.filter, c.filter);
            EXPECT_EQ(shown.options.filterIndex, 0);
            EXPECT_EQ(shown.options.fileName, c.fileName);
            EXPECT_EQ(shown.options.initialFolder, SnapshotFolder());
            EXPECT_TRUE(shown.options.askOverwrite);
            std::vector<std::string> expected;
            if (!cancel) {
                for (std::string call : c.captures) {
                    if (const auto at = call.find("%s"); at != std::string::npos) {
                        call.replace(at, 2, chosen);
                    }
                    expected.push_back(call);
                }
            }
            EXPECT_EQ(Captures(2), expected) << (cancel ? "cancelled" : "chosen");
            EXPECT_TRUE(Captures(1).empty());
            EXPECT_TRUE(Runtime().Boxes().empty());
        }
    }
}

// The "tmp" folder is made before the dialog opens when it is missing; an
// existing one is used as it is.
TEST_F(SnapshotAndLockTest, TheSnapshotFolderIsMadeWhenMissing) {
    StartQuiet(1, nullptr);
    ASSERT_FALSE(std::filesystem::exists(SnapshotFolder()));
    ClickSkin("Snapshot");
    EXPECT_TRUE(std::filesystem::is_directory(SnapshotFolder()));
    const std::filesystem::path kept = SnapshotFolder() / "kept.jpg";
    std::ofstream(kept) << "earlier";
    ClickSkin("Snapshot");
    EXPECT_EQ(Runtime().FileDialogs().size(), 2u);
    std::ifstream in(kept);
    std::string text;
    in >> text;
    EXPECT_EQ(text, "earlier");
}

// "Snapshot" works for an assigned camera in the live view only; a control
// that fails the capture ends it without a message.
TEST_F(SnapshotAndLockTest, SnapshotGuardsAndAFailingCapture) {
    StartQuiet(2, nullptr);
    struct Case {
        std::string name;
        int current;
        std::int16_t uiState;
        bool dialog;
    };
    const Case cases[] = {
        {"live", 1, kUiLive, true},      {"a free slot", 3, kUiLive, false},
        {"locked", 1, kUiLocked, false}, {"setting pages", 1, kUiSetting, false},
        {"scan", 1, kUiScan, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Runtime().ClearRecords();
        State().CurrentCamera = static_cast<std::int16_t>(c.current);
        UiState() = c.uiState;
        ClickSkin("Snapshot");
        EXPECT_EQ(Runtime().FileDialogs().size(), c.dialog ? 1u : 0u);
        UiState() = kUiLive;
    }
    State().CurrentCamera = 1;
    CamOf(1).SetFailure(kCaptureId, dispatch::E_FAIL);
    Runtime().ClearRecords();
    Runtime().AnswerNextFileDialog(SnapshotFolder() / "x.jpg");
    ClickSkin("Snapshot");
    EXPECT_EQ(CamOf(1).CallsTo(kCaptureId).size(), 1u);
    EXPECT_TRUE(Runtime().Boxes().empty());
}

// The operator's part in the login window: an account typed, then OK, or
// Cancel.
std::function<void(QDialog&)> LoginAs(std::string user, std::string password, bool cancel = false) {
    return [user = std::move(user), password = std::move(password), cancel](QDialog& dialog) {
        auto& login = dynamic_cast<frmLoginWnd&>(dialog);
        if (cancel) {
            QTest::mouseClick(login.cmdCancel, Qt::LeftButton);
            return;
        }
        login.txtUserName->setText(QString::fromStdString(user));
        login.txtPassword->setText(QString::fromStdString(password));
        QTest::mouseClick(login.cmdOK, Qt::LeftButton);
        if (login.isVisible()) {
            QTest::mouseClick(login.cmdCancel, Qt::LeftButton);
        }
    };
}

// "Lock" locks the live view at once; locked, it unlocks at once without
// the operator login, and with it only for the operator's account. In the
// setting pages and the scan it changes nothing.
TEST_F(SnapshotAndLockTest, LockAndUnlock) {
    struct Case {
        std::string name;
        bool loginOn;
        std::int16_t before;
        std::function<void(QDialog&)> login;  // null: no login window expected
        std::int16_t after;
    };
    const Case cases[] = {
        {"lock, login off", false, kUiLive, nullptr, kUiLocked},
        {"unlock, login off", false, kUiLocked, nullptr, kUiLive},
        {"lock, login on", true, kUiLive, nullptr, kUiLocked},
        {"unlock with the account", true, kUiLocked, LoginAs("guard", "s3cret"), kUiLive},
        {"unlock with a wrong password", true, kUiLocked, LoginAs("guard", "S3CRET"), kUiLocked},
        {"unlock cancelled", true, kUiLocked, LoginAs("", "", true), kUiLocked},
        {"in the setting pages", true, kUiSetting, nullptr, kUiSetting},
        {"in the scan", false, kUiScan, nullptr, kUiScan},
    };
    WriteLogin("guard", "s3cret", 1);
    Runtime().OnNextModal(LoginAs("guard", "s3cret"));
    StartQuiet(1, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        State().CheckPasswordAtStart = c.loginOn ? 1 : 0;
        UiState() = c.before;
        Runtime().ClearRecords();
        if (c.login) {
            Runtime().OnNextModal(c.login);
        }
        ClickSkin("Lock");
        EXPECT_EQ(UiState(), c.after);
        EXPECT_EQ(Runtime().ModalForms(),
                  c.login ? std::vector<std::string>{"frmLoginWnd"} : std::vector<std::string>{});
    }
    EXPECT_TRUE(Runtime().ScriptProblems().empty());
}

// While locked, no other element does anything.
TEST_F(SnapshotAndLockTest, LockedTheOtherElementsAreRefused) {
    StartQuiet(4, [](int, CameraRecord& rec) { rec.SupplyPT = true; });
    ClickSkin("Lock");
    ASSERT_EQ(UiState(), kUiLocked);
    for (const char* element : {"Snapshot", "PT-U", "Mode-2", "Down"}) {
        ClickSkin(element);
    }
    EXPECT_TRUE(Runtime().FileDialogs().empty());
    EXPECT_TRUE(CamOf(1).CallsTo(0x74).empty());
    EXPECT_EQ(State().ViewMode, kViewSingle);
    ClickSkin("Lock");
    EXPECT_EQ(UiState(), kUiLive);
}

}  // namespace
}  // namespace pv::viewer::test
