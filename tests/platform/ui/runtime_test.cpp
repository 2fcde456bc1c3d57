// The Runtime: the fake's clock, timers, boxes, forms and dialogs, the form
// timer over it, and the Qt runtime's bounded waits.
#include <gtest/gtest.h>

#include <QDialog>
#include <QLineEdit>

#include <chrono>
#include <stdexcept>
#include <vector>

#include "app_environment.h"
#include "platform/ui/fake_runtime.h"
#include "platform/ui/qt_runtime.h"
#include "platform/ui/timer.h"

namespace pv::ui {
namespace {

using std::chrono::milliseconds;

// Runs timers, message boxes, modal forms, file dialogs and the pointer against a FakeRuntime,
// whose clock the tests move with Advance, Sleep and PumpUntil, so tick counts can be compared
// exactly. Operator input is scripted before the call that needs it, and the runtime records what
// was shown for checking afterwards. The style and filter helpers are tested as plain functions
// with tables. The last test runs the same Timer over QtRuntime and real time, where just a lower
// bound on the wait can be checked.
class FakeRuntimeTest : public ::testing::Test {
protected:
    // A script that does not fit the boxes shown is recorded and not thrown, so without this loop
    // such a test could still pass.
    void TearDown() override {
        for (const std::string& problem : runtime_.ScriptProblems()) {
            ADD_FAILURE() << problem;
        }
    }
    // A timer that records the tick counts at which it fired.
    std::unique_ptr<Timer> RecordingTimer(milliseconds interval) {
        // The callback writes to the fixture and the timer is bound to runtime_. Tests keep the
        // returned pointer in a local variable, so the timer is gone before the fixture's members
        // are.
        auto timer = std::make_unique<Timer>(runtime_, "tmrTest",
                                             [this] { ticks_.push_back(runtime_.TickCount()); });
        timer->SetInterval(interval);
        timer->SetEnabled(true);
        return timer;
    }

    FakeRuntime runtime_;
    std::vector<int64_t> ticks_;
};

TEST_F(FakeRuntimeTest, ATimerOfFiveSecondsFiresAtFiveSeconds) {
    auto timer = RecordingTimer(milliseconds(5000));
    // One millisecond short of the interval must not fire; the next one, at exactly 5000, must.
    runtime_.Advance(milliseconds(4999));
    EXPECT_TRUE(ticks_.empty());
    runtime_.Advance(milliseconds(1));
    EXPECT_EQ(ticks_, (std::vector<int64_t>{5000}));
    // A long advance passes through each due time: from 5000 to 16000 the timer fires at 10000 and
    // 15000 and sees those tick counts, not the end of the advance.
    runtime_.Advance(milliseconds(11000));
    EXPECT_EQ(ticks_, (std::vector<int64_t>{5000, 10000, 15000}));
    EXPECT_EQ(runtime_.TickCount(), 16000);
}

TEST_F(FakeRuntimeTest, EnablingAgainRestartsTheCount) {
    auto timer = RecordingTimer(milliseconds(5000));
    runtime_.Advance(milliseconds(3000));
    // Enabling a timer that already runs is not ignored. The count restarts at 3000, so the tick
    // comes at 8000 and the clock at 7000 has seen none.
    timer->SetEnabled(true);
    runtime_.Advance(milliseconds(4000));
    EXPECT_TRUE(ticks_.empty()) << "the count started again at 3 s";
    runtime_.Advance(milliseconds(1000));
    EXPECT_EQ(ticks_, (std::vector<int64_t>{8000}));

    timer->SetInterval(milliseconds(1000));  // a new interval restarts the count too
    // The interval changed at 8000, so ticks follow at 9000 and 10000; the advance ends at 10500,
    // halfway to the next.
    runtime_.Advance(milliseconds(2500));
    EXPECT_EQ(ticks_, (std::vector<int64_t>{8000, 9000, 10000}));
}

TEST_F(FakeRuntimeTest, ADisabledTimerOrAnIntervalOfZeroNeverFires) {
    auto timer = RecordingTimer(milliseconds(100));
    timer->SetEnabled(false);
    runtime_.Advance(milliseconds(1000));
    timer->SetInterval(milliseconds(0));
    timer->SetEnabled(true);
    // Enabled and running are different states: with interval 0 the timer reports itself enabled,
    // yet the runtime has no running timer for it.
    EXPECT_TRUE(timer->Enabled());
    runtime_.Advance(milliseconds(1000));
    EXPECT_TRUE(ticks_.empty());
    EXPECT_EQ(runtime_.RunningTimers(), 0u);
}

TEST_F(FakeRuntimeTest, TimersFireInTheOrderTheyComeDue) {
    std::vector<std::string> order;
    Timer slow(runtime_, "slow", [&] { order.push_back("slow"); });
    Timer fast(runtime_, "fast", [&] { order.push_back("fast"); });
    slow.SetInterval(milliseconds(300));
    fast.SetInterval(milliseconds(200));
    slow.SetEnabled(true);
    fast.SetEnabled(true);
    // The fast timer is due at 200, 400 and 600, the slow one at 300 and 600. At the shared 600
    // the slow one goes first.
    runtime_.Advance(milliseconds(600));
    EXPECT_EQ(order, (std::vector<std::string>{"fast", "slow", "fast", "slow", "fast"}));
}

TEST_F(FakeRuntimeTest, SleepMovesTheClockAndALateTimerFiresOnceAtTheNextPump) {
    auto timer = RecordingTimer(milliseconds(100));
    // Due times 100, 200, 300 and 400 pass during the sleep. They are not made up one by one: the
    // pump gives a single tick, which sees 450.
    runtime_.Sleep(milliseconds(450));
    EXPECT_TRUE(ticks_.empty()) << "nothing runs while the UI thread sleeps";
    runtime_.DoEvents();
    EXPECT_EQ(ticks_, (std::vector<int64_t>{450}));
}

TEST_F(FakeRuntimeTest, AThrowingTickShowsOneBoxUntilATickSucceedsAgain) {
    bool fail = true;
    int ticks = 0;
    Timer timer(runtime_, "tmrCheck", [&] {
        ++ticks;
        if (fail) {
            throw std::runtime_error("control call failed");
        }
    });
    timer.SetInterval(milliseconds(100));
    timer.SetEnabled(true);
    // Five failing ticks give one box, so a lasting fault does not bury the operator in messages.
    // The good tick at 600 arms the box again, and the failure at 700 shows the second one.
    runtime_.Advance(milliseconds(500));
    EXPECT_EQ(ticks, 5) << "the timer goes on after a failure";
    ASSERT_EQ(runtime_.Boxes().size(), 1u);
    EXPECT_EQ(runtime_.Boxes()[0].prompt, "tmrCheck: control call failed");
    EXPECT_EQ(runtime_.Boxes()[0].style, vbCritical);
    fail = false;
    runtime_.Advance(milliseconds(100));
    fail = true;
    runtime_.Advance(milliseconds(100));
    EXPECT_EQ(runtime_.Boxes().size(), 2u);
}

TEST_F(FakeRuntimeTest, ATickMayDestroyItsOwnTimer) {
    std::unique_ptr<Timer> timer;
    // The callback destroys the Timer that is calling it, so neither the Timer nor the runtime may
    // touch that object once the callback returns.
    timer = std::make_unique<Timer>(runtime_, "once", [&] { timer.reset(); });
    timer->SetInterval(milliseconds(10));
    timer->SetEnabled(true);
    runtime_.Advance(milliseconds(100));
    EXPECT_EQ(timer, nullptr);
    EXPECT_EQ(runtime_.RunningTimers(), 0u);
}

TEST_F(FakeRuntimeTest, ScriptedBoxAnswersAreReturnedAndEveryBoxIsRecorded) {
    runtime_.SetAppTitle("Pelorix Pro");
    // A scripted answer serves one box; the two boxes after it fall back to their default buttons.
    runtime_.AnswerNextBox(vbNo);
    EXPECT_EQ(runtime_.MsgBox("Apply the changes?", vbYesNo | vbQuestion), vbNo);
    // Without a scripted answer the default button answers.
    EXPECT_EQ(runtime_.MsgBox("Retry?", vbRetryCancel | vbDefaultButton2, "Camera"), vbCancel);
    EXPECT_EQ(runtime_.MsgBox("Done"), vbOK);
    ASSERT_EQ(runtime_.Boxes().size(), 3u);
    EXPECT_EQ(runtime_.Boxes()[0].prompt, "Apply the changes?");
    EXPECT_EQ(runtime_.Boxes()[0].style, vbYesNo | vbQuestion);
    EXPECT_EQ(runtime_.Boxes()[0].title, "Pelorix Pro") << "the application title by default";
    EXPECT_EQ(runtime_.Boxes()[0].answer, vbNo);
    EXPECT_EQ(runtime_.Boxes()[1].title, "Camera");
    EXPECT_EQ(runtime_.Boxes()[1].answer, vbCancel);
}

TEST(FakeRuntimeScript, AnAnswerTheBoxDoesNotOfferIsAScriptProblem) {
    // Uses a runtime of its own, because the fixture's TearDown would turn the expected script
    // problem into a failure.
    FakeRuntime runtime;
    runtime.AnswerNextBox(vbYes);
    // vbYes is not among the buttons of an OK-only box, so the box gives its default vbOK and the
    // misfit is recorded under the name of the answer.
    EXPECT_EQ(runtime.MsgBox("Error CamStart function", vbOKOnly), vbOK);
    ASSERT_EQ(runtime.ScriptProblems().size(), 1u);
    EXPECT_NE(runtime.ScriptProblems()[0].find("vbYes"), std::string::npos);
}

TEST(MsgBoxStyles, ButtonsAndDefaultAnswers) {
    struct Case {
        int style;
        std::vector<MsgBoxResult> buttons;
        MsgBoxResult answer;
    };
    // Two rows cover styles that do not add up: a third default button on a two-button box falls
    // back to the first, vbYes, and 9 names no button set, which gives an empty list and vbOK.
    const Case cases[] = {
        {vbOKOnly | vbCritical, {vbOK}, vbOK},
        {vbOKCancel, {vbOK, vbCancel}, vbOK},
        {vbOKCancel | vbDefaultButton2, {vbOK, vbCancel}, vbCancel},
        {vbAbortRetryIgnore | vbDefaultButton3, {vbAbort, vbRetry, vbIgnore}, vbIgnore},
        {vbYesNoCancel | vbExclamation, {vbYes, vbNo, vbCancel}, vbYes},
        {vbYesNo | vbDefaultButton3, {vbYes, vbNo}, vbYes},
        {vbRetryCancel | vbInformation, {vbRetry, vbCancel}, vbRetry},
        {9, {}, vbOK},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ButtonsOf(c.style), c.buttons) << c.style;
        EXPECT_EQ(DefaultAnswerOf(c.style), c.answer) << c.style;
    }
}

TEST_F(FakeRuntimeTest, PumpUntilReturnsAtItsBound) {
    // A condition that never holds costs the whole bound on the fake clock.
    EXPECT_FALSE(runtime_.PumpUntil([] { return false; }, milliseconds(1500)));
    EXPECT_EQ(runtime_.TickCount(), 1500);

    bool done = false;
    Timer timer(runtime_, "done", [&] { done = true; });
    timer.SetInterval(milliseconds(330));
    timer.SetEnabled(true);
    // Timers fire during the wait, which ends as soon as the condition holds: the timer started at
    // 1500 fires at 1830, long before the bound.
    EXPECT_TRUE(runtime_.PumpUntil([&] { return done; }, milliseconds(5000)));
    EXPECT_EQ(runtime_.TickCount(), 1500 + 330);
}

TEST_F(FakeRuntimeTest, ModalFormsRunTheScriptedOperator) {
    QDialog login;
    // The object name is what ModalForms() lists for each showing.
    login.setObjectName("frmLoginWnd");
    auto* user = new QLineEdit(&login);
    // The script runs inside ShowModal, while the form is visible, and its accept() decides the
    // result.
    runtime_.OnNextModal([&](QDialog& dialog) {
        EXPECT_TRUE(dialog.isVisible());
        user->setText("admin");
        dialog.accept();
    });
    EXPECT_EQ(runtime_.ShowModal(login), QDialog::Accepted);
    EXPECT_EQ(user->text(), "admin");
    EXPECT_FALSE(login.isVisible());
    // With nothing scripted, and with an operator who leaves it open, the
    // form counts as cancelled.
    EXPECT_EQ(runtime_.ShowModal(login), QDialog::Rejected);
    // A script that neither accepts nor rejects must not leave ShowModal waiting.
    runtime_.OnNextModal([](QDialog&) {});
    EXPECT_EQ(runtime_.ShowModal(login), QDialog::Rejected);
    EXPECT_EQ(runtime_.ModalForms(),
              (std::vector<std::string>{"frmLoginWnd", "frmLoginWnd", "frmLoginWnd"}));
}

TEST_F(FakeRuntimeTest, FileDialogsReturnTheScriptedChoiceOrACancel) {
    FileDialogOptions options;
    options.title = "Save Image";
    options.filter = "JPEG Image (*.jpg)|*.jpg";
    options.initialFolder = "/program/tmp";
    options.fileName = "Temp.jpg";
    options.askOverwrite = true;
    // The one scripted path goes to the save dialog; the open dialog after it has none and returns
    // nullopt, the same as a cancel.
    runtime_.AnswerNextFileDialog(std::filesystem::path("/program/tmp/shot.jpg"));
    EXPECT_EQ(runtime_.SaveFileDialog(options), std::filesystem::path("/program/tmp/shot.jpg"));
    EXPECT_EQ(runtime_.OpenFileDialog(options), std::nullopt);
    ASSERT_EQ(runtime_.FileDialogs().size(), 2u);
    EXPECT_TRUE(runtime_.FileDialogs()[0].save);
    EXPECT_EQ(runtime_.FileDialogs()[0].options.title, "Save Image");
    EXPECT_EQ(runtime_.FileDialogs()[0].options.fileName, "Temp.jpg");
    EXPECT_TRUE(runtime_.FileDialogs()[0].options.askOverwrite);
    EXPECT_FALSE(runtime_.FileDialogs()[1].save);
}

TEST_F(FakeRuntimeTest, PointerChangesAreRecordedWithTheirTime) {
    runtime_.SetPointer(PointerShape::Hourglass);
    runtime_.Sleep(milliseconds(1000));
    runtime_.SetPointer(PointerShape::Default);
    ASSERT_EQ(runtime_.PointerChanges().size(), 2u);
    EXPECT_EQ(runtime_.PointerChanges()[0].tick, 0);
    EXPECT_EQ(runtime_.PointerChanges()[1].tick, 1000);
    EXPECT_EQ(runtime_.Pointer(), PointerShape::Default);
    EXPECT_EQ(runtime_.Screen().width, 1024);
}

TEST_F(FakeRuntimeTest, TheHourglassLastsItsScopeAndEndsOnAnErrorToo) {
    {
        const HourglassWhile busy(runtime_);
        EXPECT_EQ(runtime_.Pointer(), PointerShape::Hourglass);
    }
    EXPECT_EQ(runtime_.Pointer(), PointerShape::Default);
    // Stack unwinding ends the scope here, so the pointer must be restored by the destructor and
    // not by a statement after the call.
    EXPECT_THROW(
        {
            const HourglassWhile busy(runtime_);
            throw std::runtime_error("the call failed");
        },
        std::runtime_error);
    EXPECT_EQ(runtime_.Pointer(), PointerShape::Default);
    // Two scopes with one change on entry and one on exit each.
    EXPECT_EQ(runtime_.PointerChanges().size(), 4u);
}

TEST(FileDialogFilters, BecomeQtNameFilters) {
    struct Case {
        const char* filter;
        std::vector<std::string> expected;
    };
    // The input alternates label and patterns, split by "|". Semicolons become spaces, a pattern
    // already in the label is not repeated, and a last label without patterns is dropped.
    const Case cases[] = {
        {"Bitmap Image (*.bmp)|*.bmp", {"Bitmap Image (*.bmp)"}},
        {"Recordings|*.avi;*.AVI|All|*.*", {"Recordings (*.avi *.AVI)", "All (*.*)"}},
        {"Profile (*.pvp)|*.pvp|Incomplete", {"Profile (*.pvp)"}},
        {"", {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NameFiltersOf(c.filter), c.expected) << c.filter;
    }
}

TEST(QtRuntimeTest, PumpUntilWaitsForItsBoundAndTimersTick) {
    QtRuntime runtime;
    // Elapsed time has just a lower bound, since a busy machine may take longer.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(runtime.PumpUntil([] { return false; }, milliseconds(200)));
    EXPECT_GE(std::chrono::steady_clock::now() - start, milliseconds(200));

    int ticks = 0;
    Timer timer(runtime, "fast", [&] { ++ticks; });
    timer.SetInterval(milliseconds(10));
    timer.SetEnabled(true);
    // Three ticks need about 30 ms; the ten seconds are only the limit for a slow machine.
    EXPECT_TRUE(runtime.PumpUntil([&] { return ticks >= 3; }, milliseconds(10000)));
    timer.SetEnabled(false);
    const int stopped = ticks;
    // Pumps for five intervals after the timer was disabled, so a tick still getting through would
    // be counted.
    runtime.PumpUntil([] { return false; }, milliseconds(50));
    EXPECT_EQ(ticks, stopped);
}

}  // namespace
}  // namespace pv::ui
