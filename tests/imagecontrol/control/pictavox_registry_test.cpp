// The built control library as a host meets it: created by ProgID through
// the class registry (the library is loaded, never linked), called by DISPID,
// heard through an advised sink.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/dispatch/registry.h"
#include "platform/window/window.h"
#include "test_support.h"

namespace pv::foundation_test {
namespace {

using dispatch::S_OK;
using dispatch::Variant;
using namespace std::chrono_literals;

// Compared with the resolved class id and also used as part of a registry key, so the braces and
// the letter case belong to the value.
constexpr const char* kClsid = "{2288CDC8-4183-4D0D-AB18-D76AFC605CDD}";
constexpr dispatch::DispId kRun = 0x5;
constexpr dispatch::DispId kStatus = 0xe;
constexpr dispatch::DispId kProtocol = 0x50;

TEST(PictavoxLibrary, IsRegisteredWithItsIdentity) {
    const dispatch::Registry registry(dispatch::DefaultRegistryPath().path);
    const auto clsid = registry.Resolve("Pictavox.Image");
    ASSERT_TRUE(clsid.has_value());
    EXPECT_EQ(clsid->str(), kClsid);
    // Both sides are optionals: a versioned ProgID that does not resolve is empty and fails
    // against the id found above.
    EXPECT_EQ(registry.Resolve("Pictavox.Image.1"), clsid);
    const std::string key = std::string("CLSID\\") + kClsid;
    EXPECT_EQ(registry.Value(key, "ThreadingModel"), "Apartment");
    EXPECT_EQ(registry.Value(key, "Description"), "Image Class");
    EXPECT_EQ(registry.Value(key, "ProgID"), "Pictavox.Image.1");
    EXPECT_EQ(registry.Value(key, "VersionIndependentProgID"), "Pictavox.Image");
    EXPECT_EQ(registry.Value("ProgID\\Pictavox.Image", "CurVer"), "Pictavox.Image.1");
    const auto server = registry.ServerOf(*clsid);
    ASSERT_TRUE(server.has_value());
    EXPECT_TRUE(std::filesystem::exists(*server));
}

TEST(PictavoxLibrary, CreatedByProgIdRunsFamily3AndReportsStartAndEnd) {
    const dispatch::Registry registry(dispatch::DefaultRegistryPath().path);
    std::shared_ptr<dispatch::Control> control;
    ASSERT_EQ(dispatch::CreateObject(registry, "Pictavox.Image", control), S_OK);
    ASSERT_NE(control, nullptr);
    auto sink = std::make_shared<RecordingSink>();
    // Advised before Run so that the start event cannot be missed; a cookie of 0 would mean that
    // the sink was not taken.
    ASSERT_NE(control->events().Advise(sink), 0u);

    ASSERT_EQ(dispatch::PutProperty(*control, kProtocol, Variant::I4(3)), S_OK);
    Variant handle;
    ASSERT_EQ(dispatch::InvokeMethod(*control, kRun, {}, &handle), S_OK);
    EXPECT_NE(handle.i4(), 0);
    ASSERT_TRUE(PumpUntilImageEvents(*sink, 2));
    // The order matters: 1 for the start comes first, then 0 for the end.
    EXPECT_EQ(sink->imageEvents(), (std::vector<int32_t>{1, 0}));
    // The status may reach 0 later than the end event, so it is polled for up to 10 seconds. A
    // failed read counts as not yet there.
    EXPECT_TRUE(window::PumpUntil(
        [&] {
            Variant status;
            return dispatch::GetProperty(*control, kStatus, status) == S_OK &&
                   status == Variant::I4(0);
        },
        10s));
    // Released by hand while the sink and the registry still exist. At the end of the scope the
    // local sink would go first, since locals are destroyed in reverse order.
    control.reset();
}

}  // namespace
}  // namespace pv::foundation_test
