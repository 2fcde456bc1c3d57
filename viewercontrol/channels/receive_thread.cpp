/*
 * Runs a session on its own thread and ends it within a bound; Start first stops a thread still
 * held.
 */
#include "viewercontrol/channels/receive_thread.h"

#include <system_error>

namespace pv::viewercontrol {

ReceiveThread::~ReceiveThread() {
    Stop(std::chrono::milliseconds(0));
}

bool ReceiveThread::Start(std::shared_ptr<ReceiveSession> session) {
    Stop(std::chrono::milliseconds(0));
    try {
        // The lambda's own copy of the pointer keeps the session alive after Stop detaches the
        // thread and resets session_.
        thread_ = std::thread([session] { session->Run(); });
    } catch (const std::system_error&) {
        return false;
    }
    session_ = std::move(session);
    return true;
}

bool ReceiveThread::Stop(std::chrono::milliseconds bound) {
    if (!thread_.joinable()) {
        return true;
    }
    session_->RequestStop();
    const bool ended = session_->WaitEnded(bound);
    if (ended) {
        thread_.join();
    } else {
        thread_.detach();
    }
    session_.reset();
    return ended;
}

}  // namespace pv::viewercontrol
