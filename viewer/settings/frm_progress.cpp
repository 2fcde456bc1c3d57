/*
 * Follows a camera's firmware upload in a dialog driven by one timer. In mode 1 each tick reads
 * the control's progress and, once that reaches 1, asks the camera for its "finish" value. A
 * finished camera switches the dialog to mode 0, a countdown that fills the bar and ends in
 * success. Camera errors, stalls and timeouts leave through End, which shows a message and sets
 * the dialog's result. OpTime must be set before the dialog is shown, because Activate derives the
 * countdown step from it.
 */
#include "viewer/settings/frm_progress.h"

#include <QCloseEvent>
#include <QLabel>
#include <QProgressBar>

#include <algorithm>
#include <cmath>
#include <exception>
#include <stdexcept>

#include "pv/base/debug_log.h"
#include "pv/viewer/core/language_file.h"
#include "viewer/core/forms/camera_slots.h"
#include "viewer/core/forms/control_fonts.h"
#include "viewer/settings/progress_texts.h"

namespace pv::viewer {

namespace {

constexpr std::string_view kSection = "frmProgress";
constexpr std::int32_t kFinished = 1;
constexpr std::int32_t kFinishFailed = 2;

// The nearest whole number, halves to the even one.
int Round(double value) {
    // With the default rounding mode 2.5 becomes 2 and 3.5 becomes 4.
    return static_cast<int>(std::nearbyint(value));
}

// The camera's "finish" value as a number; a text that is none (the control
// gives "ERROR" for a missing parameter) is a failure of the tick.
std::int32_t FinishValue(const std::string& text) {
    std::size_t used = 0;
    // stod itself throws when the text starts with no number. "1 " gives 1, "1x" is refused by the
    // check below, and so are "inf" and "nan", which stod accepts.
    const double value = std::stod(text, &used);
    if (text.find_first_not_of(" \t", used) != std::string::npos || !std::isfinite(value)) {
        throw std::invalid_argument("finish is no number: " + text);
    }
    return Round(value);
}

}  // namespace

frmProgress::frmProgress(GlobalState& state, ui::Runtime& runtime, const CameraSlots& cameraSlots,
                         QWidget* owner)
    : QDialog(owner),
      state_(state),
      runtime_(runtime),
      slots_(cameraSlots),
      timer_(runtime, "frmProgress.timer", [this] { Tick(); }) {
    setObjectName("frmProgress");
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint);
    setFixedSize(330, 110);
    if (owner != nullptr) {
        setWindowIcon(owner->windowIcon());
    }
    progressbar = new QProgressBar(this);
    progressbar->setObjectName("progressbar");
    progressbar->setRange(0, kBarMaximum);
    progressbar->setTextVisible(false);
    progressbar->setGeometry(12, 50, 306, 22);
    lblComplete = new QLabel(this);
    lblComplete->setObjectName("lblComplete");
    lblComplete->setGeometry(12, 18, 120, 20);
    lblProgress = new QLabel(this);
    lblProgress->setObjectName("lblProgress");
    lblProgress->setGeometry(140, 18, 120, 20);

    timer_.SetInterval(kInterval);
    m_lMode = 0;
    for (QWidget* control :
         {static_cast<QWidget*>(lblProgress), static_cast<QWidget*>(lblComplete)}) {
        ApplyFontAndScale(*control, 0, true, false, true, state_, nullptr);
    }
    LanguageFile file;
    if (file.Load(state_.LanguageFolder)) {
        caption0_ = file.Text(kSection, "Caption");
        setWindowTitle(QString::fromStdString(caption0_));
        caption1_ = file.Text(kSection, "Caption2");
        lblComplete->setText(QString::fromStdString(file.Text(kSection, "lblComplete")));
        LoadProgressMessages(file, kSection, messages_);
    }
    // Running while the dialog is loaded.
    timer_.SetEnabled(true);
}

frmProgress::~frmProgress() = default;

void frmProgress::ChangeCaption() {
    if (m_lMode == 0) {
        setWindowTitle(QString::fromStdString(caption0_));
    } else if (m_lMode == 1) {
        setWindowTitle(QString::fromStdString(caption1_));
    }
}

const std::string& frmProgress::Message(int number) const {
    // Numbers outside 1 to 3 are pulled to the nearest end, so 0 gives the first message and 7 the
    // third.
    return messages_[std::clamp(number, 1, 3) - 1];
}

void frmProgress::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    Activate();
}

void frmProgress::closeEvent(QCloseEvent* event) {
    // The close box is refused; the dialog unloads itself.
    event->ignore();
}

// QDialog calls this on Escape, so the empty body keeps the dialog open. End closes through
// done(), which does not pass here.
void frmProgress::reject() {}

void frmProgress::Activate() {
    progressbar->setValue(0);
    if (OpTime > 0) {
        // The bar is divided by the number of ticks in OpTime. If the interval were 500, an OpTime
        // of 60000 would make 120 ticks, each adding a 120th of the bar.
        step_ = Round(kBarMaximum / (static_cast<double>(OpTime) / kInterval.count()));
    }
    // -1 lies below any real progress, so even a first value of 0 counts as an advance and renews
    // the stall clock.
    lastProgress_ = -1;
    lastProgressTick_ = runtime_.TickCount();
    finishSinceTick_ = -1;
    timer_.SetEnabled(true);
}

void frmProgress::Tick() {
    // End handles events while it closes the dialog, so a late tick could arrive there and end it
    // twice.
    if (ended_) {
        return;
    }
    try {
        if (m_lMode == 1) {
            UploadTick();
        } else {
            CountdownTick();
        }
    } catch (const std::exception& error) {
        base::DebugLine("Pelorix", std::string("frmProgress: ") + error.what());
        timer_.SetEnabled(false);
        // During the follow-up a failure means the firmware's fate is not
        // known: it is reported as a failure, never as the normal end.
        End(m_lMode == 1 ? 2 : 1);
    }
}

void frmProgress::CountdownTick() {
    setWindowTitle(QString::fromStdString(caption0_));
    // The test comes before the step, so the bar never passes its maximum. With a maximum of 1000
    // and a step of 300 it shows 300, 600 and 900, and the fourth tick ends the countdown.
    if (progressbar->value() + step_ > kBarMaximum) {
        timer_.SetEnabled(false);
        // Marks a countdown that ran to its end. An exception during the countdown also ends with
        // message 1 but does not reach this line.
        succeeded_ = true;
        End(1);
        return;
    }
    progressbar->setValue(progressbar->value() + step_);
    lblProgress->setText(QString::number(Round(progressbar->value() / 10.0)) + "%");
}

void frmProgress::UploadTick() {
    // The timer rests while a tick works, so ticks cannot overlap. Each path that wants another
    // tick must switch it on again, or the dialog would stand still.
    timer_.SetEnabled(false);
    ImageControlClient& cam = slots_.Cam(m_iCam);
    const std::int32_t e = cam.longErrCode();
    // The codes 0, 20 and -1 let the upload go on; any other code ends it as failed.
    if (e != 0 && e != 20 && e != -1) {
        m_lMode = 0;
        End(2);
        return;
    }
    const double p = cam.UpdataP();
    const std::int64_t now = runtime_.TickCount();
    if (p < 1) {
        // Only a higher value renews the stall clock; an equal or lower one lets it run on.
        if (p > lastProgress_) {
            lastProgress_ = p;
            lastProgressTick_ = now;
        } else if (now - lastProgressTick_ >= kUploadStallBound.count()) {
            // The upload stands still: its thread is told to stop sending.
            cam.Stop();
            m_lMode = 0;
            End(2);
            return;
        }
        setWindowTitle(QString::fromStdString(caption1_));
        progressbar->setValue(Round(p * kBarMaximum));
        // The progress is a fraction of 1: 0.125 makes 12.5, which rounds to the even 12.
        lblProgress->setText(QString::number(Round(p * 100)) + "%");
        timer_.SetEnabled(true);
        return;
    }
    // The first tick at full progress starts a second clock, which bounds all further "finish"
    // questions together.
    if (finishSinceTick_ < 0) {
        finishSinceTick_ = now;
    } else if (now - finishSinceTick_ >= kFinishBound.count()) {
        m_lMode = 0;
        End(2);
        return;
    }
    cam.CGIAPNAME("goform/finish");
    // Any result but -1 counts as no answer yet, and the question is put again on a later tick.
    if (cam.GetCGIConfig(1) != -1) {
        runtime_.Sleep(ui::Milliseconds(200));
        timer_.SetEnabled(true);
        return;
    }
    const std::int32_t f = FinishValue(cam.GetParameterValue("finish"));
    if (f == kFinished) {
        progressbar->setValue(0);
        lblProgress->setText("0 %");
        // repaint draws at once, so the emptied bar is visible before Reset is called.
        progressbar->repaint();
        lblProgress->repaint();
        cam.Reset();
        runtime_.DoEvents();
        m_lMode = 0;
        // The countdown after an upload gets its own length, 10000 in the unit of kInterval, in
        // place of the step that came from OpTime.
        step_ = Round(kBarMaximum / (10000.0 / kInterval.count()));
        timer_.SetEnabled(true);
    } else if (f == kFinishFailed) {
        End(2);
    } else {
        runtime_.Sleep(ui::Milliseconds(500));
        timer_.SetEnabled(true);
    }
}

void frmProgress::End(int message) {
    // This is set before DoEvents and the message box, both of which can let another tick in.
    ended_ = true;
    timer_.SetEnabled(false);
    hide();
    runtime_.DoEvents();
    runtime_.MsgBox(Message(message), ui::vbInformation);
    // Message 1 gives Accepted, every other number Rejected.
    done(message == 1 ? QDialog::Accepted : QDialog::Rejected);
}

}  // namespace pv::viewer
