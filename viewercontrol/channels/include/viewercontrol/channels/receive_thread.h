// The receive thread of an open control. Stop asks the session to end,
// wakes it from every wait, and waits within a bound: a thread that ended
// is joined; one that did not is let go, still holding the session that
// owns everything it uses, so nothing it may touch is ever freed under it.
#pragma once

#include <chrono>
#include <memory>
#include <thread>

#include "viewercontrol/channels/receive_session.h"

namespace pv::viewercontrol {

class ReceiveThread {
public:
    ReceiveThread() = default;
    ~ReceiveThread();
    ReceiveThread(const ReceiveThread&) = delete;
    ReceiveThread& operator=(const ReceiveThread&) = delete;

    // Runs session->Run() on a new thread; false when none could be made.
    bool Start(std::shared_ptr<ReceiveSession> session);
    // True when the thread ended within `bound` and was joined.
    bool Stop(std::chrono::milliseconds bound);
    bool Running() const { return thread_.joinable(); }

private:
    std::shared_ptr<ReceiveSession> session_;
    std::thread thread_;
};

}  // namespace pv::viewercontrol
