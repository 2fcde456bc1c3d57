/*
 * Carries SIGTERM and SIGINT from a signal handler into the Qt event loop. OnSignal writes one
 * byte to a socket pair, and a QSocketNotifier on the other end empties it and runs the callback.
 * The handler finds its socket through a global, so only one object should exist at a time.
 */
#include "viewer/app/termination_signals.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QSocketNotifier>

namespace pv::viewer {

namespace {

// The write end of the pipe from the signal handler to the UI thread.
int g_signalWrite = -1;

void OnSignal(int) {
    const char byte = 1;
    // Only async-signal-safe calls here; a full pipe drops the byte, as one
    // pending close is enough.
    [[maybe_unused]] const ssize_t written = ::write(g_signalWrite, &byte, 1);
}

}  // namespace

struct TerminationSignals::Impl {
    int fds[2] = {-1, -1};
    std::unique_ptr<QSocketNotifier> notifier;
    struct sigaction oldTerm {};
    struct sigaction oldInt {};
};

TerminationSignals::TerminationSignals(std::function<void()> onSignal)
    : impl_(std::make_unique<Impl>()) {
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, impl_->fds) != 0) {
        return;
    }
    // Must be set before the handlers are installed, as a signal may arrive right after sigaction.
    g_signalWrite = impl_->fds[0];
    impl_->notifier = std::make_unique<QSocketNotifier>(impl_->fds[1], QSocketNotifier::Read);
    const int readEnd = impl_->fds[1];
    QObject::connect(impl_->notifier.get(), &QSocketNotifier::activated,
                     [readEnd, onSignal = std::move(onSignal)] {
                         char buffer[16];
                         // Reads until the non-blocking socket is empty, so signals that arrive
                         // close together lead to one callback.
                         while (::read(readEnd, buffer, sizeof buffer) > 0) {
                         }
                         onSignal();
                     });
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, &impl_->oldTerm);
    sigaction(SIGINT, &action, &impl_->oldInt);
}

TerminationSignals::~TerminationSignals() {
    // Without a socket pair the constructor installed no handlers, so there is nothing to restore.
    if (impl_->fds[0] < 0) {
        return;
    }
    sigaction(SIGTERM, &impl_->oldTerm, nullptr);
    sigaction(SIGINT, &impl_->oldInt, nullptr);
    g_signalWrite = -1;
    impl_->notifier.reset();
    ::close(impl_->fds[0]);
    ::close(impl_->fds[1]);
}

}  // namespace pv::viewer
