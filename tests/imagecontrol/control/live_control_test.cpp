// The control as a host meets it: ImageServer created by ProgID through the
// class registry (the library is loaded, never linked), set up and run by
// DISPID against the kit's family-2 camera, drawing into a host panel. The
// pictures the camera sent are the ones drawn; Stop ends the thread and
// tells the pictures drawn and dropped in the debug output.
#include <gtest/gtest.h>

#include <QWidget>

#include <algorithm>
#include <chrono>
#include <memory>
#include <regex>
#include <set>

#include "app_environment.h"
#include "dispatch_host.h"
#include "environment_guard.h"
#include "error_output.h"
#include "picture_kit.h"
#include "platform/dispatch/registry.h"
#include "platform/window/qt_host.h"
#include "platform/window/window.h"
#include "stream_camera.h"
#include "waits.h"

namespace pv::live_test {
namespace {

using dispatch::S_OK;
using dispatch::Variant;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// The lEvent values of GetImageEvent (DISPID 2 of the event interface).
class Events : public dispatch::IEventSink {
public:
    dispatch::HRESULT OnEvent(dispatch::DispId id,
                              std::span<const dispatch::Variant> args) override {
        if (id == 2 && !args.empty()) {
            codes.push_back(args[0].i4());
        }
        return S_OK;
    }
    std::vector<int32_t> codes;
};

using Host = testkit::DispatchHost;

TEST(LiveControl, ShowsTheFamily2CamerasPicturesAndStops) {
    const std::vector<std::string> pictures = testkit::PatternJpegs(6, 640, 480);
    ASSERT_EQ(pictures.size(), 6u) << "ffmpeg makes the test pictures";
    std::vector<QImage> references;
    for (const std::string& p : pictures) {
        references.push_back(testkit::DecodeReference(p));
    }
    testkit::StreamCameraOptions options;
    options.pictures = pictures;
    options.interval = 60ms;
    testkit::StreamCamera camera(options);

    window::Panel panel;
    panel.widget()->resize(320, 240);
    panel.widget()->show();

    const dispatch::Registry registry(dispatch::DefaultRegistryPath().path);
    std::shared_ptr<dispatch::Control> control;
    ASSERT_EQ(dispatch::CreateObject(registry, "Pictavox.Image", control), S_OK);
    auto events = std::make_shared<Events>();
    const uint32_t cookie = control->events().Advise(events);
    ASSERT_NE(cookie, 0u);
    Host host(*control);
    host.Put("RemoteHost", Variant::BStr("127.0.0.1"));
    host.Put("RemotePort", Variant::I4(camera.port()));
    host.Put("Protocol", Variant::I4(2));
    host.Put("UserName", Variant::BStr("viewer"));
    host.Put("Password", Variant::BStr("secret"));
    host.Put("DisplayDelay", Variant::I4(0));
    host.Put("PreviewWidth", Variant::I4(320));
    host.Put("PreviewHeight", Variant::I4(240));
    host.Put("PreviewhWnd", Variant::I4(panel.handle()));
    host.Put("PreviewDC", Variant::I4(window::GetDC(panel.handle())));
    host.Put("OtherDC", Variant::Bool(dispatch::VARIANT_TRUE));

    EXPECT_NE(host.Call("Run").toI4().value_or(0), 0);
    ASSERT_TRUE(window::PumpUntil([&] { return events->codes.size() >= 2; }, testkit::kPatience));
    EXPECT_EQ(events->codes[0], 1);
    EXPECT_EQ(events->codes[1], 2);

    // Look at the panel while the camera sends: every picture seen is one
    // the camera sent, and the panel follows the stream.
    std::set<int> seen;
    const auto until = Clock::now() + testkit::kPatience;
    while (Clock::now() < until && seen.size() < 3) {
        window::PumpUntil([] { return false; }, 70ms);
        const QImage shown = panel.grab();
        const auto [index, difference] = testkit::ClosestPicture(shown, 0, 0, 320, 240, references);
        if (difference > 12.0) {
            continue;  // nothing drawn yet
        }
        const std::vector<int> sent = camera.sentPictures();
        EXPECT_NE(std::find(sent.begin(), sent.end(), index), sent.end()) << index;
        seen.insert(index);
    }
    EXPECT_GE(seen.size(), 3u);
    EXPECT_EQ(host.Get("ImageWidth"), 640);
    EXPECT_EQ(host.Get("ImageHeight"), 480);
    EXPECT_EQ(host.Get("Status"), 2);

    // The thread's end tells a developer what it drew and dropped.
    testkit::EnvironmentGuard debug;
    debug.set("PV_DEBUG_OUTPUT", "1");
    const std::string said = testkit::CapturedErrorOutput([&] {
        host.Call("Stop");
        ASSERT_TRUE(
            window::PumpUntil([&] { return host.Get("Status") == 0 && events->codes.back() == 0; },
                              testkit::kPatience));
    });
    std::smatch counts;
    ASSERT_TRUE(
        std::regex_search(said, counts, std::regex("pictures drawn (\\d+), dropped (\\d+)")))
        << said;
    EXPECT_GE(std::stoul(counts[1]), seen.size());
    EXPECT_LE(std::stoul(counts[1]), camera.sentPictures().size());
    EXPECT_EQ(counts[2], "0");
    control->events().Unadvise(cookie);
    control.reset();
}

}  // namespace
}  // namespace pv::live_test
