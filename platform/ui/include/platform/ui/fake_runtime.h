// The Runtime of tests: a virtual clock that only the test (and Sleep)
// moves, timers that fire as it moves, scripted answers to message boxes,
// modal forms and file dialogs, and a record of everything shown. Qt events
// that are pending (posted work, deleted widgets) are handled whenever the
// fake pumps.
#pragma once

#include <deque>
#include <map>
#include <memory>
#include <vector>

#include "platform/ui/runtime.h"

namespace pv::ui {

class FakeRuntime : public Runtime {
public:
    struct Box {
        std::string prompt;
        int style = 0;
        std::string title;
        MsgBoxResult answer = vbOK;
    };
    struct FileDialogShown {
        bool save = false;
        FileDialogOptions options;
        std::optional<std::filesystem::path> answer;
    };
    struct PointerChange {
        int64_t tick = 0;
        PointerShape shape = PointerShape::Default;
    };

    FakeRuntime();
    ~FakeRuntime() override;

    // --- the virtual clock
    // Moves the clock on; every timer that comes due on the way fires at its
    // time, in order, as often as it comes due.
    void Advance(Milliseconds time);
    void SetNow(std::chrono::system_clock::time_point now);
    // Running timers (enabled with an interval).
    std::size_t RunningTimers() const;

    // --- scripted answers, used in the order given
    void AnswerNextBox(MsgBoxResult answer);
    // The operator's part in the next modal form: fill it in, press its
    // buttons. A form still open afterwards is closed as cancelled.
    void OnNextModal(std::function<void(QDialog&)> operatorActions);
    void AnswerNextFileDialog(std::optional<std::filesystem::path> answer);
    void SetCursorPosition(Point at) { cursor_ = at; }
    void SetScreen(ScreenSize size) { screen_ = size; }

    // --- what was shown
    const std::vector<Box>& Boxes() const { return boxes_; }
    const std::vector<std::string>& ModalForms() const { return modalForms_; }
    const std::vector<FileDialogShown>& FileDialogs() const { return fileDialogs_; }
    const std::vector<PointerChange>& PointerChanges() const { return pointerChanges_; }
    // Scripting mistakes of the test (an answer that the box does not offer,
    // answers never used are not counted); a fixture checks it is empty.
    const std::vector<std::string>& ScriptProblems() const { return scriptProblems_; }
    void ClearRecords();

    // --- Runtime
    std::chrono::system_clock::time_point Now() const override;
    int64_t TickCount() const override { return tick_; }
    void Sleep(Milliseconds time) override;
    void DoEvents() override;
    bool PumpUntil(const std::function<bool()>& condition, Milliseconds bound) override;
    std::unique_ptr<TimerSlot> CreateTimer(std::function<void()> onTick) override;
    MsgBoxResult MsgBox(std::string_view prompt, int style = vbOKOnly,
                        std::string_view title = {}) override;
    int ShowModal(QDialog& dialog) override;
    std::optional<std::filesystem::path> OpenFileDialog(const FileDialogOptions& options) override;
    std::optional<std::filesystem::path> SaveFileDialog(const FileDialogOptions& options) override;
    void SetPointer(PointerShape shape) override;
    PointerShape Pointer() const override { return pointer_; }
    Point CursorPosition() const override { return cursor_; }
    ScreenSize Screen() const override { return screen_; }

    struct TimerState;
    struct Timers;

private:
    std::optional<std::filesystem::path> FileDialog(const FileDialogOptions& options, bool save);
    // Fires every running timer due at the current tick, earliest first.
    void FireDueTimers();
    std::optional<int64_t> NextDue() const;

    int64_t tick_ = 0;
    std::chrono::system_clock::time_point start_;
    std::shared_ptr<Timers> timers_;
    std::deque<MsgBoxResult> boxAnswers_;
    std::deque<std::function<void(QDialog&)>> modalActions_;
    std::deque<std::optional<std::filesystem::path>> fileAnswers_;
    std::vector<Box> boxes_;
    std::vector<std::string> modalForms_;
    std::vector<FileDialogShown> fileDialogs_;
    std::vector<PointerChange> pointerChanges_;
    std::vector<std::string> scriptProblems_;
    PointerShape pointer_ = PointerShape::Default;
    Point cursor_;
    ScreenSize screen_{1024, 768};
};

}  // namespace pv::ui
