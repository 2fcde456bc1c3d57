/*
 * Carries out the Runtime calls with Qt widgets and the standard clocks, leaving event pumping to
 * the window module. Message boxes translate a numeric style into Qt buttons and an icon, then map
 * the clicked button back to a result; both file dialogs share one routine. Boxes and dialogs run
 * a nested event loop, so timers can tick and other handlers can run before the call returns,
 * whereas Sleep holds up the whole thread.
 */
#include "platform/ui/qt_runtime.h"

#include <QApplication>
#include <QCursor>
#include <QDialog>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include <thread>

#include "platform/window/window.h"

namespace pv::ui {

namespace {

// The QTimer is a member, so destroying the slot stops it and drops the connection. It repeats
// until stopped, and ticks only while events are being handled.
class QtTimerSlot : public TimerSlot {
public:
    explicit QtTimerSlot(std::function<void()> onTick) {
        QObject::connect(&timer_, &QTimer::timeout, [tick = std::move(onTick)] { tick(); });
    }
    // Starting a running timer begins its period anew; a period of 0 would tick on every pass of
    // the event loop.
    void Start(Milliseconds period) override { timer_.start(period); }
    void Stop() override { timer_.stop(); }

private:
    QTimer timer_;
};

// Each result has its own Qt button, which lets MsgBox find the result again from the button
// clicked.
QMessageBox::StandardButton ButtonFor(MsgBoxResult result) {
    switch (result) {
        case vbOK:
            return QMessageBox::Ok;
        case vbCancel:
            return QMessageBox::Cancel;
        case vbAbort:
            return QMessageBox::Abort;
        case vbRetry:
            return QMessageBox::Retry;
        case vbIgnore:
            return QMessageBox::Ignore;
        case vbYes:
            return QMessageBox::Yes;
        case vbNo:
            return QMessageBox::No;
    }
    return QMessageBox::Ok;
}

QMessageBox::Icon IconFor(int style) {
    // Cuts the icon out of the sum: vbYesNo + vbExclamation + vbDefaultButton2 is 4 + 48 + 256 =
    // 308, and 308 & 0x70 = 48, a warning. The whole field is compared because 48 also contains
    // the bits of 16 and 32.
    switch (style & 0x70) {
        case vbCritical:
            return QMessageBox::Critical;
        case vbQuestion:
            return QMessageBox::Question;
        case vbExclamation:
            return QMessageBox::Warning;
        case vbInformation:
            return QMessageBox::Information;
        default:
            return QMessageBox::NoIcon;
    }
}

}  // namespace

QtRuntime::QtRuntime() = default;

std::chrono::system_clock::time_point QtRuntime::Now() const {
    return std::chrono::system_clock::now();
}

int64_t QtRuntime::TickCount() const {
    // The steady clock's starting point is arbitrary, so only differences between two counts mean
    // anything; changes to the system time do not disturb them.
    return std::chrono::duration_cast<Milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void QtRuntime::Sleep(Milliseconds time) {
    if (time > Milliseconds(0)) {
        std::this_thread::sleep_for(time);
    }
}

void QtRuntime::DoEvents() {
    window::ProcessEvents();
}

bool QtRuntime::PumpUntil(const std::function<bool()>& condition, Milliseconds bound) {
    return window::PumpUntil(condition, bound);
}

std::unique_ptr<TimerSlot> QtRuntime::CreateTimer(std::function<void()> onTick) {
    return std::make_unique<QtTimerSlot>(std::move(onTick));
}

MsgBoxResult QtRuntime::MsgBox(std::string_view prompt, int style, std::string_view title) {
    std::vector<MsgBoxResult> buttons = ButtonsOf(style);
    if (buttons.empty()) {
        // An unknown button set still gives a box with OK, and the search after exec() has a
        // button to match.
        buttons = {vbOK};
    }
    const std::string caption = title.empty() ? AppTitle() : std::string(title);
    QMessageBox box(IconFor(style), QString::fromStdString(caption),
                    QString::fromUtf8(prompt.data(), static_cast<qsizetype>(prompt.size())),
                    QMessageBox::NoButton, QApplication::activeWindow());
    for (MsgBoxResult button : buttons) {
        box.addButton(ButtonFor(button));
    }
    box.setDefaultButton(ButtonFor(DefaultAnswerOf(style)));
    box.exec();
    const QAbstractButton* clicked = box.clickedButton();
    for (MsgBoxResult button : buttons) {
        // Compares the button objects themselves; `clicked` can be null when the box was closed
        // another way.
        if (clicked != nullptr && clicked == box.button(ButtonFor(button))) {
            return button;
        }
    }
    // Closed without a button: Cancel where the box has one, else its
    // default answer.
    for (MsgBoxResult button : buttons) {
        // A closed vbYesNoCancel box answers vbCancel; vbYesNo has no such button and falls
        // through to the default answer.
        if (button == vbCancel) {
            return vbCancel;
        }
    }
    return DefaultAnswerOf(style);
}

int QtRuntime::ShowModal(QDialog& dialog) {
    return dialog.exec();
}

std::optional<std::filesystem::path> QtRuntime::FileDialog(const FileDialogOptions& options,
                                                           bool save) {
    QFileDialog dialog(QApplication::activeWindow(), QString::fromStdString(options.title),
                       QString::fromStdString(options.initialFolder.string()));
    // Set first, because Qt wants this option settled before other properties of the dialog are
    // changed.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // Saving accepts a name that does not exist yet; opening insists on an existing file. Both
    // give a single file.
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (save && !options.askOverwrite) {
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
    }
    QStringList filters;
    for (const std::string& filter : NameFiltersOf(options.filter)) {
        filters << QString::fromStdString(filter);
    }
    // Without filters, Qt's own default stays in place.
    if (!filters.isEmpty()) {
        dialog.setNameFilters(filters);
        // Turns the count from 1 into a list position: 3 becomes 2, while 1, 0 and negative values
        // become 0. A position past the end, such as 4 with two filters, selects the first filter.
        const int index = options.filterIndex <= 1 ? 0 : options.filterIndex - 1;
        dialog.selectNameFilter(filters.value(index, filters.front()));
    }
    if (!options.fileName.empty()) {
        dialog.selectFile(QString::fromStdString(options.fileName));
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    return std::filesystem::path(dialog.selectedFiles().front().toStdString());
}

std::optional<std::filesystem::path> QtRuntime::OpenFileDialog(const FileDialogOptions& options) {
    return FileDialog(options, false);
}

std::optional<std::filesystem::path> QtRuntime::SaveFileDialog(const FileDialogOptions& options) {
    return FileDialog(options, true);
}

void QtRuntime::SetPointer(PointerShape shape) {
    // Qt stacks override cursors, so each shape change must push or pop exactly once. Two
    // Hourglass calls push once and the first Default removes it; a second Default, as when
    // HourglassWhile is restored early and then destroyed, does nothing.
    if (shape == pointer_) {
        return;
    }
    if (shape == PointerShape::Hourglass) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
    } else {
        QApplication::restoreOverrideCursor();
    }
    pointer_ = shape;
}

Point QtRuntime::CursorPosition() const {
    const QPoint at = QCursor::pos();
    return {at.x(), at.y()};
}

ScreenSize QtRuntime::Screen() const {
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Without a screen the size is 0 x 0.
    if (screen == nullptr) {
        return {};
    }
    // The full screen, including areas taken by panels or task bars.
    return {screen->geometry().width(), screen->geometry().height()};
}

}  // namespace pv::ui
