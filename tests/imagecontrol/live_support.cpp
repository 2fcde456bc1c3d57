/*
 * Runs a real control against a visible panel and lets tests wait for what it does. The
 * constructor connects the event log and puts the panel into the control's records, Aim fills in
 * the connection, and the waits watch log, status and frame counter while window messages are
 * processed. Waiting without that processing would hold up the delivery they depend on.
 */
#include "live_support.h"

#include <gtest/gtest.h>
#include <QWidget>

#include <algorithm>

#include "app_environment.h"
#include "imagecontrol/control/iimage_members.h"
#include "imagecontrol/frames/frame_pipeline.h"

namespace pv::live_test {

// Events of another kind, or without an argument, are accepted but not recorded.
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

window::Application& App() {
    return testkit::AppEnvironment::App();
}

// The application has to exist before the first widget is created. The log is attached before the
// records are filled, so no event of a later run is missed.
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

// The control goes first: its records hold the panel's window handle and drawing context, which
// must outlive it.
ControlOnPanel::~ControlOnPanel() {
    server.reset();
    panel.reset();
}

// Writes the records only; starting the control is left to the test.
void ControlOnPanel::Aim(int32_t family, int port, const std::string& userName,
                         const std::string& password) {
    imagecontrol::ConnectionSettings& c = *s().connection;
    c.Protocol = family;
    c.RemotePort = port;
    c.UserName.set(userName);
    c.Password.set(password);
    c.DisplayDelay = 0;
    c.ReconnectDelay = 100;
}

bool ControlOnPanel::StopAndWaitForTheEnd(std::chrono::milliseconds timeout) {
    server->Stop();
    // Both conditions are needed, and the end event must be the last one, because the log may hold
    // codes from earlier in the run. The check for an empty log has to come before back().
    return PumpUntil(
        [&] {
            return s().session->Status.load() == 0 && !events->codes.empty() &&
                   events->codes.back() == imagecontrol::kEventThreadEnded;
        },
        timeout);
}

bool ControlOnPanel::WaitDrawn(uint64_t frames, std::chrono::milliseconds timeout) {
    // The counter runs on over the control's life, so the target is set relative to its present
    // value.
    const uint64_t target = s().frames->drawnFrames() + frames;
    return PumpUntil([&] { return s().frames->drawnFrames() >= target; }, timeout);
}

bool PumpUntil(const std::function<bool()>& pred, std::chrono::milliseconds timeout) {
    // The result is fixed here; the extra processing below also runs after a timeout and does not
    // change it.
    const bool ok = window::PumpUntil(pred, timeout);
    // Let the last frame handed to the panel reach its pixels.
    window::ProcessEvents(std::chrono::milliseconds(20));
    window::ProcessEvents();
    return ok;
}

}  // namespace pv::live_test
