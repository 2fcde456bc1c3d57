// The debug log: silent unless PV_DEBUG_OUTPUT asks for it, one line per
// call, and what it writes masked (the masking's own cases are in
// debug_log_secrets_test.cpp).
#include "pv/base/debug_log.h"

#include <gtest/gtest.h>

#include "environment_guard.h"
#include "error_output.h"

namespace pv::base {
namespace {

using testkit::CapturedErrorOutput;

TEST(DebugLine, WritesOnlyWhenAskedForAndMasksWhatItWrites) {
    testkit::EnvironmentGuard env;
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
