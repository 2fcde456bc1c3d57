/*
 * Serves the whole member table through one handler, which stores puts and answers gets by DISPID.
 * The constructor registers it for each kind a member supports, so a new property needs a table
 * entry and no code here. Activate and the DrawInto member both end in the DrawInto method, which
 * creates the window on first use and moves the same one afterwards.
 */
#include "platform/im4viewer/im4viewer.h"

#include "platform/im4viewer/im4viewer_members.h"

namespace pv::im4viewer {

using dispatch::Call;
using dispatch::DispId;
using dispatch::HRESULT;
using dispatch::InvokeKind;
using dispatch::Variant;

Im4Viewer::Im4Viewer() : Control(Im4ViewerInterface(), Im4ViewerEventsInterface()) {
    for (const dispatch::MemberInfo& member : Im4ViewerInterface().members()) {
        for (InvokeKind kind :
             {dispatch::kMethod, dispatch::kPropertyGet, dispatch::kPropertyPut}) {
            // The kinds are bits, so a property that can be read and written is registered twice,
            // once for each.
            if ((member.kinds & kind) != 0) {
                // The id and kind are captured by value because the loop variables are gone when a
                // call arrives.
                on(member.id, kind,
                   [this, id = member.id, kind](Call& call) { return Handle(id, kind, call); });
            }
        }
    }
}

Im4Viewer::~Im4Viewer() = default;

HRESULT Im4Viewer::Handle(DispId id, InvokeKind kind, Call& call) {
    if (kind == dispatch::kPropertyPut) {
        values_[id] = call.in(0);
        return dispatch::S_OK;
    }
    if (kind == dispatch::kPropertyGet) {
        // The result slot holds the type's zero until a value was put.
        if (const auto kept = values_.find(id); kept != values_.end()) {
            call.result() = kept->second;
        }
        return dispatch::S_OK;
    }
    // Other methods fall through and succeed without doing anything.
    if (id == dispid::DrawInto) {
        DrawInto(call.i4(0), call.i2(1), call.i2(2));
    }
    return dispatch::S_OK;
}

void Im4Viewer::Activate(int32_t parent, int width, int height, const dispatch::Ambient&) {
    DrawInto(parent, width, height);
}

int32_t Im4Viewer::WindowHandle() const {
    return window_ ? window_->handle() : 0;
}

void Im4Viewer::DrawInto(int32_t target, int width, int height) {
    // The callbacks capture nothing, so the window can be kept and attached to another target
    // without being rebuilt.
    if (!window_) {
        window_ = std::make_unique<window::ControlWindow>(
            [](const window::Message&) { return false; },
            [](window::Painter& painter, const window::Rect& bounds) {
                painter.fillRect(bounds, window::Rgb(0, 0, 0));
                painter.setFont("DejaVu Sans", 12, 400);
                painter.setTextColour(window::Rgb(0xC0, 0xC0, 0xC0));
                painter.drawText(
                    bounds, kNoPictureText,
                    window::kAlignCenter | window::kAlignVCenter | window::kSingleLine);
            });
    }
    // A size of zero or less is raised to 1, so 0 x 0 becomes 1 x 1.
    window_->attach(target, std::max(width, 1), std::max(height, 1));
    window_->invalidate();
}

}  // namespace pv::im4viewer
