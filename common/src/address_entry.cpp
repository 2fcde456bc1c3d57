/*
 * Accepts an address only when the untrimmed text fits the pattern and its groups are in range.
 */
#include "pv/common/address_entry.h"

#include "pv/base/text.h"
#include "pv/common/regex_engine.h"
#include "pv/common/text_helpers.h"
#include "pv/common/utf.h"

namespace pv::common {

AddressEntry CheckAddressEntry(std::string_view text) {
    if (text.empty()) {
        return AddressEntry::Empty;
    }
    const std::u16string wide = Utf8ToUtf16(text);
    // The pattern alone lets a group of 299 through; CheckIPFormat rejects it for exceeding 255.
    const bool valid = RegexFullMatch(wide, kIpAddressPattern) &&
                       CheckIPFormat(Utf8ToUtf16(base::TrimBlanks(text)));
    return valid ? AddressEntry::Valid : AddressEntry::Malformed;
}

}  // namespace pv::common
