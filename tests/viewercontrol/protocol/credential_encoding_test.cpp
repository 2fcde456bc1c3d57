// The credential encoding: how the account is joined, and the scrambler's
// positions and offsets, by texts worked out by hand (per position the code
// moves by -2, +9, -6, +9, +4 for positions 1 to 5 and by +11 for 0).
#include <gtest/gtest.h>

#include <string>

#include "viewercontrol/protocol/credential_encoding.h"

namespace pv::viewercontrol {
namespace {

TEST(CredentialEncoding, JoinsTheAccount) {
    struct Case {
        const char* user;
        const char* password;
        const char* newPassword;
        const char* joined;
    };
    const Case cases[] = {
        {"admin", "", "", "admin"},
        {"admin", "secret", "", "admin:secret"},
        {"admin", "secret", "fresh", "admin:secret:fresh"},
        {"admin", "", "fresh", ""},  // a new password needs the old one
        {"", "secret", "", ":secret"},
        {"", "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.joined);
        EXPECT_EQ(JoinCredentials(c.user, c.password, c.newPassword), c.joined);
    }
}

TEST(CredentialEncoding, ScramblesByPosition) {
    struct Case {
        std::string joined;
        std::string encoded;
    };
    const Case cases[] = {
        {"", ""},
        {"admin", "_mgrr"},
        // Seven characters: the first and the seventh both take position 1.
        {"abcdefg", "_k]miqe"},
        {":pw", "8yq"},
        // Codes count as signed bytes and wrap modulo 256.
        {"a\x7F", "_\x88"},
        {"\x01", "\xFF"},
        {"\xFF", "\xFD"},
        // A character that lands on code 0 stays in the text.
        {"\x02", std::string("\0", 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.joined);
        const std::string encoded = ScrambleCredentials(c.joined);
        EXPECT_EQ(encoded.size(), c.joined.size());
        EXPECT_EQ(encoded, c.encoded);
    }
}

}  // namespace
}  // namespace pv::viewercontrol
