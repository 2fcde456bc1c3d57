// fuzz-libs: pv_common
//
// Fuzzes the regular-expression engine: pattern preparation, matching and result reading.
//
// Input: byte 0 holds the options (low three bits); the rest is the pattern, a 0xFF byte, then
// the subject. Bytes 0x00 to 0xFD stand for the UTF-16 unit of the same number; 0xFE and two
// more bytes give any UTF-16 unit (surrogates included).
//
// The engine backtracks without a step budget -- its nesting limit of 1000 is its only guard --
// so alternatives under repetition cost exponential time in the subject's length. The programs
// only match fixed, well-behaved patterns against short entries; to keep every unit short, the
// harness bounds the subject, the number of alternatives and repetitions, and the counts in
// braces. Within those bounds every crash, sanitizer report or broken invariant is a finding.

#include <cstddef>
#include <cstdint>
#include <string>

#include "pv/common/helper_error.h"
#include "pv/common/regex_engine.h"

namespace {

constexpr std::size_t kMaxPattern = 40;
constexpr std::size_t kMaxSubject = 8;
constexpr int kMaxBars = 4;
constexpr int kMaxQuantifiers = 5;

void Check(bool condition) {
    if (!condition) {
        __builtin_trap();
    }
}

std::u16string Decode(const std::uint8_t* data, std::size_t size, std::size_t& i, bool stopAtFF) {
    std::u16string out;
    while (i < size) {
        const std::uint8_t b = data[i];
        if (b == 0xFF && stopAtFF) {
            ++i;
            break;
        }
        if (b == 0xFE && i + 2 < size) {
            out.push_back(static_cast<char16_t>(data[i + 1] | (data[i + 2] << 8)));
            i += 3;
        } else {
            out.push_back(b);
            ++i;
        }
    }
    return out;
}

// Patterns inside the harness's time bounds.
bool Bounded(const std::u16string& pattern) {
    int bars = 0;
    int quantifiers = 0;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const char16_t ch = pattern[i];
        bars += ch == u'|';
        quantifiers += ch == u'*' || ch == u'+' || ch == u'?' || ch == u'{';
        if (ch == u'{') {
            int digits = 0;
            for (std::size_t j = i + 1; j < pattern.size() && pattern[j] != u'}'; ++j) {
                digits += pattern[j] >= u'0' && pattern[j] <= u'9';
            }
            if (digits > 1) {
                return false;
            }
        }
    }
    return bars <= kMaxBars && quantifiers <= kMaxQuantifiers;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) {
        return 0;
    }
    const std::int32_t options = data[0] & 7;
    std::size_t i = 1;
    const std::u16string pattern = Decode(data, size, i, true);
    const std::u16string subject = Decode(data, size, i, false);
    if (pattern.size() > kMaxPattern || subject.size() > kMaxSubject || !Bounded(pattern)) {
        return -1;
    }

    pv::common::RegexEngine engine;
    bool found = false;
    try {
        found = engine.RegExpr(subject, pattern, options);
    } catch (const pv::common::HelperError& e) {
        Check(e.number() == 6 || (e.number() >= 20050 && e.number() <= 20054));
        Check(!e.description().empty());
        return 0;
    }
    Check((options & 6) != 6);
    if (!found) {
        try {
            engine.RegExprResult(pv::common::kRegexWholeMatch);
            Check(false);
        } catch (const pv::common::HelperError& e) {
            Check(e.number() == pv::common::kRegexErrNoMatch);
        }
        return 0;
    }

    const auto length = static_cast<std::int32_t>(subject.size());
    std::int32_t start = 0;
    std::int32_t count = 0;
    std::int32_t span = 0;
    engine.RegExprIndex(pv::common::kRegexWholeMatch, start, span);
    Check(start >= 1 && span >= 0 && start + span - 1 <= length);
    const std::int32_t matchStart = start;
    const std::int32_t matchLength = span;
    engine.RegExprIndex(pv::common::kRegexTextBefore, start, span);
    Check(start == 1 && span == matchStart - 1);
    engine.RegExprIndex(pv::common::kRegexTextAfter, start, span);
    Check(start == matchStart + matchLength && start + span - 1 == length);
    engine.RegExprIndex(pv::common::kRegexGroupCount, count, span);
    Check(count >= 0 && count <= 31 && span == count);
    for (std::int32_t n = 1; n <= count; ++n) {
        engine.RegExprIndex(n, start, span);
        const pv::common::RegexValue value = engine.RegExprResult(n);
        if (start == 0) {
            Check(span == 0 && std::holds_alternative<std::monostate>(value));
            continue;
        }
        Check(start >= 1 && span >= 0 && start + span - 1 <= length);
        const auto* text = std::get_if<std::u16string>(&value);
        Check(text != nullptr && *text == subject.substr(static_cast<std::size_t>(start - 1),
                                                         static_cast<std::size_t>(span)));
    }
    const pv::common::RegexValue whole = engine.RegExprResult(pv::common::kRegexWholeMatch);
    const auto* text = std::get_if<std::u16string>(&whole);
    Check(text != nullptr && *text == subject.substr(static_cast<std::size_t>(matchStart - 1),
                                                     static_cast<std::size_t>(matchLength)));
    if (options == 0) {
        Check(pv::common::RegexFullMatch(subject, pattern) ==
              (matchStart == 1 && matchLength == length));
    }
    return 0;
}
