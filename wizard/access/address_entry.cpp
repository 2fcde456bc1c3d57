/*
 * Accepts an address only if the text as typed matches the whole pattern and its trimmed form also
 * passes the format check; empty text fails.
 */
#include "wizard/access/address_entry.h"

#include "pv/base/text.h"
#include "pv/common/regex_engine.h"
#include "pv/common/text_helpers.h"
#include "pv/common/utf.h"

namespace pv::wizard {

bool IsAddressEntryValid(std::string_view text) {
    if (text.empty()) {
        return false;
    }
    const std::u16string wide = common::Utf8ToUtf16(text);
    return common::RegexFullMatch(wide, common::kIpAddressPattern) &&
           common::CheckIPFormat(common::Utf8ToUtf16(base::TrimBlanks(text)));
}

}  // namespace pv::wizard
