// The secrets that requests, the cameras' pages, the wireless settings and
// the mail login put into debug lines: every authorization, cookie,
// password, key and login is masked, the names and whatever else the line
// says are kept.
#include <gtest/gtest.h>

#include "pv/base/debug_log.h"

namespace pv::base {
namespace {

TEST(MaskSecrets, CredentialsAreMaskedAndTheRestKept) {
    struct Case {
        const char* text;
        const char* masked;
    };
    const Case cases[] = {
        {"Authorization: Basic YWRtaW46a2VscG8=\r\nHost: cam", "Authorization: ***\r\nHost: cam"},
        {"proxy-authorization: Basic eDp5\r\n", "proxy-authorization: ***\r\n"},
        {"Set-Cookie: session=abc123; Path=/", "Set-Cookie: ***"},
        {"Cookie: id=7", "Cookie: ***"},
        {"user=admin&pass=kelpo&mode=1", "user=admin&pass=***&mode=1"},
        {"AdminPassword=s3cret\r\nIP=10.0.0.2", "AdminPassword=***\r\nIP=10.0.0.2"},
        {"PWD: hunter2 next", "PWD: *** next"},
        {"token=a.b.c;secret_key=xyz", "token=***;secret_key=***"},
        {"sessioncookie=1", "sessioncookie=***"},
        {"pass=", "pass="},
        {"IP=10.0.0.2 Mask=255.255.255.0", "IP=10.0.0.2 Mask=255.255.255.0"},
        {"Image length error1(tail) !!", "Image length error1(tail) !!"},
        {"ID=admin&PW=kelpo&IP=10.0.0.2", "ID=admin&PW=***&IP=10.0.0.2"},
        {"user_id=admin&user_pw=kelpo", "user_id=admin&user_pw=***"},
        {"ssid=home\r\npsk=longpassphrase\r\n", "ssid=home\r\npsk=***\r\n"},
        {"Encryption=1&key=0123456789", "Encryption=1&key=***"},
        {"WEPKey1=abcde WEPKey2=fghij", "WEPKey1=*** WEPKey2=***"},
        {"WPAPSK=passphrase;Channel=6", "WPAPSK=***;Channel=6"},
        {"User1=admin:kelpo\r\nUser2=guest:visitor", "User1=admin:***\r\nUser2=guest:***"},
        {"user3=viewer:", "user3=viewer:"},
        {"User1=admin", "User1=admin"},
        {"AUTH PLAIN AGFkbWluAGtlbHBv\r\n250 ok", "AUTH PLAIN ***\r\n250 ok"},
        {"auth plain AGFkbWluAGtlbHBv", "auth plain ***"},
        // Names that only look alike keep their values.
        {"Users=3&UserName=admin", "Users=3&UserName=admin"},
        {"AUTH LOGIN", "AUTH LOGIN"},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MaskSecrets(c.text), c.masked) << c.text;
    }
}

}  // namespace
}  // namespace pv::base
