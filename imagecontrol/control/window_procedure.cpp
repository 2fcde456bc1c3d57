// The control's window procedure (messages posted by the workers become
// events on the window thread) and its own painting.
#include "imagecontrol/control/iimage_members.h"
#include "imagecontrol/control/image_server.h"

namespace pv::imagecontrol {

using dispatch::Variant;

namespace {

// Mouse position from a message: two unsigned 16-bit client coordinates, so
// a position left of or above the window gives values near 65535.
int32_t LowWord(int64_t value) {
    return static_cast<int32_t>(value & 0xFFFF);
}
int32_t HighWord(int64_t value) {
    return static_cast<int32_t>((value >> 16) & 0xFFFF);
}

}  // namespace

bool ImageServer::HandleMessage(const window::Message& m) {
    switch (m.msg) {
        case kMsgImageEvent:
            // lParam (the list size of event 27) is not passed on.
            FireImageEvent(static_cast<int32_t>(m.wParam));
            return true;
        case window::WM_LBUTTONDBLCLK:
        case window::WM_RBUTTONUP:
        case window::WM_LBUTTONDOWN: {
            const dispatch::DispId id = m.msg == window::WM_LBUTTONDBLCLK ? event::LButtonDblClk
                                        : m.msg == window::WM_RBUTTONUP   ? event::RButtonUp
                                                                          : event::LButtonDown;
            FireEvent(id, {Variant::I4(LowWord(m.lParam)), Variant::I4(HighWord(m.lParam)),
                           Variant::I4(static_cast<int32_t>(m.wParam))});
            return true;
        }
        case window::WM_ERASEBKGND:
            // The frames and the paint cover the whole window.
            return true;
        case window::WM_CLOSE:
            Stop();
            return true;
        case kMsgRepaint:
            Invalidate();
            return true;
        default:
            // The reports of the features' workers.
            for (const auto& feature : features_) {
                if (feature->HandleMessage(m)) {
                    return true;
                }
            }
            return false;
    }
}

void ImageServer::Paint(window::Painter& painter, const window::Rect& bounds) {
    if (!ambient_.userMode) {
        painter.fillRect(bounds, ambient_.backColor);
        painter.setTextColour(window::Rgb(0, 0, 0));
        painter.drawText(bounds, "ImageServer Controller",
                         window::kAlignCenter | window::kAlignVCenter | window::kSingleLine);
        return;
    }
    const WindowAppearance& look = *records_.appearance;
    painter.setFont("Arial", 16, 100);
    painter.fillRect(bounds, look.BackColor.load());
    painter.setTextColour(window::Rgb(240, 250, 0));
    painter.drawText(window::Rect{2, 1, 100, 100}, look.BKText.get(), window::kAlignVCenter);
}

}  // namespace pv::imagecontrol
