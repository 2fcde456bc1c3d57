/*
 * Routes events fired by controls to handlers chosen by control kind and event id. Attach gives a
 * control a sink that remembers its kind and slot; the sink passes events to Deliver, which finds
 * the handler and runs it with that slot. Lookup happens at delivery, so On works before or after
 * Attach.
 */
#include "viewer/core/forms/control_event_router.h"

#include "platform/ui/entry_point.h"

namespace pv::viewer {

// Holds the router weakly: a control that outlives the router (its last
// reference elsewhere) fires into nothing.
class ControlEventRouter::Sink : public dispatch::IEventSink {
public:
    Sink(std::weak_ptr<ControlEventRouter*> router, ControlKind kind, int slot)
        : router_(std::move(router)), kind_(kind), slot_(slot) {}

    dispatch::HRESULT OnEvent(dispatch::DispId id,
                              std::span<const dispatch::Variant> args) override {
        if (auto router = router_.lock()) {
            (*router)->Deliver(kind_, slot_, id, args);
        }
        // Reports success even when the router is gone or no handler ran.
        return dispatch::S_OK;
    }

private:
    std::weak_ptr<ControlEventRouter*> router_;
    ControlKind kind_;
    int slot_;
};

// Sinks hold self_ weakly, so their lock() fails once the router is destroyed.
ControlEventRouter::ControlEventRouter() : self_(std::make_shared<ControlEventRouter*>(this)) {}

ControlEventRouter::~ControlEventRouter() = default;

void ControlEventRouter::On(ControlKind kind, dispatch::DispId event, Handler handler) {
    // The slot is not in the key: one handler serves every slot, and registering the pair again
    // replaces it.
    handlers_[{kind, event}] = std::move(handler);
}

void ControlEventRouter::Attach(ControlKind kind, int slot, dispatch::Control& control) {
    // Without this, attaching twice would overwrite the first cookie and leave its sink advised,
    // delivering events twice.
    Detach(control);
    cookies_[&control] = control.events().Advise(std::make_shared<Sink>(self_, kind, slot));
}

void ControlEventRouter::Detach(dispatch::Control& control) {
    const auto found = cookies_.find(&control);
    if (found != cookies_.end()) {
        control.events().Unadvise(found->second);
        cookies_.erase(found);
    }
}

void ControlEventRouter::Deliver(ControlKind kind, int slot, dispatch::DispId event,
                                 std::span<const dispatch::Variant> args) {
    if (Ignoring()) {
        return;
    }
    const auto found = handlers_.find({kind, event});
    if (found == handlers_.end() || !found->second) {
        return;
    }
    // A copy: the handler may replace itself.
    const Handler handler = found->second;
    ui::RunGuarded("control event " + std::to_string(event) + " of slot " + std::to_string(slot),
                   [&] { handler(slot, args); });
}

}  // namespace pv::viewer
