// Helpers of the live-picture tests: the Qt application, a control with its
// events recorded, a host panel as drawing target, and waits that keep the
// window thread's messages flowing.
#pragma once

#include <QImage>

#include <chrono>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "imagecontrol/control/image_server.h"
#include "platform/dispatch/events.h"
#include "platform/window/qt_host.h"
#include "platform/window/window.h"

namespace pv::live_test {

// The GetImageEvent codes a control fired, in order.
class ImageEventLog : public dispatch::IEventSink {
public:
    dispatch::HRESULT OnEvent(dispatch::DispId id,
                              std::span<const dispatch::Variant> args) override;
    std::vector<int32_t> codes;
    std::size_t count(int32_t code) const;
};

// One application object for the whole test program.
window::Application& App();

// A control (with the fetchers given) whose events are logged, drawing into
// a host panel of `width` x `height` through OtherDC.
struct ControlOnPanel {
    explicit ControlOnPanel(imagecontrol::FetcherLookup fetchers = imagecontrol::FetcherFor,
                            int width = 320, int height = 240);
    ~ControlOnPanel();
    const imagecontrol::ControlRecords& s() const { return server->records(); }
    // Points the control at a loopback camera of `family` on `port` with the
    // account given; every picture is handed over, and family 4 reconnects
    // after 100 ms.
    void Aim(int32_t family, int port, const std::string& userName = "viewer",
             const std::string& password = "secret");
    // Stops the control and pumps until its thread has reported its end
    // (event 0 last, Status 0).
    bool StopAndWaitForTheEnd(std::chrono::milliseconds timeout);
    // Pumps until the panel has been drawn `frames` times more than now.
    bool WaitDrawn(uint64_t frames, std::chrono::milliseconds timeout);
    QImage Shown() const { return panel->grab(); }

    std::unique_ptr<window::Panel> panel;
    std::shared_ptr<ImageEventLog> events = std::make_shared<ImageEventLog>();
    std::unique_ptr<imagecontrol::ImageServer> server;
};

bool PumpUntil(const std::function<bool()>& pred, std::chrono::milliseconds timeout);

}  // namespace pv::live_test
