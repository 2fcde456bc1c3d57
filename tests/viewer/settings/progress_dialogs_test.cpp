// The two firmware progress dialogs on their own, on the harness's clock:
// the countdown's steps and its end, a TFTP transfer whose progress comes in
// time running to its end while one without progress fails, a missing file,
// and the close box that neither dialog obeys.
#include <gtest/gtest.h>

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "live_fixture.h"
#include "platform/ui/timer.h"
#include "pv/viewer/core/language_file.h"
#include "viewer/settings/firmware_sender.h"
#include "viewer/settings/frm_progress.h"
#include "viewer/settings/frm_tftp_progress.h"

namespace pv::viewer::test {
namespace {

namespace fs = std::filesystem;

// A transfer whose progress comes every `every` of the clock, `steps`
// times, and then ends as done.
class PacedSender : public FirmwareSender {
public:
    // The timer stays off until Start, so building the sender reports nothing and Step never runs
    // without a status handler.
    PacedSender(ui::Runtime& runtime, ui::Milliseconds every, int steps)
        : timer_(runtime, "PacedSender", [this] { Step(); }), every_(every), steps_(steps) {}
    // Server and file are ignored and nothing goes out on the network. The first report comes one
    // interval after this returns, not from within the call.
    void Start(const std::string&, const fs::path&, StatusHandler onStatus) override {
        onStatus_ = std::move(onStatus);
        timer_.SetInterval(every_);
        timer_.SetEnabled(true);
    }

private:
    // With 5 steps the ticks report 20, 40, 60, 80 and 100 percent, and the sixth tick reports the
    // end. At 25 s a step the transfer is therefore done after 150 s.
    void Step() {
        if (++sent_ <= steps_) {
            onStatus_(kSendProgress, sent_ * 100 / steps_);
        } else {
            // The timer is off before the end is reported, so a handler that lets the clock run on
            // cannot cause a second done.
            timer_.SetEnabled(false);
            onStatus_(kSendDone, 0);
        }
    }
    ui::Timer timer_;
    ui::Milliseconds every_;
    int steps_;
    int sent_ = 0;
    StatusHandler onStatus_;
};

class ProgressDialogsTest : public LiveFixture {
public:
    void SetUp() override { StartQuiet(1, nullptr); }
    // Makes a new countdown at each call: the tests use it directly, and the transfer dialog gets
    // it as the factory for the countdown that follows a transfer.
    std::unique_ptr<frmProgress> Countdown() {
        return std::make_unique<frmProgress>(State(), Runtime(), App().Slots(), nullptr);
    }
    std::string DialogText(std::string_view section, int message) {
        return GetLanguageText(State(), section, NumberedKey("Message", message));
    }
    fs::path FirmwareFile() {
        // The stream is a temporary and closes at the end of the statement, so the two bytes are
        // in the file before its path is handed on.
        const fs::path file = data.path() / "fw.bin";
        std::ofstream(file) << "fw";
        return file;
    }
};

TEST_F(ProgressDialogsTest, CountdownOf50SecondsStepsBy2AndEndsOnThe501stTick) {
    std::unique_ptr<frmProgress> dialog = Countdown();
    // The time is in milliseconds. At a tick every 100 ms, 50000 gives 500 ticks, and a bar of
    // 1000 then moves by 2 a tick.
    dialog->OpTime = 50000;
    std::vector<int> values;
    // The handler runs inside ShowModal below, so the countdown has come to its end before that
    // call returns.
    Runtime().OnNextModal([&](QDialog& shown) {
        Runtime().Advance(ui::Milliseconds(100));
        values.push_back(dialog->progressbar->value());
        // Together with the first 100 ms this makes 50000 ms, or 500 ticks: the bar is full at
        // 1000, but the dialog is still open and no box has been shown. One more tick closes it.
        Runtime().Advance(ui::Milliseconds(49900));
        values.push_back(dialog->progressbar->value());
        EXPECT_TRUE(shown.isVisible());
        EXPECT_EQ(dialog->lblProgress->text(), "100%");
        EXPECT_TRUE(Runtime().Boxes().empty());
        Runtime().Advance(ui::Milliseconds(100));
        EXPECT_FALSE(shown.isVisible());
    });
    EXPECT_EQ(Runtime().ShowModal(*dialog), QDialog::Accepted);
    EXPECT_EQ(values, (std::vector<int>{2, 1000}));
    EXPECT_TRUE(dialog->Succeeded());
    ASSERT_EQ(Runtime().Boxes().size(), 1u);
    EXPECT_EQ(Runtime().Boxes()[0].prompt, DialogText("frmProgress", 1));
    EXPECT_EQ(Runtime().Boxes()[0].style, ui::vbInformation);
}

TEST_F(ProgressDialogsTest, TftpTransferWithProgressInTimeRunsToItsEnd) {
    struct Row {
        const char* what;
        ui::Milliseconds every;  // between progress events
        int steps;
        int state;
        std::string message;  // of the first box
    };
    // The transfer fails when 30 s pass without progress. The first row lasts far longer in all,
    // but each gap is 25 s, so the limit must count from the latest progress; in the second row
    // the first report would come at 31 s, too late.
    const Row rows[] = {
        {"progress every 25 s for 125 s", ui::Milliseconds(25000), 5, frmTFTPProgress::kDone,
         DialogText("frmProgress", 1)},
        {"no progress for 30 s", ui::Milliseconds(31000), 5, frmTFTPProgress::kFailed,
         DialogText("frmTFTPProgress", 2)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Drops the boxes and dialogs of the row before, so the counts below belong to this row
        // alone.
        Runtime().ClearRecords();
        frmTFTPProgress dialog(
            State(), Runtime(), std::make_unique<PacedSender>(Runtime(), row.every, row.steps),
            [this] { return Countdown(); }, nullptr);
        dialog.TFTPServer = "127.0.0.1";
        dialog.FirmwareFile = FirmwareFile().string();
        Runtime().OnNextModal([](QDialog&) {});
        // Only a finished transfer opens the countdown, as a second modal dialog inside the first.
        // Its handler has to be queued before the transfer is shown.
        if (row.state == frmTFTPProgress::kDone) {
            Runtime().OnNextModal([this](QDialog&) { Runtime().Advance(ui::Milliseconds(60000)); });
        }
        Runtime().ShowModal(dialog);
        EXPECT_EQ(dialog.State(), row.state);
        // One box in either row: after a good transfer it is the countdown's own closing message,
        // and the transfer dialog adds none.
        ASSERT_EQ(Runtime().Boxes().size(), 1u);
        EXPECT_EQ(Runtime().Boxes()[0].prompt, row.message);
        EXPECT_EQ(Runtime().ModalForms().size(), row.state == frmTFTPProgress::kDone ? 2u : 1u);
    }
}

TEST_F(ProgressDialogsTest, TftpDialogWithoutItsFileSaysSoAndSendsNothing) {
    bool started = false;
    // The dialog takes ownership of the sender, so the sender notes its start in a variable of the
    // test, which is declared before the dialog and outlives it.
    struct Watch : FirmwareSender {
        bool& started;
        explicit Watch(bool& s) : started(s) {}
        void Start(const std::string&, const fs::path&, StatusHandler) override { started = true; }
    };
    frmTFTPProgress dialog(
        State(), Runtime(), std::make_unique<Watch>(started), [this] { return Countdown(); },
        nullptr);
    dialog.FirmwareFile = (data.path() / "missing.bin").string();
    Runtime().OnNextModal([](QDialog&) {});
    Runtime().ShowModal(dialog);
    EXPECT_FALSE(started);
    // The state stays idle and not failed, because no transfer was begun.
    EXPECT_EQ(dialog.State(), frmTFTPProgress::kIdle);
    ASSERT_EQ(Runtime().Boxes().size(), 1u);
    EXPECT_EQ(Runtime().Boxes()[0].prompt, DialogText("frmTFTPProgress", 1));
    EXPECT_EQ(Runtime().Boxes()[0].style, ui::vbCritical);
}

TEST_F(ProgressDialogsTest, NeitherDialogObeysItsCloseBoxOrEscape) {
    std::unique_ptr<frmProgress> countdown = Countdown();
    countdown->OpTime = 50000;
    frmTFTPProgress transfer(
        State(), Runtime(), std::make_unique<PacedSender>(Runtime(), ui::Milliseconds(1000), 1),
        [this] { return Countdown(); }, nullptr);
    for (QDialog* dialog :
         {static_cast<QDialog*>(countdown.get()), static_cast<QDialog*>(&transfer)}) {
        SCOPED_TRACE(dialog->objectName().toStdString());
        dialog->show();
        // QWidget::close returns false when the dialog refuses the close event.
        EXPECT_FALSE(dialog->close());
        // A QDialog rejects itself on Escape by default, so the key needs a check of its own
        // besides the close box.
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(dialog, &escape);
        EXPECT_TRUE(dialog->isVisible());
        // The dialog is still open here, so the test ends it itself before the next one is shown.
        dialog->done(QDialog::Rejected);
    }
}

}  // namespace
}  // namespace pv::viewer::test
