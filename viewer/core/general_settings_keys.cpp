/*
 * Ties each ini key of the general settings to the GlobalState field that holds it. Loading and
 * saving main.ini walk the same table, so a new plain setting there needs one row. The accessor in
 * a row returns a typed reference, which tells the caller how to convert the text. Rows for
 * main.ini say what a missing key does, while rows for Version.ini carry a default text instead.
 */
#include "general_settings_keys.h"

#include <array>

namespace pv::viewer::general_keys {

namespace {

// The unary plus turns the captureless lambda into a plain function pointer, and its return type
// picks the GlobalField alternative. The type must match the member exactly: a std::int32_t&
// cannot bind to a std::int16_t member, so a mismatched row does not compile.
#define PV_GLOBAL(type, name) (+[](GlobalState& g) -> type& { return g.name; })

// With this choice a missing ProxyServerPort stays at 8080 after InitDefaults.
constexpr auto kKeep = WhenMissing::kUnchanged;
constexpr auto kClear = WhenMissing::kClear;

constexpr MainKey Key(std::string_view key, GlobalField field, WhenMissing missing) {
    return MainKey{Row::kField, key, field, missing};
}

// The profile and storage rows are built without Key() because LoadMainIni handles them by row
// kind and ignores their missing setting.
constexpr std::array kMainIniKeys = {
    MainKey{Row::kProfileName, "CfgFileName", PV_GLOBAL(std::string, CfgFileName)},
    Key("BypassProxyServer", PV_GLOBAL(bool, BypassProxyServer), kClear),
    Key("EnableProxy", PV_GLOBAL(bool, EnableProxy), kClear),
    Key("ProxyServerAddress", PV_GLOBAL(std::string, ProxyServerAddress), kKeep),
    Key("ProxyServerPort", PV_GLOBAL(std::int32_t, ProxyServerPort), kKeep),
    Key("ReserveSpace", PV_GLOBAL(std::int16_t, ReserveSpace), kKeep),
    Key("SplitFileMode", PV_GLOBAL(std::int16_t, SplitFileMode), kKeep),
    Key("FileSize", PV_GLOBAL(std::int16_t, FileSize), kKeep),
    Key("FileTimeLimited", PV_GLOBAL(std::int16_t, FileTimeLimited), kKeep),
    MainKey{Row::kStorage, "StorageCount", PV_GLOBAL(std::int32_t, StorageCount)},
    Key("ActiveStorage", PV_GLOBAL(std::int32_t, ActiveStorage), kKeep),
    Key("UseRecycleFlag", PV_GLOBAL(std::int32_t, UseRecycleFlag), kKeep),
    Key("RecycleMode", PV_GLOBAL(std::int32_t, RecycleMode), kKeep),
    Key("RecycleSpaceValue", PV_GLOBAL(std::int32_t, RecycleSpaceValue), kKeep),
    Key("RecycleTime", PV_GLOBAL(std::int32_t, RecycleTime), kKeep),
    Key("MailTo", PV_GLOBAL(std::string, MailTo), kClear),
    Key("MailFrom", PV_GLOBAL(std::string, MailFrom), kClear),
    Key("MailServer", PV_GLOBAL(std::string, MailServer), kClear),
    Key("MailSubject", PV_GLOBAL(std::string, MailSubject), kClear),
    Key("MailUserName", PV_GLOBAL(std::string, MailUserName), kClear),
    MainKey{Row::kField, "MailPassword", PV_GLOBAL(std::string, MailPassword), kClear, true},
    Key("MailIntervalTime", PV_GLOBAL(std::int32_t, MailIntervalTime), kKeep),
    Key("RestoreRecordStatus", PV_GLOBAL(std::int32_t, RestoreRecordStatus), kClear),
    Key("ScanDelay", PV_GLOBAL(std::int32_t, ScanDelay), kKeep),
};

// Defaults are text so that they pass through the same conversion as values from the file: "10"
// becomes 10.0 in a float field.
constexpr std::array kVersionIniKeys = {
    VersionKey{"AddTheSameCamera", PV_GLOBAL(bool, AddTheSameCamera), "False"},
    VersionKey{"AppTitle", PV_GLOBAL(std::string, AppTitle), kDefaultAppTitle},
    VersionKey{"Language", PV_GLOBAL(std::string, Language), "Standard"},
    VersionKey{"Font", PV_GLOBAL(std::string, Font), "MS Sans Serif"},
    VersionKey{"FontSize", PV_GLOBAL(float, FontSize), "10"},
    VersionKey{"FontSize1", PV_GLOBAL(float, FontSize1), "8"},
    VersionKey{"FontSize2", PV_GLOBAL(float, FontSize2), "12"},
    VersionKey{"FontWeight", PV_GLOBAL(std::int32_t, FontWeight), "400"},
    VersionKey{"FontCharSet", PV_GLOBAL(std::int32_t, FontCharSet), "0"},
    VersionKey{"AboutVersion", PV_GLOBAL(std::string, AboutVersion), ""},
    // Installation setting: the key of the protected form of stored passwords.
    VersionKey{"ValueKey", PV_GLOBAL(std::string, ValueKey), kBuiltInValueKey},
};

#undef PV_GLOBAL

}  // namespace

// The span refers to a table of static lifetime, so it stays valid after the call.
std::span<const MainKey> MainIniKeys() {
    return kMainIniKeys;
}
std::span<const VersionKey> VersionIniKeys() {
    return kVersionIniKeys;
}

}  // namespace pv::viewer::general_keys
