// The start of Pelorix Pro on the headless harness: the screen check around
// 1024 x 768, the operator login, the version file and the one instance.
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "environment_guard.h"
#include "imagecontrol/control/iimage_members.h"
#include "pv/viewer/core/app_files.h"
#include "viewer/core/forms/frm_login_wnd.h"
#include "viewer_fixture.h"

namespace pv::viewer::test {
namespace {

using ui::DisplayMode;

// Runs the whole start of the viewer against a fake runtime and a fake display, and checks how it
// ends and what it showed or wrote. A test prepares everything first: files, screen size, the
// answer to a message box and the operator's part in a login window. This order matters because
// Start asks its questions and shows its login before it returns. Afterwards the recorded boxes
// and modal forms, the state and the file times tell which way the start went. The login, version
// file and single instance groups are aliases of one fixture.
constexpr const char* kScreenQuestion =
    "The screen is smaller than 1024 x 768. Switch the display to 1024 x 768 now?";
// Shown both when no listed mode fits and when the trial of a fitting mode fails.
constexpr const char* kNoMode =
    "The display cannot be switched to 1024 x 768. Pelorix Pro needs a screen of at least 1024 "
    "x 768.";
// Shown when the trial went well but the real switch did not.
constexpr const char* kChangeFailed = "Switching the display to 1024 x 768 failed.";

// One screen with the display's modes and behaviour, and the outcome, boxes and switches expected
// from it.
struct ScreenCase {
    const char* name;
    ui::ScreenSize screen;
    std::optional<ui::MsgBoxResult> answer;  // to the question, when it is asked
    std::vector<DisplayMode> modes;
    bool testSucceeds;
    bool changeSucceeds;
    StartOutcome outcome;
    std::vector<std::string> boxes;
    // Positions in `modes` for which a switch was attempted. A failed switch is listed too, a
    // failed trial is not.
    std::vector<std::size_t> changed;
};

class ScreenCheck : public ViewerFixture, public ::testing::WithParamInterface<ScreenCase> {};

TEST_P(ScreenCheck, AsksRefusesOrSwitchesAsTheScreenAndTheModesAllow) {
    const ScreenCase& c = GetParam();
    Runtime().SetScreen(c.screen);
    // An answer is queued only for the cases that expect the question; a screen that is large
    // enough shows no box.
    if (c.answer) {
        Runtime().AnswerNextBox(*c.answer);
    }
    Program().display.modes = c.modes;
    Program().display.testSucceeds = c.testSucceeds;
    Program().display.changeSucceeds = c.changeSucceeds;

    EXPECT_EQ(Start(), c.outcome);

    std::vector<std::string> shown;
    for (const auto& box : Runtime().Boxes()) {
        shown.push_back(box.prompt);
        EXPECT_EQ(box.title, "Pelorix Pro");
    }
    // Compares the order as well as the texts: the question comes before any refusal.
    EXPECT_EQ(shown, c.boxes);
    EXPECT_EQ(Program().display.changed, c.changed);
    EXPECT_EQ(App().Form().isVisible(), c.outcome == StartOutcome::Running);
    // An ended start writes no settings.
    if (c.outcome != StartOutcome::Running) {
        EXPECT_FALSE(std::filesystem::exists(data / "main.ini"));
    }
}

const DisplayMode k800{800, 600, 32};
// Has the right size but 16 as its third figure, so the search must pass over it.
const DisplayMode k1024x16{1024, 768, 16};
const DisplayMode k1024{1024, 768, 32};

// 1024 x 768 is the smallest size accepted without a question; one line or one column less is
// enough to ask. In OneColumnShortNoMode the first mode fails on its size and the second on its
// third figure, so nothing is switched. ChangeFails expects {1} because the fitting mode is second
// in its list.
INSTANTIATE_TEST_SUITE_P(
    Sizes, ScreenCheck,
    ::testing::Values(
        ScreenCase{"Exact", {1024, 768}, {}, {}, true, true, StartOutcome::Running, {}, {}},
        ScreenCase{"Larger", {1920, 1080}, {}, {}, true, true, StartOutcome::Running, {}, {}},
        ScreenCase{"OneLineShortRefused",
                   {1024, 767},
                   ui::vbNo,
                   {k1024},
                   true,
                   true,
                   StartOutcome::Ended,
                   {kScreenQuestion},
                   {}},
        ScreenCase{"OneColumnShortNoMode",
                   {1023, 768},
                   ui::vbYes,
                   {k800, k1024x16},
                   true,
                   true,
                   StartOutcome::Ended,
                   {kScreenQuestion, kNoMode},
                   {}},
        ScreenCase{"TestChangeFails",
                   {800, 600},
                   ui::vbYes,
                   {k800, k1024},
                   false,
                   true,
                   StartOutcome::Ended,
                   {kScreenQuestion, kNoMode},
                   {}},
        ScreenCase{"ChangeFails",
                   {800, 600},
                   ui::vbYes,
                   {k800, k1024},
                   true,
                   false,
                   StartOutcome::Ended,
                   {kScreenQuestion, kChangeFailed},
                   {1}},
        // The first 1024 x 768 x 32 mode is taken; later ones are not looked at.
        ScreenCase{"ModeSetFirstOfSeveral",
                   {800, 600},
                   ui::vbYes,
                   {k800, k1024x16, k1024, k1024},
                   true,
                   true,
                   StartOutcome::Running,
                   {kScreenQuestion},
                   {2}}),
    [](const auto& info) { return std::string(info.param.name); });

// The operator's part in the login window: type and press OK (or Cancel).
std::function<void(QDialog&)> Typing(std::vector<std::pair<std::string, std::string>> tries,
                                     bool cancelAtEnd = false) {
    // The tries are moved into the function because it runs later, inside Start, when the caller's
    // list may be gone.
    return [tries = std::move(tries), cancelAtEnd](QDialog& dialog) {
        // A cast to a reference throws if the modal window is some other dialog, so a wrong window
        // cannot pass unnoticed.
        auto& login = dynamic_cast<frmLoginWnd&>(dialog);
        for (const auto& [user, password] : tries) {
            login.txtUserName->setText(QString::fromStdString(user));
            login.txtPassword->setText(QString::fromStdString(password));
            QTest::mouseClick(login.cmdOK, Qt::LeftButton);
            // A hidden window means the account was accepted, and the remaining tries are not
            // typed. After a refusal the window is still visible and the loop goes on.
            if (!login.isVisible()) {
                return;
            }
        }
        // Reached only when no try was accepted. Without cancelAtEnd the window is left open.
        if (cancelAtEnd) {
            QTest::mouseClick(login.cmdCancel, Qt::LeftButton);
        }
    };
}

// Keeps the order in which the boxes were shown, so a test can match each message to its try.
std::vector<std::string> Prompts(const ui::FakeRuntime& runtime) {
    std::vector<std::string> prompts;
    for (const auto& box : runtime.Boxes()) {
        prompts.push_back(box.prompt);
    }
    return prompts;
}

using Login = ViewerFixture;

TEST_F(Login, OffWhenTheFileIsMissingOrItsFlagIsZero) {
    EXPECT_EQ(Start(), StartOutcome::Running);
    EXPECT_TRUE(Runtime().ModalForms().empty());
    // The start settles the flag at 0, although loading a missing file by itself leaves it at -1.
    EXPECT_EQ(State().CheckPasswordAtStart, 0);
    EXPECT_EQ(State().OperatorUser, "");
}

TEST_F(Login, FlagZeroKeepsTheAccountAndAsksNothing) {
    WriteLogin("guard", "s3cret", 0);
    EXPECT_EQ(Start(), StartOutcome::Running);
    EXPECT_TRUE(Runtime().ModalForms().empty());
    // The account is loaded even though nobody is asked for it.
    EXPECT_EQ(State().OperatorUser, "guard");
}

TEST_F(Login, OnAcceptsTheAccountWithBlanksAroundAndShowsTheMainWindow) {
    WriteLogin("guard", "s3cret", 1);
    // Set before Start, which shows the login window and waits for it. VerifyPassword refuses a
    // trailing blank, so this passes only if the input is trimmed first.
    Runtime().OnNextModal(Typing({{"  guard ", " s3cret  "}}));
    EXPECT_EQ(Start(), StartOutcome::Running);
    EXPECT_EQ(Runtime().ModalForms(), std::vector<std::string>{"frmLoginWnd"});
    EXPECT_TRUE(Runtime().Boxes().empty());
    EXPECT_TRUE(App().Form().isVisible());
    // The main window loaded before the login window was shown.
    EXPECT_TRUE(App().Context().window.Loaded);
}

TEST_F(Login, WrongUserAndWrongPasswordShowTheirMessagesAndKeepAsking) {
    WriteLogin("guard", "s3cret", 1);
    Runtime().OnNextModal(Typing({{"Guard", "s3cret"},  // letter case differs: wrong user
                                  {"intruder", "x"},    // wrong user, wrong password
                                  {"guard", "S3CRET"},  // right user, wrong password
                                  {"guard", "s3cret"}}));
    EXPECT_EQ(Start(), StartOutcome::Running);
    // Three refusals give three messages. The second try has both parts wrong but reports only the
    // user name; the password message needs a right user. The fourth try is accepted and adds
    // none.
    EXPECT_EQ(Prompts(Runtime()),
              (std::vector<std::string>{"The user name is wrong.", "The user name is wrong.",
                                        "The password is wrong."}));
    for (const auto& box : Runtime().Boxes()) {
        EXPECT_EQ(box.style, ui::vbOKOnly + ui::vbExclamation);
    }
}

TEST_F(Login, CancelEndsTheStartWithoutTheMainWindowOrAnySavedFile) {
    WriteLogin("guard", "s3cret", 1);
    // Taken after the login file is written, so only what the start itself does to the folder can
    // make a difference.
    const auto before = FileTimes(data.path());
    Runtime().OnNextModal(Typing({{"guard", "wrong"}}, true));
    EXPECT_EQ(Start(), StartOutcome::Ended);
    EXPECT_FALSE(App().Form().isVisible());
    // The main window is neither shown nor marked as closed after a cancel.
    EXPECT_FALSE(App().Context().window.Closed);
    EXPECT_EQ(FileTimes(data.path()), before);
}

TEST_F(Login, ClosingTheWindowActsAsCancel) {
    WriteLogin("guard", "s3cret", 1);
    // Closes the dialog without pressing either button.
    Runtime().OnNextModal([](QDialog& dialog) { dialog.close(); });
    EXPECT_EQ(Start(), StartOutcome::Ended);
}

using VersionFile = ViewerFixture;

TEST_F(VersionFile, MissingGivesTheDefaultTitleAndTheLangFolderItself) {
    std::filesystem::remove(VersionIniPath(folder.Path()));
    EXPECT_EQ(Start(), StartOutcome::Running);
    EXPECT_EQ(State().AppTitle, "Pelorix Pro");
    EXPECT_EQ(State().Language, "");
    EXPECT_EQ(State().LanguageFolder, folder.Path() / "Lang" / "");
    EXPECT_EQ(App().Form().windowTitle().toStdString(), "Pelorix Pro");
    EXPECT_EQ(State().CfgFileName, (data / "pelorixpro.ini").string());
}

TEST_F(VersionFile, UnreadableEndsTheStartWithItsMessage) {
    std::filesystem::remove(VersionIniPath(folder.Path()));
    // The path now exists but cannot be read as a file. That ends the start, whereas a missing
    // file lets it run with defaults.
    std::filesystem::create_directories(VersionIniPath(folder.Path()));  // a folder, not a file
    EXPECT_EQ(Start(), StartOutcome::Ended);
    EXPECT_EQ(Prompts(Runtime()), std::vector<std::string>{"The Version.ini is not exist !!"});
    EXPECT_FALSE(App().Form().isVisible());
}

TEST_F(VersionFile, ItsTitleNamesTheWindowAndTheBoxes) {
    folder.Write("Lang/Version.ini", "[General]\nAppTitle=Gatehouse\nLanguage=Standard\n");
    // The small screen is there to bring up a box whose title can be checked; answering No ends
    // the start. The title from the file is already in use at this point, so the file is read
    // before the screen check.
    Runtime().SetScreen({800, 600});
    Runtime().AnswerNextBox(ui::vbNo);
    EXPECT_EQ(Start(), StartOutcome::Ended);
    ASSERT_EQ(Runtime().Boxes().size(), 1u);
    EXPECT_EQ(Runtime().Boxes()[0].title, "Gatehouse");
}

using SingleInstance = ViewerFixture;

TEST_F(SingleInstance, ASecondStartIsRefusedAndTouchesNoFile) {
    // Two cameras and a settings file give a second start something it could load or overwrite.
    WriteProfile(2);
    data.write("main.ini", "[General]\nScanDelay=3\n");
    ASSERT_EQ(Start(), StartOutcome::Running);
    // Taken once the first program is running, so its own writes are not counted against the
    // second.
    const auto before = FileTimes(data.path());

    // Shares all three folders with the first program, above all the lock folder, but has its own
    // runtime and controls, so its boxes can be told apart. The first is still running in this
    // same process.
    ViewerProgram second(folder.Path(), data.path(), lockFolder.path());
    EXPECT_EQ(second.app->Start(), StartOutcome::AlreadyRunning);
    ASSERT_EQ(second.runtime.Boxes().size(), 1u);
    EXPECT_EQ(second.runtime.Boxes()[0].prompt, "The Pelorix Pro is already running !!");
    EXPECT_EQ(second.runtime.Boxes()[0].style, ui::vbOKOnly);
    EXPECT_EQ(second.runtime.Boxes()[0].title, "Pelorix Pro");
    // The refusal comes before any image control is made for the profile's cameras.
    EXPECT_TRUE(second.controls.made.empty());
    EXPECT_FALSE(second.app->Form().isVisible());
    EXPECT_EQ(FileTimes(data.path()), before);
}

TEST(SingleInstanceFolder, WithoutARuntimeFolderTheLockLivesInTheUsersOwnFolder) {
    testkit::TempFolder home;
    std::filesystem::path folder;
    {
        testkit::EnvironmentGuard environment;
        environment.set("XDG_RUNTIME_DIR", std::nullopt);
        environment.set("XDG_CONFIG_HOME", home.path().string());
        // The call also creates the folder: nothing else here does, yet its permissions are read
        // below.
        folder = ui::SingleInstance::RuntimeFolder();
    }
    EXPECT_EQ(folder, home.path() / "pelorix");
    // Searching from position 0 backwards tests only the beginning of the path, so this means
    // "does not start with".
    EXPECT_EQ(folder.string().rfind("/tmp/pelorix-", 0), std::string::npos);
    // The mask leaves the nine read, write and execute bits; the owner must have all three of his
    // and nobody else any, which is 0700.
    EXPECT_EQ(std::filesystem::status(folder).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_all);
}

}  // namespace
}  // namespace pv::viewer::test
