// The Runtime of the programs, over Qt: QTimer, the event loop, QMessageBox,
// QFileDialog, the override cursor and the primary screen.
#pragma once

#include "platform/ui/runtime.h"

namespace pv::ui {

// Keeps little between calls: dialogs live for one call and timers belong to whoever asked for
// them. A QApplication must exist before it shows dialogs or sets the pointer.
class QtRuntime : public Runtime {
public:
    QtRuntime();

    std::chrono::system_clock::time_point Now() const override;
    int64_t TickCount() const override;
    void Sleep(Milliseconds time) override;
    void DoEvents() override;
    bool PumpUntil(const std::function<bool()>& condition, Milliseconds bound) override;
    // The caller owns the slot, and destroying it ends the ticks.
    std::unique_ptr<TimerSlot> CreateTimer(std::function<void()> onTick) override;
    MsgBoxResult MsgBox(std::string_view prompt, int style = vbOKOnly,
                        std::string_view title = {}) override;
    int ShowModal(QDialog& dialog) override;
    std::optional<std::filesystem::path> OpenFileDialog(const FileDialogOptions& options) override;
    std::optional<std::filesystem::path> SaveFileDialog(const FileDialogOptions& options) override;
    void SetPointer(PointerShape shape) override;
    PointerShape Pointer() const override { return pointer_; }
    Point CursorPosition() const override;
    ScreenSize Screen() const override;

private:
    // Shared by the open and the save dialog; `save` chooses the mode and whether the overwrite
    // option matters.
    std::optional<std::filesystem::path> FileDialog(const FileDialogOptions& options, bool save);

    // The shape SetPointer last applied; it must change only together with Qt's override cursor.
    PointerShape pointer_ = PointerShape::Default;
};

}  // namespace pv::ui
