/*
 * Builds three constant tables that tie key names to places in a camera record, a schedule entry
 * and a motion region, and hands them out as spans. A camera row holds one accessor to write from
 * and one to read into, plus the rule for a missing value, so reading and writing share one list.
 * Two rows carry no key and mark where the schedule and region keys belong. Moving a row moves its
 * key in the stored section.
 */
#include "camera_profile_keys.h"

#include <array>

namespace pv::viewer::profile_keys {

namespace {

// Accessors of the record's fields, usable in constant tables.
#define PV_FIELD(type, expr) (+[](CameraRecord& c) -> type& { return c.expr; })

// Short names keep the rows readable. kFive gives 5 to numeric fields only; on a bool or a text,
// SetFromText falls through to clearing.
constexpr auto kKeep = WhenMissing::kUnchanged;
constexpr auto kClear = WhenMissing::kClear;
constexpr auto kFive = WhenMissing::kFive;

// The usual row: one accessor serves both directions, the text is stored unprotected, and the
// limit stays 0, so a number is not treated as a count.
constexpr CameraKey Key(std::string_view key, CameraField field, WhenMissing missing) {
    return CameraKey{Row::kField, key, field, field, true, false, missing};
}

// A missing count becomes 0 instead of keeping its old value, so entries from an earlier load are
// not counted again.
constexpr CameraKey Count(std::string_view key, CameraField field, std::int32_t limit) {
    return CameraKey{Row::kField, key, field, field, true, false, WhenMissing::kClear, limit};
}

// SupplyPT and SupplyTrig are written twice: the first two rows are write-only, and "PT" and
// "Trig" further down are the keys read back into the same fields. DetectRegionCount stands before
// the region row, so a reader going in order knows the count by then. The schedule and region rows
// hold null accessors, so test the row kind before calling one.
constexpr std::array kCameraKeys = {
    CameraKey{Row::kField, "SupplyPT", PV_FIELD(bool, SupplyPT), PV_FIELD(bool, SupplyPT), false},
    CameraKey{Row::kField, "SupplyTrig", PV_FIELD(bool, SupplyTrig), PV_FIELD(bool, SupplyTrig),
              false},
    Key("Enable", PV_FIELD(bool, Enable), kKeep),
    Key("Assign", PV_FIELD(bool, Assign), kKeep),
    CameraKey{Row::kField, "UserName", PV_FIELD(std::string, UserName),
              PV_FIELD(std::string, UserName), true, false, kKeep, 0, true},
    CameraKey{Row::kField, "Password", PV_FIELD(std::string, Password),
              PV_FIELD(std::string, Password), true, true, kKeep, 0, true},
    Key("IPAddress", PV_FIELD(std::string, IPAddress), kKeep),
    Key("MacAddress", PV_FIELD(std::string, MacAddress), kKeep),
    Key("Protocol", PV_FIELD(std::int32_t, Protocol), kKeep),
    Key("IsLocalCamera", PV_FIELD(bool, IsLocalCamera), kKeep),
    Key("Port", PV_FIELD(std::int32_t, Port), kKeep),
    Key("FWVersion", PV_FIELD(std::string, FWVersion), kKeep),
    Key("HWVersion", PV_FIELD(std::string, HWVersion), kKeep),
    Key("ROMVersion", PV_FIELD(std::string, ROMVersion), kKeep),
    Key("ServerName", PV_FIELD(std::string, ServerName), kKeep),
    Key("ServerLocation", PV_FIELD(std::string, ServerLocation), kKeep),
    Key("ServerModel", PV_FIELD(std::string, ServerModel), kKeep),
    Key("RotateAngle", PV_FIELD(std::int32_t, RotateAngle), kClear),
    // Written from the chosen mode, read into the mode to restore at start.
    CameraKey{Row::kField, "RecordMode", PV_FIELD(std::int32_t, RecordMode),
              PV_FIELD(std::int32_t, RestoreRecordMode), true, false, kClear},
    Count("ScheduleCount", PV_FIELD(std::int32_t, ScheduleCount), kScheduleEntries),
    CameraKey{Row::kSchedules},
    Key("Sensitivity", PV_FIELD(std::int32_t, Sensitivity), kKeep),
    Key("Alarm", PV_FIELD(std::int32_t, Alarm), kKeep),
    Key("SendEmail", PV_FIELD(std::int32_t, SendEmail), kKeep),
    Key("PlayMusic", PV_FIELD(std::int32_t, PlayMusic), kClear),
    Key("MusicFile", PV_FIELD(std::string, MusicFile), kClear),
    Key("MusicInterval", PV_FIELD(std::int32_t, MusicInterval), kFive),
    Key("Trig1", PV_FIELD(std::int32_t, Triggers(1).Enabled), kKeep),
    Key("Trig1OnTime", PV_FIELD(std::int32_t, Triggers(1).OnTime), kFive),
    Key("Trig2", PV_FIELD(std::int32_t, Triggers(2).Enabled), kKeep),
    Key("Trig2OnTime", PV_FIELD(std::int32_t, Triggers(2).OnTime), kFive),
    Key("DetectMode", PV_FIELD(std::int16_t, DetectMode), kClear),
    Count("DetectRegionCount", PV_FIELD(std::int16_t, DetectRegionCount), kMotionRegions),
    Key("PT", PV_FIELD(bool, SupplyPT), kClear),
    Key("Trig", PV_FIELD(bool, SupplyTrig), kClear),
    CameraKey{Row::kRegions},
    Key("ImageWidth", PV_FIELD(std::int32_t, ImageWidth), kClear),
    Key("ImageHeight", PV_FIELD(std::int32_t, ImageHeight), kClear),
};

#undef PV_FIELD

// The unary plus turns the lambda into a plain function pointer, which the variant can hold in a
// constant table. The type must match the field exactly, because a reference to another integer
// type would not bind.
#define PV_SCHEDULE(type, name) (+[](ScheduleEntry& e) -> type& { return e.name; })

// The underscore belongs to the suffix: the mode of entry 2 is stored as SCHEDULE2_MODE.
constexpr std::array kScheduleKeys = {
    ScheduleKey{"_CHECK", PV_SCHEDULE(bool, CHECK)},
    ScheduleKey{"_MODE", PV_SCHEDULE(std::int32_t, MODE)},
    ScheduleKey{"_WeekOption", PV_SCHEDULE(std::int32_t, WeekOption)},
    ScheduleKey{"_DateStart", PV_SCHEDULE(std::string, DateStart)},
    ScheduleKey{"_DateStop", PV_SCHEDULE(std::string, DateStop)},
    ScheduleKey{"_TimeStart", PV_SCHEDULE(std::string, TimeStart)},
    ScheduleKey{"_TimeStop", PV_SCHEDULE(std::string, TimeStop)},
};

#undef PV_SCHEDULE

// All four fields have one type, so plain member pointers do. There is no underscore here: region
// 3 gives DetectRegion3Left.
constexpr std::array kRegionKeys = {
    RegionKey{"Bottom", &MotionRegion::Bottom},
    RegionKey{"Left", &MotionRegion::Left},
    RegionKey{"Right", &MotionRegion::Right},
    RegionKey{"Top", &MotionRegion::Top},
};

}  // namespace

// The span views a table with static storage, so it stays valid for the whole run.
std::span<const CameraKey> CameraKeys() {
    return kCameraKeys;
}
std::span<const ScheduleKey> ScheduleKeys() {
    return kScheduleKeys;
}
std::span<const RegionKey> RegionKeys() {
    return kRegionKeys;
}

}  // namespace pv::viewer::profile_keys
