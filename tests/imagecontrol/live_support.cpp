#include "live_support.h"

#include <gtest/gtest.h>
#include <QWidget>

#include <algorithm>

#include "imagecontrol/control/iimage_members.h"
#include "imagecontrol/frames/frame_pipeline.h"

namespace pv::live_test {

dispatch::HRESULT ImageEventLog::OnEvent(dispatch::DispId id,
                                         std::span<const dispatch::Variant> args) {
    if (id == imagecontrol::event::GetImageEvent && !args.empty()) {
        codes.push_back(args[0].i4());
    }
    return dispatch::S_OK;
}

std::size_t ImageEventLog::count(int32_t code) const {
    return static_cast<std::size_t>(std::count(codes.begin(), codes.end(), code));
}

namespace {

// One application object for the whole test program, made before the first
// test and destroyed after the last (before the program's exit handlers).
class QtEnvironment : public ::testing::Environment {
public:
    void SetUp() override { App(); }
    void TearDown() override { Application().reset(); }
    static std::unique_ptr<window::Application>& Application() {
        static std::unique_ptr<window::Application> app;
        return app;
    }
};

[[maybe_unused]] ::testing::Environment* const kQtEnvironment =
    ::testing::AddGlobalTestEnvironment(new QtEnvironment);

}  // namespace

window::Application& App() {
    auto& app = QtEnvironment::Application();
    if (!app) {
        app = std::make_unique<window::Application>();
    }
    return *app;
}

ControlOnPanel::ControlOnPanel(imagecontrol::FetcherLookup fetchers, int width, int height) {
    App();
    panel = std::make_unique<window::Panel>();
    panel->widget()->resize(width, height);
    panel->widget()->show();
    imagecontrol::ControlSettings settings;
    settings.workerStopBound = std::chrono::milliseconds(5000);
    server = std::make_unique<imagecontrol::ImageServer>(settings, std::move(fetchers));
    server->events().Advise(events);
    const imagecontrol::ControlRecords& st = server->records();
    st.picture->OtherDC = -1;
    st.picture->PreviewhWnd = panel->handle();
    st.picture->PreviewDC = window::GetDC(panel->handle());
    st.picture->PreviewWidth = width;
    st.picture->PreviewHeight = height;
    st.connection->RemoteHost.set("127.0.0.1");
    window::ProcessEvents();
}

ControlOnPanel::~ControlOnPanel() {
    server.reset();
    panel.reset();
}

bool ControlOnPanel::WaitDrawn(uint64_t frames, std::chrono::milliseconds timeout) {
    const uint64_t target = s().frames->drawnFrames() + frames;
    return PumpUntil([&] { return s().frames->drawnFrames() >= target; }, timeout);
}

bool PumpUntil(const std::function<bool()>& pred, std::chrono::milliseconds timeout) {
    const bool ok = window::PumpUntil(pred, timeout);
    // Let the last frame handed to the panel reach its pixels.
    window::ProcessEvents(std::chrono::milliseconds(20));
    window::ProcessEvents();
    return ok;
}

}  // namespace pv::live_test
