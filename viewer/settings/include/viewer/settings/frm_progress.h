// The firmware progress dialog frmProgress. As an upload follow-up
// (m_lMode 1) it polls the camera's image control every 100 ms for the
// upload's outcome and progress, tells the camera to finish once the file
// is sent, resets it and counts down 10 s while the camera restarts; as a
// plain countdown (m_lMode 0) it runs OpTime milliseconds. It unloads
// itself when its work is over, which ends the caller's modal wait; its
// close box and the Escape key do nothing.
//
// The follow-up never waits without end: an upload that shows no progress
// for 30 s, a camera that does not report the finish within 120 s after the
// file was sent, an upload error and an answer it cannot read each end it
// with the failure message, and Succeeded() tells the caller how it went.
#pragma once

#include <QDialog>

#include <cstdint>
#include <string>

#include "platform/ui/runtime.h"
#include "platform/ui/timer.h"
#include "pv/viewer/core/global_state.h"

class QLabel;
class QProgressBar;

namespace pv::viewer {

class CameraSlots;

class frmProgress : public QDialog {
public:
    static constexpr int kBarMaximum = 1000;
    static constexpr ui::Milliseconds kInterval{100};
    static constexpr ui::Milliseconds kUploadStallBound{30000};
    static constexpr ui::Milliseconds kFinishBound{120000};

    frmProgress(GlobalState& state, ui::Runtime& runtime, const CameraSlots& cameraSlots,
                QWidget* owner);
    ~frmProgress() override;

    std::int16_t m_iCam = 0;   // slot whose image control is followed
    std::int32_t m_lMode = 0;  // 0 countdown, 1 upload follow-up
    std::int32_t OpTime = 0;   // countdown length in ms; 0 none given
    // Sets the window caption of the current mode.
    void ChangeCaption();

    // Message1 to Message3 of the dialog's section (1 to 3).
    const std::string& Message(int number) const;
    // True when the dialog ended at the end of its countdown.
    bool Succeeded() const { return succeeded_; }

    QProgressBar* progressbar;
    QLabel* lblProgress;
    QLabel* lblComplete;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void Activate();
    void Tick();
    void CountdownTick();
    void UploadTick();
    // Hides the dialog, shows the message (1 or 2) and unloads.
    void End(int message);

    GlobalState& state_;
    ui::Runtime& runtime_;
    const CameraSlots& slots_;
    ui::Timer timer_;
    int step_ = 0;
    std::string caption0_;
    std::string caption1_;
    std::string messages_[3];
    bool succeeded_ = false;
    bool ended_ = false;
    // The follow-up's bounds: when the progress last rose, and when the
    // camera was first asked to finish (-1: not yet).
    double lastProgress_ = -1;
    std::int64_t lastProgressTick_ = 0;
    std::int64_t finishSinceTick_ = -1;
};

}  // namespace pv::viewer
