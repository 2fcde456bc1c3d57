// The TFTP progress dialog frmTFTPProgress: it sends FirmwareFile to the
// camera at TFTPServer through its FirmwareSender, shows the percent sent,
// and when the transfer is done hides itself and runs frmProgress as a 50 s
// countdown while the camera writes the firmware and restarts. A transfer
// that fails, or shows no progress for 30 s, ends with the failure message.
// It unloads itself when its work is over; its close box does nothing.
#pragma once

#include <QDialog>

#include <functional>
#include <memory>
#include <string>

#include "platform/ui/runtime.h"
#include "platform/ui/timer.h"
#include "pv/viewer/core/global_state.h"
#include "viewer/settings/firmware_sender.h"

class QLabel;
class QProgressBar;

namespace pv::viewer {

class frmProgress;

class frmTFTPProgress : public QDialog {
public:
    enum TransferState : int { kIdle = 0, kSending = 1, kDone = 2, kFailed = 3 };
    static constexpr ui::Milliseconds kNoProgressBound{30000};
    static constexpr std::int32_t kCountdown = 50000;

    // `countdown` makes the frmProgress of the 50 s countdown.
    frmTFTPProgress(GlobalState& state, ui::Runtime& runtime,
                    std::unique_ptr<FirmwareSender> sender,
                    std::function<std::unique_ptr<frmProgress>()> countdown, QWidget* owner);
    ~frmTFTPProgress() override;

    std::string TFTPServer;
    std::string FirmwareFile;

    int State() const { return state_; }
    // Message1 to Message5 of the dialog's section (1 to 5).
    const std::string& Message(int number) const;

    QProgressBar* progressbar;
    QLabel* lblProgress;
    QLabel* lblComplete;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void Activate();
    void OnStatus(int status, int value);

    GlobalState& state_data_;
    ui::Runtime& runtime_;
    std::unique_ptr<FirmwareSender> sender_;
    std::function<std::unique_ptr<frmProgress>()> countdown_;
    ui::Timer tmrTimeOut_;
    int state_ = kIdle;
    bool activated_ = false;
    std::string messages_[5];
};

}  // namespace pv::viewer
