#pragma once

#include <string>
#include <string_view>

namespace pv::common {

// UTF-8 <-> UTF-16 conversion. Malformed input (bad UTF-8 sequences, lone surrogates) becomes
// U+FFFD, so the result is always well formed.
std::u16string Utf8ToUtf16(std::string_view text);
std::string Utf16ToUtf8(std::u16string_view text);

}  // namespace pv::common
