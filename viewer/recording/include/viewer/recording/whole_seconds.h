// The alarm timers count in whole clock seconds: times are kept cut to the
// second, and a span is the difference of two such times.
#pragma once

#include <chrono>
#include <cstdint>

#include "platform/ui/runtime.h"
#include "pv/viewer/core/camera_record.h"

namespace pv::viewer {

inline DateTime WholeSecondsNow(const ui::Runtime& runtime) {
    return std::chrono::floor<std::chrono::seconds>(runtime.Now());
}

inline std::int64_t WholeSecondsBetween(DateTime earlier, DateTime later) {
    return (std::chrono::floor<std::chrono::seconds>(later) -
            std::chrono::floor<std::chrono::seconds>(earlier))
        .count();
}

}  // namespace pv::viewer
