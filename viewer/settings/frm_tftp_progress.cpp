/*
 * Runs one firmware transfer inside a modal dialog. The first show queues Activate, which checks
 * the file, starts the sender and then pumps events until state_ leaves kSending. Sender reports,
 * through OnStatus, and the time-out timer only move that shared state; Activate alone acts on the
 * result and closes the dialog with Accepted or Rejected. The server and file must therefore be
 * set before the dialog is shown.
 */
#include "viewer/settings/frm_tftp_progress.h"

#include <QCloseEvent>
#include <QLabel>
#include <QMetaObject>
#include <QProgressBar>

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "pv/viewer/core/language_file.h"
#include "viewer/core/forms/control_fonts.h"
#include "viewer/settings/frm_progress.h"
#include "viewer/settings/progress_texts.h"

namespace pv::viewer {

namespace {

constexpr std::string_view kSection = "frmTFTPProgress";
// How long one pump of the transfer's wait runs before it looks again; the
// time-out timer is what ends a transfer that stands still.
constexpr ui::Milliseconds kPumpSlice{1000};

}  // namespace

frmTFTPProgress::frmTFTPProgress(GlobalState& state, ui::Runtime& runtime,
                                 std::unique_ptr<FirmwareSender> sender,
                                 std::function<std::unique_ptr<frmProgress>()> countdown,
                                 QWidget* owner)
    : QDialog(owner),
      state_data_(state),
      runtime_(runtime),
      sender_(std::move(sender)),
      countdown_(std::move(countdown)),
      tmrTimeOut_(runtime, "frmTFTPProgress.tmrTimeOut", [this] {
          // 30 s without a progress event: the wait ends as for a failure.
          tmrTimeOut_.SetEnabled(false);
          // Only the state changes here: the loop in Activate sees it, drops the sender and shows
          // the message.
          state_ = kFailed;
      }) {
    setObjectName("frmTFTPProgress");
    setWindowTitle("Pelorix");
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint);
    setFixedSize(330, 110);
    if (owner != nullptr) {
        setWindowIcon(owner->windowIcon());
    }
    progressbar = new QProgressBar(this);
    progressbar->setObjectName("progressbar");
    progressbar->setRange(0, 100);
    progressbar->setTextVisible(false);
    progressbar->setGeometry(12, 50, 306, 22);
    lblComplete = new QLabel(this);
    lblComplete->setObjectName("lblComplete");
    lblComplete->setGeometry(12, 18, 120, 20);
    lblProgress = new QLabel(this);
    lblProgress->setObjectName("lblProgress");
    lblProgress->setGeometry(140, 18, 120, 20);
    // Sets the length only; Activate switches the timer on once the transfer has been started.
    tmrTimeOut_.SetInterval(kNoProgressBound);

    for (QWidget* control :
         {static_cast<QWidget*>(lblProgress), static_cast<QWidget*>(lblComplete)}) {
        ApplyFontAndScale(*control, 0, true, false, true, state_data_, nullptr);
    }
    LanguageFile file;
    // Without a language file the caption set above stays, and the labels and messages keep their
    // empty texts.
    if (file.Load(state_data_.LanguageFolder)) {
        setWindowTitle(QString::fromStdString(file.Text(kSection, "Caption")));
        lblComplete->setText(QString::fromStdString(file.Text(kSection, "lblComplete")));
        LoadProgressMessages(file, kSection, messages_);
    }
    lblComplete->setVisible(true);
}

// Members are destroyed in reverse order of declaration, so without the reset the timer and
// messages would go while the sender still existed.
frmTFTPProgress::~frmTFTPProgress() {
    // Ends a transfer still running before the handlers it calls go.
    sender_.reset();
}

const std::string& frmTFTPProgress::Message(int number) const {
    // Numbers outside 1 to 5 take the nearest message: 0 gives messages_[0] and 9 gives
    // messages_[4].
    return messages_[std::clamp(number, 1, 5) - 1];
}

void frmTFTPProgress::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A dialog can be shown more than once; the flag keeps a later show from starting a second
    // transfer.
    if (!activated_) {
        activated_ = true;
        // The work runs once the dialog is on the screen, inside its modal
        // wait, as an activation handler does.
        QMetaObject::invokeMethod(
            this, [this] { Activate(); }, Qt::QueuedConnection);
    }
}

void frmTFTPProgress::closeEvent(QCloseEvent* event) {
    event->ignore();
}

// Escape reaches QDialog through reject, so the empty body keeps the dialog open. Activate closes
// it with done, which does not pass through here.
void frmTFTPProgress::reject() {}

void frmTFTPProgress::Activate() {
    std::error_code error;
    // With the error_code overload a path that cannot be examined counts as no file instead of
    // throwing.
    if (!std::filesystem::is_regular_file(FirmwareFile, error)) {
        runtime_.MsgBox(Message(1), ui::vbCritical);
        done(QDialog::Rejected);
        return;
    }
    progressbar->setMaximum(100);
    // Must come before Start, because OnStatus drops every report that arrives outside kSending.
    state_ = kSending;
    sender_->Start(TFTPServer, FirmwareFile,
                   [this](int status, int value) { OnStatus(status, value); });
    tmrTimeOut_.SetEnabled(true);
    while (state_ == kSending) {
        runtime_.PumpUntil([this] { return state_ != kSending; }, kPumpSlice);
    }
    runtime_.DoEvents();
    tmrTimeOut_.SetEnabled(false);
    if (state_ == kDone) {
        hide();
        // The factory may return null; the countdown is then skipped and the transfer still counts
        // as accepted.
        if (std::unique_ptr<frmProgress> countdown = countdown_()) {
            countdown->OpTime = kCountdown;
            runtime_.ShowModal(*countdown);
        }
        done(QDialog::Accepted);
        return;
    }
    // A failed or stalled transfer: the sender stops now, not at its own
    // time-out.
    sender_.reset();
    runtime_.SetPointer(ui::PointerShape::Default);
    runtime_.MsgBox(Message(2), ui::vbCritical);
    done(QDialog::Rejected);
}

void frmTFTPProgress::OnStatus(int status, int value) {
    // The first outcome stands: a done report arriving after the time-out cannot turn kFailed into
    // kDone.
    if (state_ != kSending) {
        return;
    }
    switch (status) {
        case kSendDone:
            state_ = kDone;
            break;
        case kSendFailed:
            state_ = kFailed;
            break;
        case kSendProgress:
            lblProgress->setText(QString::number(value) + "%");
            // QProgressBar ignores values outside its range, so 104 is cut to 100 to move the bar
            // to its end.
            progressbar->setValue(std::clamp(value, 0, 100));
            tmrTimeOut_.SetEnabled(true);
            break;
        default:
            break;
    }
}

}  // namespace pv::viewer
