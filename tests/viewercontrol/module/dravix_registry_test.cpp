// The built control library Dravix as a host meets it: registered by the
// build, created by ProgID through the class registry (loaded, never
// linked), called by DISPID, and showing the kit's MPEG-4 camera as
// streaming with its default renderer.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

#include "app_environment.h"
#include "mpeg4_camera.h"
#include "platform/dispatch/dispatch.h"
#include "platform/dispatch/registry.h"
#include "platform/window/window.h"

namespace pv::viewercontrol {
namespace {

using dispatch::S_OK;
using dispatch::Variant;
using namespace std::chrono_literals;

// Registered while static objects are initialised, so the environment is in place before the tests
// run. GoogleTest takes ownership of the object and deletes it; the pointer is kept just to have
// something to initialise.
[[maybe_unused]] ::testing::Environment* const kQtEnvironment =
    ::testing::AddGlobalTestEnvironment(new pv::testing::AppEnvironment);

// Written out here instead of taken from the library, so a change of its identity fails these
// tests as it would fail a host that stored the old one.
constexpr const char* kProgId = "ZELVIEWER.ZelViewerCtrl.1";
constexpr const char* kClsid = "{C7731537-5A9D-46B9-8BF8-3AFFC0772BEF}";
// DISPIDs of _DZelViewer as a host knows them.
constexpr dispatch::DispId kViewerOpen = 20;
constexpr dispatch::DispId kViewerClose = 21;
constexpr dispatch::DispId kSetRemoteIP = 22;
constexpr dispatch::DispId kGetConnectStatus = 28;
constexpr dispatch::DispId kStatus = 31;
constexpr dispatch::DispId kSetClientCookie = 33;
constexpr dispatch::DispId kSetBasePortNumber = 34;
constexpr dispatch::DispId kSetStreamPortNumber = 35;
// The status words have their top bit set, so as I4 they are negative: 0xFF000002 reads as
// -16777214 and 0xFF000001 as -16777215.
constexpr int32_t kStreaming = static_cast<int32_t>(0xFF000002u);
constexpr int32_t kStopped = static_cast<int32_t>(0xFF000001u);

TEST(DravixLibrary, IsRegisteredWithItsIdentity) {
    const dispatch::Registry registry(dispatch::DefaultRegistryPath().path);
    const auto clsid = registry.Resolve(kProgId);
    ASSERT_TRUE(clsid.has_value());
    EXPECT_EQ(clsid->str(), kClsid);
    const std::string key = std::string("CLSID\\") + kClsid;
    struct Value {
        const char* name;
        const char* value;
    };
    const Value values[] = {
        {"Description", "Dravix Control"},
        {"ProgID", kProgId},
        {"ThreadingModel", "Apartment"},
        {"TypeLib", "{2F943ED1-B99F-4ECF-9C27-7D1FC05D96DB}"},
        {"Version", "1.0"},
        {"Insertable", ""},
        {"Control", ""},
        {"MiscStatus\\1", "131473"},  // 0x20191
    };
    for (const Value& v : values) {
        SCOPED_TRACE(v.name);
        // Value gives an optional, so an entry that is absent fails the comparison instead of
        // passing as some default.
        EXPECT_EQ(registry.Value(key, v.name), v.value);
    }
    // Its members write files at paths the caller gives: the control does
    // not claim to be safe for scripting or initialisation.
    for (const char* category :
         {"Implemented Categories\\{7DD95801-9882-11CF-9FA9-00AA006C42C4}",
          "Implemented Categories\\{7DD95802-9882-11CF-9FA9-00AA006C42C4}"}) {
        EXPECT_EQ(registry.Value(key, category), std::nullopt);
    }
    const auto server = registry.ServerOf(*clsid);
    ASSERT_TRUE(server.has_value());
    // The registered path must lead to a file on disk, or creating the control by ProgID would
    // have nothing to load.
    EXPECT_TRUE(std::filesystem::exists(*server));
}

TEST(DravixLibrary, CreatedByProgIdStreamsFromTheKitCamera) {
    testkit::Mpeg4CameraOptions options;
    options.pictures = testkit::PatternMpeg4Pictures(50, 176, 144, 25);
    // Without pictures the camera could show nothing, and the wait for streaming would run its
    // full 20 seconds before failing.
    ASSERT_FALSE(options.pictures.empty());
    options.cookie = "424242424242424";
    options.loopPictures = true;
    testkit::Mpeg4Camera camera(options);

    const dispatch::Registry registry(dispatch::DefaultRegistryPath().path);
    std::shared_ptr<dispatch::Control> viewer;
    // An ASSERT, because all the calls below dereference the viewer.
    ASSERT_EQ(dispatch::CreateObject(registry, kProgId, viewer), S_OK);
    auto call = [&](dispatch::DispId id, std::initializer_list<Variant> args) {
        Variant result;
        // EXPECT and not ASSERT: a fatal assertion returns without a value, which does not compile
        // in a lambda that returns a Variant.
        EXPECT_EQ(dispatch::InvokeMethod(*viewer, id, args, &result), S_OK) << id;
        return result;
    };
    auto status = [&] {
        Variant out;
        Variant result;
        dispatch::InvokeMethod(*viewer, kStatus, {Variant::Ref(out)}, &result);
        return result.i4();
    };
    EXPECT_EQ(status(), kStopped);
    call(kSetRemoteIP, {Variant::BStr("127.0.0.1")});
    call(kSetBasePortNumber, {Variant::BStr(std::to_string(camera.controlPort()))});
    call(kSetStreamPortNumber, {Variant::BStr(std::to_string(camera.streamPort()))});
    // The cookie must be the one the camera was given in its options.
    call(kSetClientCookie, {Variant::BStr(options.cookie)});
    call(kViewerOpen, {});
    // Window messages are handled while the status is polled, for at most 20 seconds.
    ASSERT_TRUE(window::PumpUntil([&] { return status() == kStreaming; }, 20s));
    EXPECT_EQ(call(kGetConnectStatus, {}), Variant::I2(1));
    call(kViewerClose, {});
    EXPECT_EQ(status(), kStopped);
    // The control is released before the camera's errors are read, so the list also covers what
    // its teardown did to the connections.
    viewer.reset();
    EXPECT_EQ(camera.errors(), std::vector<std::string>{});
}

}  // namespace
}  // namespace pv::viewercontrol
