/*
 * Plays the UI runtime from a script, with time that moves only when its methods move it. The
 * clock is tick_, in milliseconds, added to start_; Advance, Sleep and PumpUntil push it on, and
 * FireDueTimers runs the ticks that have fallen due. Timer slots share the Timers list with the
 * runtime and find the clock through it. Answers for boxes, file dialogs and modal forms are
 * queued beforehand and taken in order as the program asks, and what was asked is recorded.
 */
#include "platform/ui/fake_runtime.h"

#include <QCoreApplication>
#include <QDialog>

#include <algorithm>

namespace pv::ui {

struct FakeRuntime::TimerState {
    std::function<void()> tick;
    bool running = false;
    int64_t period = 0;
    int64_t due = 0;
    uint64_t order = 0;  // start order, for timers due at the same tick
};

struct FakeRuntime::Timers {
    std::vector<std::shared_ptr<TimerState>> all;
    const int64_t* tick = nullptr;
    uint64_t nextOrder = 0;
};

namespace {

// Holds the list weakly, so a slot may outlive the runtime: Start then only leaves the timer
// stopped.
class FakeTimerSlot : public TimerSlot {
public:
    FakeTimerSlot(std::weak_ptr<FakeRuntime::Timers> timers,
                  std::shared_ptr<FakeRuntime::TimerState> state)
        : timers_(std::move(timers)), state_(std::move(state)) {}
    ~FakeTimerSlot() override {
        state_->running = false;
        if (auto timers = timers_.lock()) {
            std::erase(timers->all, state_);
        }
    }
    // Starting a running timer again counts the period from now and puts it behind others due at
    // the same time; a period of 0 or less stops it.
    void Start(Milliseconds period) override {
        auto timers = timers_.lock();
        if (!timers || period.count() <= 0) {
            state_->running = false;
            return;
        }
        state_->running = true;
        state_->period = period.count();
        state_->due = *timers->tick + period.count();
        state_->order = timers->nextOrder++;
    }
    void Stop() override { state_->running = false; }

private:
    std::weak_ptr<FakeRuntime::Timers> timers_;
    std::shared_ptr<FakeRuntime::TimerState> state_;
};

void ProcessQtEvents() {
    if (QCoreApplication::instance() != nullptr) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
}

std::string AnswerName(MsgBoxResult answer) {
    switch (answer) {
        case vbOK:
            return "vbOK";
        case vbCancel:
            return "vbCancel";
        case vbAbort:
            return "vbAbort";
        case vbRetry:
            return "vbRetry";
        case vbIgnore:
            return "vbIgnore";
        case vbYes:
            return "vbYes";
        case vbNo:
            return "vbNo";
    }
    return std::to_string(static_cast<int>(answer));
}

}  // namespace

FakeRuntime::FakeRuntime()
    // A fixed, ordinary working day: 2024-03-14 09:30:00 UTC.
    : start_(std::chrono::system_clock::time_point(std::chrono::seconds(1710408600))),
      timers_(std::make_shared<Timers>()) {
    timers_->tick = &tick_;
}

FakeRuntime::~FakeRuntime() = default;

std::chrono::system_clock::time_point FakeRuntime::Now() const {
    return start_ + Milliseconds(tick_);
}

void FakeRuntime::SetNow(std::chrono::system_clock::time_point now) {
    // Solved for start_ so that Now gives `now` at once while tick_, and with it the due times,
    // stays as it is.
    start_ = now - Milliseconds(tick_);
}

std::size_t FakeRuntime::RunningTimers() const {
    return static_cast<std::size_t>(std::count_if(timers_->all.begin(), timers_->all.end(),
                                                  [](const auto& t) { return t->running; }));
}

std::optional<int64_t> FakeRuntime::NextDue() const {
    std::optional<int64_t> next;
    for (const auto& timer : timers_->all) {
        if (timer->running && (!next || timer->due < *next)) {
            next = timer->due;
        }
    }
    return next;
}

// A timer of period 100 due at 100 but first looked at when the clock is at 350 ticks once and is
// due again at 351.
void FakeRuntime::FireDueTimers() {
    while (true) {
        // The list is searched afresh for each tick, because a tick may create, start or destroy
        // timers.
        std::shared_ptr<TimerState> first;
        for (const auto& timer : timers_->all) {
            if (timer->running && timer->due <= tick_ &&
                (!first || timer->due < first->due ||
                 (timer->due == first->due && timer->order < first->order))) {
                first = timer;
            }
        }
        if (!first) {
            return;
        }
        // The next tick counts from this one, as a window timer does; a tick
        // that came late (after a Sleep) is not repeated for the time lost.
        first->due = std::max(first->due + first->period, tick_ + 1);
        // `first` keeps the state alive if the tick destroys its timer.
        std::function<void()> tick = first->tick;
        // The due time has already moved on, so a tick that calls DoEvents does not enter itself
        // again at the same clock value.
        tick();
        ProcessQtEvents();
    }
}

// Goes from due time to due time: a timer of period 40 started at 0 ticks at 40 and 80 during
// Advance(100), and the clock then stops at 100.
void FakeRuntime::Advance(Milliseconds time) {
    const int64_t target = tick_ + std::max<int64_t>(time.count(), 0);
    ProcessQtEvents();
    FireDueTimers();
    while (true) {
        const std::optional<int64_t> next = NextDue();
        if (!next || *next > target) {
            break;
        }
        tick_ = std::max(tick_, *next);
        FireDueTimers();
    }
    // A tick that slept may have passed the target; the clock must not go back.
    tick_ = std::max(tick_, target);
    ProcessQtEvents();
}

// Only the clock moves: timers that fall due meanwhile wait for the next DoEvents, Advance or
// PumpUntil.
void FakeRuntime::Sleep(Milliseconds time) {
    tick_ += std::max<int64_t>(time.count(), 0);
}

void FakeRuntime::DoEvents() {
    ProcessQtEvents();
    FireDueTimers();
}

// The condition is tested before the bound, so a bound of 0 still gives one test.
bool FakeRuntime::PumpUntil(const std::function<bool()>& condition, Milliseconds bound) {
    const int64_t deadline = tick_ + std::max<int64_t>(bound.count(), 0);
    constexpr int64_t kStep = 10;
    while (true) {
        DoEvents();
        if (condition()) {
            return true;
        }
        if (tick_ >= deadline) {
            return false;
        }
        // Steps are at most 10 long and stop at a due time: with one tick due at 4 and a deadline
        // of 25 the clock goes 4, 14, 24, 25.
        int64_t next = std::min(deadline, tick_ + kStep);
        if (const auto due = NextDue(); due && *due > tick_) {
            next = std::min(next, *due);
        }
        tick_ = next;
    }
}

std::unique_ptr<TimerSlot> FakeRuntime::CreateTimer(std::function<void()> onTick) {
    auto state = std::make_shared<TimerState>();
    state->tick = std::move(onTick);
    timers_->all.push_back(state);
    return std::make_unique<FakeTimerSlot>(timers_, std::move(state));
}

void FakeRuntime::AnswerNextBox(MsgBoxResult answer) {
    boxAnswers_.push_back(answer);
}

void FakeRuntime::OnNextModal(std::function<void(QDialog&)> operatorActions) {
    modalActions_.push_back(std::move(operatorActions));
}

void FakeRuntime::AnswerNextFileDialog(std::optional<std::filesystem::path> answer) {
    fileAnswers_.push_back(std::move(answer));
}

void FakeRuntime::ClearRecords() {
    boxes_.clear();
    modalForms_.clear();
    fileDialogs_.clear();
    pointerChanges_.clear();
}

MsgBoxResult FakeRuntime::MsgBox(std::string_view prompt, int style, std::string_view title) {
    Box box{std::string(prompt), style, title.empty() ? AppTitle() : std::string(title),
            DefaultAnswerOf(style)};
    if (!boxAnswers_.empty()) {
        const MsgBoxResult scripted = boxAnswers_.front();
        boxAnswers_.pop_front();
        const std::vector<MsgBoxResult> offered = ButtonsOf(style);
        // An answer the box does not offer is used up and noted in scriptProblems_, and the box
        // gets its default answer.
        if (std::find(offered.begin(), offered.end(), scripted) != offered.end()) {
            box.answer = scripted;
        } else {
            scriptProblems_.push_back("the answer " + AnswerName(scripted) +
                                      " is not a button of the box \"" + box.prompt + "\"");
        }
    }
    boxes_.push_back(box);
    return box.answer;
}

int FakeRuntime::ShowModal(QDialog& dialog) {
    modalForms_.push_back(dialog.objectName().toStdString());
    if (modalActions_.empty()) {
        return QDialog::Rejected;
    }
    std::function<void(QDialog&)> actions = std::move(modalActions_.front());
    // Taken off before it runs, so a form opened by the actions gets the next entry.
    modalActions_.pop_front();
    // Clears a result left from an earlier showing, in case the actions only hide the form.
    dialog.setResult(QDialog::Rejected);
    dialog.setModal(true);
    dialog.show();
    ProcessQtEvents();
    actions(dialog);
    // A form the actions left open is closed as cancelled.
    if (dialog.isVisible()) {
        dialog.reject();
    }
    ProcessQtEvents();
    return dialog.result();
}

std::optional<std::filesystem::path> FakeRuntime::FileDialog(const FileDialogOptions& options,
                                                             bool save) {
    std::optional<std::filesystem::path> answer;
    if (!fileAnswers_.empty()) {
        answer = std::move(fileAnswers_.front());
        fileAnswers_.pop_front();
    }
    // Also recorded when no answer was queued; the caller then gets nullopt.
    fileDialogs_.push_back({save, options, answer});
    return answer;
}

std::optional<std::filesystem::path> FakeRuntime::OpenFileDialog(const FileDialogOptions& options) {
    return FileDialog(options, false);
}

std::optional<std::filesystem::path> FakeRuntime::SaveFileDialog(const FileDialogOptions& options) {
    return FileDialog(options, true);
}

void FakeRuntime::SetPointer(PointerShape shape) {
    pointer_ = shape;
    pointerChanges_.push_back({tick_, shape});
}

}  // namespace pv::ui
