// Helpers of the foundation tests: the Qt application for the whole test
// program and an event sink that records what it receives.
#pragma once

#include <chrono>
#include <cstdint>
#include <mutex>
#include <span>
#include <vector>

#include "platform/dispatch/events.h"
#include "platform/dispatch/variant.h"
#include "recording_sink.h"
#include "waits.h"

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
                          std::chrono::milliseconds timeout = testkit::kPatience);

}  // namespace pv::foundation_test
