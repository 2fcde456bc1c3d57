// The debug log: silent unless PV_DEBUG_OUTPUT asks for it, one line per
// call, and no password, authorization value or cookie in what it writes.
#include "pv/base/debug_log.h"

#include <gtest/gtest.h>

#include "environment_guard.h"
#include "error_output.h"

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
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MaskSecrets(c.text), c.masked) << c.text;
    }
}

using test::CapturedErrorOutput;

TEST(DebugLine, WritesOnlyWhenAskedForAndMasksWhatItWrites) {
    test::EnvironmentGuard env;
    env.set("PV_DEBUG_OUTPUT", std::nullopt);
    EXPECT_FALSE(DebugOutputOn());
    EXPECT_EQ(CapturedErrorOutput([] { DebugLine("Pictavox", "Loop"); }), "");
    env.set("PV_DEBUG_OUTPUT", "");
    EXPECT_EQ(CapturedErrorOutput([] { DebugLine("Pictavox", "Loop"); }), "");
    env.set("PV_DEBUG_OUTPUT", "1");
    EXPECT_TRUE(DebugOutputOn());
    EXPECT_EQ(CapturedErrorOutput([] {
                  DebugLine("Pictavox", "Loop");
                  DebugLine("SocketClient", "GET / HTTP/1.0\r\nAuthorization: Basic eDp5");
              }),
              "[Pictavox] Loop\n[SocketClient] GET / HTTP/1.0\r\nAuthorization: ***\n");
}

}  // namespace
}  // namespace pv::base
