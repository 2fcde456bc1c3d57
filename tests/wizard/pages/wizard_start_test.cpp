// The window's start: one instance per user, the variables reset, the web
// families' control moved out of sight, the window centred, and Config.ini
// found beside the program, missing, or there but unreadable.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>

#include <filesystem>

#include "app_environment.h"
#include "temp_folder.h"
#include "wizard/pages/wizard_start.h"
#include "wizard_fixture.h"

namespace pv::wizard::test {
namespace {

// Runs the start against temporary program and lock folders. The start is declared last, so it is
// destroyed before both folders and before the context it was given.
class StartTest : public WizardWindowFixture {
protected:
    StartOutcome Load() {
        // Kept in a member because the instance counts as running for as long as this object
        // lives, not just during Load.
        start = std::make_unique<WizardStart>(*context,
                                              StartSetup{programFolder.path(), lockFolder.path()});
        return start->Load();
    }

    testkit::TempFolder programFolder;
    testkit::TempFolder lockFolder;
    std::unique_ptr<WizardStart> start;
};

TEST_F(StartTest, ResetsTheWindowAndTheProgramsVariables) {
    // Each value set here differs from the one expected after Load, so a variable that the start
    // leaves alone fails the test.
    context->window.m_iWizardPage = 5;
    context->window.FirstActivationPending = false;
    context->window.m_lFoundCount = 7;
    context->state.SelectedCamera = 3;
    context->state.IpRepairChoice = kRepairTypedAddress;
    context->state.RebootAnswered = true;
    // Must come before Load, which places the window by the screen size.
    runtime.SetScreen({1280, 1024});

    ASSERT_EQ(Load(), StartOutcome::Running);
    EXPECT_EQ(runtime.AppTitle(), "Calderin");
    EXPECT_EQ(form->windowTitle().toStdString(), "Calderin");
    EXPECT_EQ(form->camWeb->y(), -1000);
    // For a 640 by 480 window on this screen that is (320, 272).
    EXPECT_EQ(form->pos(), QPoint((1280 - 640) / 2, (1024 - 480) / 2));
    EXPECT_TRUE(context->window.FirstActivationPending);
    EXPECT_FALSE(context->window.m_bFirstSearch);
    EXPECT_EQ(context->window.m_lFoundCount, 0);
    EXPECT_EQ(context->state.SelectedCamera, 0);
    EXPECT_EQ(context->state.IpRepairChoice, kRepairNone);
    EXPECT_FALSE(context->state.RebootAnswered);
    EXPECT_EQ(context->state.AppFolder, programFolder.path());
}

TEST_F(StartTest, ASecondInstanceEndsAtOnceAndTheFirstStays) {
    ASSERT_EQ(Load(), StartOutcome::Running);
    frmMain secondForm;
    WizardContext second{runtime,
                         secondForm,
                         controls->cam(),
                         controls->camWeb(),
                         controls->ZelViewer1(),
                         {},
                         {},
                         {},
                         {},
                         {}};
    WizardStart secondStart(second, StartSetup{programFolder.path(), lockFolder.path()});
    // The second start uses the same lock folder while the first is still alive, and it ends
    // without showing a message box.
    EXPECT_EQ(secondStart.Load(), StartOutcome::AlreadyRunning);
    EXPECT_TRUE(runtime.Boxes().empty());
    start.reset();  // the first ends: a new start runs
    // secondStart is still alive here, so this also shows that a refused start does not block
    // later ones.
    WizardStart third(second, StartSetup{programFolder.path(), lockFolder.path()});
    EXPECT_EQ(third.Load(), StartOutcome::Running);
}

// A loaded file replaces the built-in texts even where it lacks a key: "partial" has no LabIP, so
// that caption becomes empty. When the file is absent or cannot be loaded, the caption stays "IP
// address:" and message 1 is empty.
TEST_F(StartTest, ConfigIniBesideTheProgramGivesTheTexts) {
    const struct {
        const char* name;
        const char* file;  // null: no Config.ini
        bool folder;       // Config.ini is a folder, which cannot be loaded
        bool present;
        const char* ipCaption;
        const char* message1;
    } cases[] = {
        {"present", "[Page3]\nLabIP=Address:\n[AllMessage]\nMsg(1)=Bad address\n", false, true,
         "Address:", "Bad address"},
        {"partial", "[AllMessage]\nMsg(1)=Bad address\n", false, true, "", "Bad address"},
        {"absent", nullptr, false, false, "IP address:", ""},
        {"unreadable", nullptr, true, false, "IP address:", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what the previous case left, whether file or folder, and does nothing if there is
        // none.
        std::filesystem::remove_all(programFolder / "Config.ini");
        if (c.file != nullptr) {
            programFolder.write("Config.ini", c.file);
        }
        if (c.folder) {
            std::filesystem::create_directory(programFolder / "Config.ini");
        }
        // A new window for each case, so captions set by an earlier Config.ini cannot carry over.
        frmMain window;
        WizardContext wizard{runtime,
                             window,
                             controls->cam(),
                             controls->camWeb(),
                             controls->ZelViewer1(),
                             {},
                             {},
                             {},
                             {},
                             {}};
        // Local to the loop body, so it gives up the instance at the end of each case; otherwise
        // the next Load would return AlreadyRunning.
        WizardStart load(wizard, StartSetup{programFolder.path(), lockFolder.path()});
        ASSERT_EQ(load.Load(), StartOutcome::Running);
        EXPECT_EQ(wizard.state.ConfigIniPresent, c.present);
        EXPECT_EQ(window.ControlAs<QLabel>("LabIP").text().toStdString(), c.ipCaption);
        EXPECT_EQ(wizard.messages.Msg(1), c.message1);
        // The same in all four cases, with or without a Config.ini.
        EXPECT_EQ(window.CmdDisPlay->text().toStdString(), kSearchBannerCaption);
    }
}

}  // namespace
}  // namespace pv::wizard::test
