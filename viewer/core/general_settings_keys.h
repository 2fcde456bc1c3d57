// Key layout of main.ini [General] and Version.ini [General], in the order
// the keys are written (main.ini) or read (Version.ini). Tables only.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "field_text.h"
#include "pv/viewer/core/global_state.h"

namespace pv::viewer::general_keys {

using field_text::WhenMissing;

using GlobalField = std::variant<bool& (*)(GlobalState&), std::int16_t& (*)(GlobalState&),
                                 std::int32_t& (*)(GlobalState&), float& (*)(GlobalState&),
                                 std::string& (*)(GlobalState&)>;

enum class Row {
    kField,        // one key
    kProfileName,  // CfgFileName: missing gives the default profile
    kStorage,      // StorageCount, then Storage<i>Path and Storage<i>Checked
};

struct MainKey {
    Row row = Row::kField;
    std::string_view key;
    GlobalField field;
    WhenMissing missing = WhenMissing::kUnchanged;
    bool protect = false;  // stored in the protected form
};

std::span<const MainKey> MainIniKeys();

// A Version.ini key: missing gives the text default (converted to the
// field's type).
struct VersionKey {
    std::string_view key;
    GlobalField field;
    std::string_view default_text;
};

std::span<const VersionKey> VersionIniKeys();

}  // namespace pv::viewer::general_keys
