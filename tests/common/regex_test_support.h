#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "pv/common/regex_engine.h"
#include "pv/common/utf.h"

namespace pv::common::testing {

// What one RegExpr call left in the engine, read through RegExprIndex.
struct RegexOutcome {
    bool found = false;
    std::int32_t start = 0;   // 1-based position of the whole match
    std::int32_t length = 0;  // length of the whole match
    // Per group 1..n: {start, length}; nullopt when the group took no part.
    std::vector<std::optional<std::pair<std::int32_t, std::int32_t>>> groups;
};

inline RegexOutcome RunRegex(const std::u16string& pattern, const std::u16string& subject,
                             std::int32_t options = 0) {
    RegexEngine engine;
    RegexOutcome outcome;
    outcome.found = engine.RegExpr(subject, pattern, options);
    if (!outcome.found) {
        return outcome;
    }
    engine.RegExprIndex(kRegexWholeMatch, outcome.start, outcome.length);
    std::int32_t count = 0;
    std::int32_t unused = 0;
    engine.RegExprIndex(kRegexGroupCount, count, unused);
    for (std::int32_t n = 1; n <= count; ++n) {
        std::int32_t start = 0;
        std::int32_t length = 0;
        engine.RegExprIndex(n, start, length);
        if (start > 0) {
            outcome.groups.emplace_back(std::make_pair(start, length));
        } else {
            outcome.groups.emplace_back(std::nullopt);
        }
    }
    return outcome;
}

inline std::string Show(const std::u16string& text) {
    std::string out;
    for (const char16_t ch : text) {
        if (ch < 32 || ch == 0x7F) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02X", static_cast<unsigned>(ch));
            out += buf;
        } else {
            out += Utf16ToUtf8(std::u16string(1, ch));
        }
    }
    return out;
}

}  // namespace pv::common::testing
