// A small borderless window that shows one label while its work runs: the
// work starts once the window is shown (inside its modal loop) and the
// window closes itself when the work returns. Esc and closing do nothing
// while the work runs; a window that offers a cancel says so through
// CancelRequested().
#pragma once

#include <QDialog>

#include <functional>

class QLabel;

namespace pv::wizard {

class BusyWindow : public QDialog {
public:
    BusyWindow(const char* name, const QString& caption, const QString& text, QWidget* owner);

    // The work to run on showing; the window accepts when it returns.
    void SetWork(std::function<void()> work) { work_ = std::move(work); }
    bool Working() const { return working_; }
    bool CancelRequested() const { return cancelRequested_; }

    QLabel* LabDisp;

    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void RunWork();

    std::function<void()> work_;
    bool started_ = false;
    bool working_ = false;
    bool cancelRequested_ = false;
};

}  // namespace pv::wizard
