/*
 * Runs a table of texts through the address check and compares each classification with the
 * expected one. The cases cover the limits of a group, leading zeros, the number of groups and
 * stray blanks; a lone blank counts as malformed, not as empty.
 */
#include <gtest/gtest.h>

#include "pv/common/address_entry.h"

namespace pv::common {
namespace {

TEST(AddressEntryTest, TellsEmptyFromMalformed) {
    const struct {
        const char* text;
        AddressEntry result;
    } cases[] = {
        {"192.168.1.20", AddressEntry::Valid},
        {"0.0.0.0", AddressEntry::Valid},
        {"255.255.255.255", AddressEntry::Valid},
        {"", AddressEntry::Empty},
        // The pattern lets 256 and 299 through; the group check refuses them.
        {"192.168.1.256", AddressEntry::Malformed},
        {"192.168.1.299", AddressEntry::Malformed},
        {"192.168.1.300", AddressEntry::Malformed},
        {"192.168.001.2", AddressEntry::Malformed},
        {"192.168.1", AddressEntry::Malformed},
        {"192.168.1.1.1", AddressEntry::Malformed},
        {"a.b.c.d", AddressEntry::Malformed},
        {" 192.168.1.2", AddressEntry::Malformed},
        {"192.168.1.2 ", AddressEntry::Malformed},
        {" ", AddressEntry::Malformed},
        {"1922.168.1.2", AddressEntry::Malformed},
    };
    for (const auto& c : cases) {
        // The quotes make leading and trailing blanks visible in a failure message.
        EXPECT_EQ(CheckAddressEntry(c.text), c.result) << "'" << c.text << "'";
    }
}

}  // namespace
}  // namespace pv::common
