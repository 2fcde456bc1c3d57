// The one way a program reads the time, waits, pumps events, runs timers,
// shows message boxes, modal forms and file dialogs, sets the pointer shape
// and asks for the screen: QtRuntime in the programs, FakeRuntime in tests
// (a virtual clock advanced by the test, scripted answers, a record of what
// was shown). Every wait has a bound. Use on the UI thread only.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QDialog;

namespace pv::ui {

using Milliseconds = std::chrono::milliseconds;

// Message box styles: one button set, plus one icon, plus one default
// button, added together as the old message box function takes them.
enum MsgBoxStyle : int {
    vbOKOnly = 0,
    vbOKCancel = 1,
    vbAbortRetryIgnore = 2,
    vbYesNoCancel = 3,
    vbYesNo = 4,
    vbRetryCancel = 5,
    vbCritical = 16,
    vbQuestion = 32,
    vbExclamation = 48,
    vbInformation = 64,
    vbDefaultButton1 = 0,
    vbDefaultButton2 = 256,
    vbDefaultButton3 = 512,
};

// What a message box returns: the button chosen.
enum MsgBoxResult : int {
    vbOK = 1,
    vbCancel = 2,
    vbAbort = 3,
    vbRetry = 4,
    vbIgnore = 5,
    vbYes = 6,
    vbNo = 7,
};

// The buttons of a style, in the order shown; empty for an unknown set.
std::vector<MsgBoxResult> ButtonsOf(int style);
// The answer of the style's default button (the first when it names none).
MsgBoxResult DefaultAnswerOf(int style);

// A file dialog filter as Qt takes it: one "description (patterns)" entry per
// pair of the "|"-joined filter text (an incomplete last pair is dropped).
std::vector<std::string> NameFiltersOf(std::string_view filter);

struct FileDialogOptions {
    std::string title;
    // Pairs of a description and its patterns, all joined by "|", patterns
    // of one pair separated by ";": "JPEG Image (*.jpg)|*.jpg|All (*.*)|*.*".
    std::string filter;
    int filterIndex = 0;  // 1 the first pair; 0 counts as 1
    std::filesystem::path initialFolder;
    std::string fileName;       // the name offered at first
    bool askOverwrite = false;  // save: ask before replacing an existing file
};

enum class PointerShape { Default, Hourglass };

struct ScreenSize {
    int width = 0;
    int height = 0;
};

struct Point {
    int x = 0;
    int y = 0;
};

// A periodic timer of the runtime. Start restarts the count; a stopped timer
// never ticks.
class TimerSlot {
public:
    virtual ~TimerSlot() = default;
    virtual void Start(Milliseconds period) = 0;
    virtual void Stop() = 0;
};

class Runtime {
public:
    virtual ~Runtime() = default;

    // Local wall-clock time, and milliseconds of a steady clock.
    virtual std::chrono::system_clock::time_point Now() const = 0;
    virtual int64_t TickCount() const = 0;

    // Blocks the UI thread; nothing else runs meanwhile.
    virtual void Sleep(Milliseconds time) = 0;
    // Handles what is pending (input, timers, posted work), then returns.
    virtual void DoEvents() = 0;
    // Handles events until condition() holds or `bound` has passed; returns
    // condition(). The bound is required: no wait is without one.
    virtual bool PumpUntil(const std::function<bool()>& condition, Milliseconds bound) = 0;

    // A timer that calls onTick on the UI thread; see ui::Timer.
    virtual std::unique_ptr<TimerSlot> CreateTimer(std::function<void()> onTick) = 0;

    // A message box; an empty title gives the application title.
    virtual MsgBoxResult MsgBox(std::string_view prompt, int style = vbOKOnly,
                                std::string_view title = {}) = 0;
    // Shows the dialog modal and returns its result (QDialog::Accepted or
    // Rejected, or what the dialog passed to done()).
    virtual int ShowModal(QDialog& dialog) = 0;
    // The chosen file, or nullopt when the operator cancelled.
    virtual std::optional<std::filesystem::path> OpenFileDialog(
        const FileDialogOptions& options) = 0;
    virtual std::optional<std::filesystem::path> SaveFileDialog(
        const FileDialogOptions& options) = 0;

    virtual void SetPointer(PointerShape shape) = 0;
    virtual PointerShape Pointer() const = 0;
    // The mouse cursor's position on the screen, in pixels.
    virtual Point CursorPosition() const = 0;
    virtual ScreenSize Screen() const = 0;

    void SetAppTitle(std::string title) { appTitle_ = std::move(title); }
    const std::string& AppTitle() const { return appTitle_; }

private:
    std::string appTitle_;
};

// The hourglass for the length of a blocking call, and the default pointer
// on every way out of it (Restore gives it back earlier, before a box).
class HourglassWhile {
public:
    explicit HourglassWhile(Runtime& runtime) : runtime_(runtime) {
        runtime_.SetPointer(PointerShape::Hourglass);
    }
    ~HourglassWhile() { Restore(); }
    HourglassWhile(const HourglassWhile&) = delete;
    HourglassWhile& operator=(const HourglassWhile&) = delete;
    void Restore() { runtime_.SetPointer(PointerShape::Default); }

private:
    Runtime& runtime_;
};

}  // namespace pv::ui
