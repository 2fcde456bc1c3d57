/*
 * Runs one piece of work inside a dialog and closes the dialog when it is done. The first show
 * queues RunWork, which raises working_ around the work and then accepts. While the work runs,
 * reject leaves the window open and sets a flag that the work can poll.
 */
#include "wizard/access/busy_window.h"

#include <QLabel>
#include <QMetaObject>
#include <QShowEvent>

namespace pv::wizard {

BusyWindow::BusyWindow(const char* name, const QString& caption, const QString& text,
                       QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::FramelessWindowHint) {
    setObjectName(name);
    setWindowTitle(caption);
    if (owner != nullptr) {
        setWindowIcon(owner->windowIcon());
    }
    LabDisp = new QLabel(text, this);
    LabDisp->setObjectName("LabDisp");
    LabDisp->setAlignment(Qt::AlignCenter);
}

void BusyWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A later show must not run the work a second time.
    if (!started_) {
        started_ = true;
        // After the modal loop has started, so the window is drawn first.
        QMetaObject::invokeMethod(
            this, [this] { RunWork(); }, Qt::QueuedConnection);
    }
}

void BusyWindow::RunWork() {
    working_ = true;
    if (work_) {
        work_();
    }
    working_ = false;
    accept();
}

void BusyWindow::reject() {
    cancelRequested_ = true;
    if (!working_) {
        QDialog::reject();
    }
}

}  // namespace pv::wizard
