// Key layout of one camera's section [Cam<n>] in the camera profile, in the
// order the keys are written. Tables only; camera_profile.cpp reads and
// writes by them.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "field_text.h"
#include "pv/viewer/core/camera_record.h"

namespace pv::viewer::profile_keys {

// Where a key's value lives in the record.
using CameraField = std::variant<bool& (*)(CameraRecord&), std::int16_t& (*)(CameraRecord&),
                                 std::int32_t& (*)(CameraRecord&), std::string& (*)(CameraRecord&)>;

using field_text::WhenMissing;

enum class Row {
    kField,      // one key
    kSchedules,  // the seven keys of each schedule entry 1 to 5
    kRegions,    // the four keys of each region 1 to DetectRegionCount
};

struct CameraKey {
    Row row = Row::kField;
    std::string_view key;
    CameraField write_from;
    CameraField read_into;
    bool readable = true;  // false: written only
    bool protect = false;  // stored in the protected form
    WhenMissing missing = WhenMissing::kUnchanged;
    std::int32_t limit = 0;  // above 0: a count, held to 0..limit on reading
    // A key that is there gives its value even when it is empty: a camera
    // without a user name or password keeps the empty text after a reload
    // instead of the placeholder of a free slot.
    bool empty_is_value = false;
};

std::span<const CameraKey> CameraKeys();

using ScheduleField = std::variant<bool& (*)(ScheduleEntry&), std::int32_t& (*)(ScheduleEntry&),
                                   std::string& (*)(ScheduleEntry&)>;

// Suffixes after "SCHEDULE<j>"; every one reads as 0, false or empty when
// missing.
struct ScheduleKey {
    std::string_view suffix;
    ScheduleField field;
};

std::span<const ScheduleKey> ScheduleKeys();

// Suffixes after "DetectRegion<k>", in the order written; missing reads 0.
struct RegionKey {
    std::string_view suffix;
    std::int32_t MotionRegion::*field;
};

std::span<const RegionKey> RegionKeys();

}  // namespace pv::viewer::profile_keys
