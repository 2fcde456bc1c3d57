// The secrets the cameras' pages, the wireless settings and the mail login
// put into debug lines: every password, key and login is masked, the names
// and whatever else the line says are kept.
#include <gtest/gtest.h>

#include "pv/base/debug_log.h"

namespace pv::base {
namespace {

TEST(MaskSecrets, CameraAccountsWirelessKeysAndTheMailLoginAreMasked) {
    struct Case {
        const char* text;
        const char* masked;
    };
    const Case cases[] = {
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
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MaskSecrets(c.text), c.masked) << c.text;
    }
}

}  // namespace
}  // namespace pv::base
