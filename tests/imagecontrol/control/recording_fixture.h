// The control recording as a host drives it: the kit's family-2 camera
// streams into an ImageServer that the test drives by member name through
// its dispatch interface; its events, its recorder's closed files and the
// checks every recording must pass.
#pragma once

#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>

#include "dispatch_host.h"
#include "imagecontrol/control/image_server.h"
#include "live_support.h"
#include "manual_clock.h"
#include "peer_process.h"
#include "picture_kit.h"
#include "recording_checks.h"
#include "stream_camera.h"
#include "waits.h"

namespace pv::imagecontrol::recording_test {

namespace fs = std::filesystem;
using dispatch::Variant;
using namespace std::chrono_literals;
using SteadyClock = std::chrono::steady_clock;

// The system's tick count, and a calendar that stands still until the test
// moves it on, so that a split by the minute comes when the test asks for
// it. Local times are UTC.
class CalendarClock final : public media::testing::UtcClock {
public:
    uint32_t TickMs() const override { return media::DefaultClock().TickMs(); }
    int64_t Now() const override { return now_.load(); }
    void Sleep(std::chrono::milliseconds duration) override {
        media::DefaultClock().Sleep(duration);
    }
    void AdvanceSeconds(int64_t seconds) { now_ += seconds; }

private:
    std::atomic<int64_t> now_{media::DefaultClock().Now()};
};

class RecordingControlTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        pictures = testkit::PatternJpegs(10, 320, 240);
        ASSERT_EQ(pictures.size(), 10u) << "ffmpeg makes the test pictures";
    }

    // The control, run against the camera, recording into `folder`.
    void Start(std::shared_ptr<media::Clock> clock = {}, const fs::path& folder = {},
               testkit::StreamCameraOptions options = {}) {
        live_test::App();
        if (options.pictures.empty()) {
            options.pictures = pictures;
        }
        camera = std::make_unique<testkit::StreamCamera>(options);
        ControlSettings settings;
        settings.workerStopBound = 5000ms;
        settings.clock = std::move(clock);
        server = std::make_unique<ImageServer>(settings);
        server->events().Advise(events);
        host = std::make_unique<testkit::DispatchHost>(*server);
        host->Put("RemoteHost", Variant::BStr("127.0.0.1"));
        host->Put("RemotePort", Variant::I4(camera->port()));
        host->Put("Protocol", Variant::I4(2));
        host->Put("DisplayDelay", Variant::I4(0));
        host->Put("NormalFilePath",
                  Variant::BStr(folder.empty() ? dir.path().string() : folder.string()));
        host->Put("MinReservedSpace", Variant::I4(1));
        EXPECT_NE(host->Call("Run").toI4().value_or(0), 0);
        ASSERT_TRUE(WaitFor(kEventFirstConnection, 1, testkit::kPatience));
    }

    void TearDown() override {
        if (server) {
            host->Call("Stop");
            server.reset();
        }
    }

    bool WaitFor(int32_t code, std::size_t count, std::chrono::milliseconds timeout) {
        return live_test::PumpUntil([&] { return events->count(code) >= count; }, timeout);
    }
    const media::Recorder& Recorder() const { return *server->records().recording->Writer; }
    std::vector<media::ClosedRecording> Closed() const { return Recorder().closedRecordings(); }
    static void ExpectRecording(const media::ClosedRecording& r) {
        testkit::ExpectSoundRecording(r.file, r.frames, 320, 240);
    }

    static inline std::vector<std::string> pictures;
    testkit::TempFolder dir;
    std::unique_ptr<testkit::StreamCamera> camera;
    std::shared_ptr<live_test::ImageEventLog> events = std::make_shared<live_test::ImageEventLog>();
    std::unique_ptr<ImageServer> server;
    std::unique_ptr<testkit::DispatchHost> host;
};

}  // namespace pv::imagecontrol::recording_test
