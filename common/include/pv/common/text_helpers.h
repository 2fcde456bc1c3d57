#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "pv/common/ansi_code_page.h"

namespace pv::common {

// Form-encodes a text by the ANSI codes of its characters: letters, digits, "*-._@" and the codes
// 161 to 255 stay, a blank becomes "+", a line feed "%0D%0A", a carriage return is dropped, the
// codes 129 to 160 become "%3F", a double-byte character "%LL%TT", every other code "%XX".
// Raises HelperError 6 (overflow) for a text of 32,767 characters or more.
std::u16string UrlEncode(std::u16string_view text,
                         const AnsiCodePage& codePage = AnsiCodePage::Windows1252());

// A negative code (double-byte character, lead * 256 + trail as a signed 16-bit value) gives
// "%LL%TT"; a code of 0 to 255 the character of that code. Raises HelperError 5 for 256 and up.
std::u16string EncodeDbcsChar(std::int16_t code,
                              const AnsiCodePage& codePage = AnsiCodePage::Windows1252());

// Replaces decimal character references of four or five characters ("&#20013;") by their
// characters. A reference to 0 or into the surrogate range gives U+FFFD; one above U+FFFF gives
// the surrogate pair of that character. Everything else is copied unchanged.
std::u16string DecodeCharRefs(std::u16string_view text);

// "0.17.34.51.68.255" -> "00 11 22 33 44 FF": six decimal fields to two-digit upper-case
// hexadecimal joined by blanks; fields after the sixth are ignored. Raises HelperError 9 for fewer
// than six fields, 13 for an empty or non-numeric field, 6 for a value above 32 bits.
std::u16string FormatMacAddress(std::u16string_view text);

// Rewrites text in upper case, then gives the value of that one hexadecimal digit: 1 to 15, and
// 0 for "0", an empty text, a longer text or any other character.
std::int16_t HexDigitValue(std::u16string& text);

// The text without the characters a file name may not hold: \ / : * ? " < > | and NUL.
std::u16string StripFileNameChars(std::u16string_view text);

// Splits at every "." and is true when there is at least one part and every part's leading
// number lies in 0 to 255 (an empty part counts as 0). False for an empty text. It does not
// count the parts: callers pair it with kIpAddressPattern.
bool CheckIPFormat(std::u16string_view text);

// The number at the front of a text, read as the classic Val reads it: blanks anywhere are
// skipped, an optional sign, digits and a fraction after a full stop; reading stops at the first
// other character, and a text with no number gives 0 ("1" and " 1x" give 1, "ERROR" 0).
double Val(std::u16string_view text);

}  // namespace pv::common
