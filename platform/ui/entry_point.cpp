/*
 * Runs a function and turns an exception into a text, which is logged to stderr and returned.
 */
#include "platform/ui/entry_point.h"

#include <cstdio>
#include <exception>

namespace pv::ui {

void LogUiProblem(std::string_view where, std::string_view message) {
    std::fprintf(stderr, "ui: %.*s: %.*s\n", static_cast<int>(where.size()), where.data(),
                 static_cast<int>(message.size()), message.data());
}

std::string RunGuarded(std::string_view where, const std::function<void()>& fn) {
    std::string problem;
    try {
        fn();
        return problem;
    } catch (const std::exception& e) {
        problem = e.what();
        // An empty result means success, so an exception with an empty what() needs a text of its
        // own.
        if (problem.empty()) {
            problem = "error";
        }
    } catch (...) {
        problem = "unknown error";
    }
    LogUiProblem(where, problem);
    return problem;
}

}  // namespace pv::ui
