// The error box of a procedure that traps its own faults. A procedure run
// from a timer or from every camera event may fail on each run for the same
// reason (a skin element missing, a language text missing); its box is shown
// once, and again only after the procedure has succeeded in between, so a
// lasting fault never piles up boxes.
#pragma once

#include <string>

#include "platform/ui/runtime.h"

namespace pv::viewer {

class FailureBox {
public:
    FailureBox(ui::Runtime& runtime, std::string text)
        : runtime_(runtime), text_(std::move(text)) {}

    // Runs the procedure; a fault ends it, logs it and shows the box unless it
    // is already shown for this run of faults.
    template <class Procedure>
    void Run(Procedure&& procedure) {
        try {
            procedure();
            failing_ = false;
        } catch (const std::exception& fault) {
            Failed(fault.what());
        }
    }

private:
    void Failed(const char* what);

    ui::Runtime& runtime_;
    std::string text_;
    bool failing_ = false;
};

}  // namespace pv::viewer
