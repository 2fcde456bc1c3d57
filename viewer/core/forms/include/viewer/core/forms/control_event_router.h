// The one way control events reach the viewer's handlers: every control of
// the camera slots (and the hidden probe and encoder controls) is advised
// with a sink of the router, which hands each event, with the slot it came
// from, to the handler a subsystem registered for it. While the main
// window's IgnoreCameraEvents is set, every event is dropped (motion, mail
// and file changes included), so that no camera starts again during the
// exit (the main window guards the camera timers the same way). An exception
// that escapes a handler is caught and logged here.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <utility>

#include "platform/dispatch/control.h"

namespace pv::viewer {

enum class ControlKind { Image, ZelViewer, Im4Viewer, ProbeImage, EncoderViewer };

class ControlEventRouter {
public:
    // slot: 1 to 16 for the slot controls, 0 for the hidden ones.
    using Handler = std::function<void(int slot, std::span<const dispatch::Variant> args)>;

    ControlEventRouter();
    ~ControlEventRouter();
    ControlEventRouter(const ControlEventRouter&) = delete;
    ControlEventRouter& operator=(const ControlEventRouter&) = delete;

    // The flag that silences every event and camera timer (the main
    // window's IgnoreCameraEvents); it must outlive the router.
    void SetIgnoreFlag(const bool* ignoreCameraEvents) { ignore_ = ignoreCameraEvents; }
    bool Ignoring() const { return ignore_ != nullptr && *ignore_; }

    // The handler of one event of one kind of control; a later call replaces it.
    void On(ControlKind kind, dispatch::DispId event, Handler handler);

    // Advises the router on the control's events; the advice ends with Detach
    // or with the router.
    void Attach(ControlKind kind, int slot, dispatch::Control& control);
    void Detach(dispatch::Control& control);

    // Delivers an event as a sink does (for the sinks themselves).
    void Deliver(ControlKind kind, int slot, dispatch::DispId event,
                 std::span<const dispatch::Variant> args);

private:
    class Sink;

    const bool* ignore_ = nullptr;
    std::map<std::pair<ControlKind, dispatch::DispId>, Handler> handlers_;
    std::map<dispatch::Control*, uint32_t> cookies_;
    std::shared_ptr<ControlEventRouter*> self_;
};

}  // namespace pv::viewer
