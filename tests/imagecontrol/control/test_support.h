// Helpers of the foundation tests: the Qt application for the whole test
// program, an event sink that records what it receives, and a loopback
// listener that accepts connections into its backlog and never answers.
#pragma once

#include <chrono>
#include <cstdint>
#include <mutex>
#include <span>
#include <vector>

#include "platform/dispatch/events.h"
#include "platform/dispatch/variant.h"
#include "recording_sink.h"

namespace pv::foundation_test {

using testkit::RecordedEvent;

class RecordingSink : public testkit::RecordingSink {
public:
    // The lEvent values of the GetImageEvent events received, in order.
    std::vector<int32_t> imageEvents() const;
};

// Pumps the window thread's messages until `count` GetImageEvent events have
// arrived or the time-out passed.
bool PumpUntilImageEvents(const RecordingSink& sink, std::size_t count,
                          std::chrono::milliseconds timeout = std::chrono::seconds(10));

// A TCP listener on 127.0.0.1 at an ephemeral port that never accepts:
// connects complete in its backlog, and nothing is ever sent.
class SilentListener {
public:
    SilentListener();
    ~SilentListener();
    SilentListener(const SilentListener&) = delete;
    SilentListener& operator=(const SilentListener&) = delete;
    int port() const { return port_; }

private:
    int fd_ = -1;
    int port_ = 0;
};

// Open file descriptors of this process.
std::size_t OpenDescriptorCount();

}  // namespace pv::foundation_test
