// SIGTERM and SIGINT end Pelorix Pro as its exit command does: the main
// window closes on the UI thread, so the settings are saved and every camera
// is stopped (a session that logs out, a service manager that stops it).
#pragma once

#include <functional>
#include <memory>

class QObject;

namespace pv::viewer {

class TerminationSignals {
public:
    // `onSignal` runs on the UI thread, once per signal received.
    explicit TerminationSignals(std::function<void()> onSignal);
    ~TerminationSignals();
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace pv::viewer
