// The contract between a host and a control: late-bound calls (IDispatch),
// one outgoing event interface (a connection point), and a window that the
// host places in one of its own windows.
#pragma once

#include <cstdint>

#include "platform/dispatch/dispatch.h"
#include "platform/dispatch/events.h"

namespace pv::dispatch {

// What the host's site tells a control (the ambient properties).
struct Ambient {
    bool userMode = true;             // false while a form designer shows it
    uint32_t backColor = 0x00FFFFFF;  // OLE colour 0x00BBGGRR
};

class Control : public DispatchObject {
public:
    Control(const TypeInfo& methods, const TypeInfo& events)
        : DispatchObject(methods), events_(events) {}

    ConnectionPoint& events() { return events_; }

    // Places the control's window as a child of the host window `parent`
    // (a window handle of platform/window; 0 leaves it without a parent) at
    // the given size. Call on the owner thread.
    virtual void Activate(int32_t parent, int width, int height, const Ambient& ambient) = 0;
    // The control's window handle (0 before it exists).
    virtual int32_t WindowHandle() const = 0;

private:
    ConnectionPoint events_;
};

}  // namespace pv::dispatch
