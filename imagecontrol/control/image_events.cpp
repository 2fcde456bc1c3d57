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
    // Masking keeps the result in 0 to 65535: an lParam of 0x00640032 gives 50 here and 100 from
    // HighWord. A coordinate of -5 arrives as 0xFFFB and comes out as 65531.
    return static_cast<int32_t>(value & 0xFFFF);
}
// The mask after the shift drops everything above bit 31, so a sign-extended 64-bit value cannot
// leak into the result.
int32_t HighWord(int64_t value) {
    return static_cast<int32_t>((value >> 16) & 0xFFFF);
}

}  // namespace

// Returns true for a message dealt with here, even when no event is fired, and false for one it
// does not know. It runs on the window thread, so host handlers run inside this call.
bool ImageServer::HandleMessage(const window::Message& m) {
    ServerState& s = *state_;
    const auto w = static_cast<int32_t>(m.wParam);
    switch (m.msg) {
        case kMsgImageEvent:
            // lParam (the list size of event 27) is not passed on.
            FireImageEvent(w);
            return true;
        case kMsgStartMail:
            if (StartMailThread()) {
                s.PostImageEvent(kEventMailStarted);
            } else {
                // Set before the post, so a host that reacts to the event already finds the flag.
                // Posting instead of firing makes the event arrive through kMsgImageEvent in a
                // later call.
                s.MailIdle = 1;
                s.PostImageEvent(kEventMailNotStarted);
            }
            return true;
        case kMsgProbeDone:
            FireEvent(event::EndProbeDevice, {Variant::I4(w)});
            return true;
        case kMsgSearchDone:
            FireEvent(event::EndSearchDevice, {Variant::I4(w)});
            return true;
        case kMsgLoginDone:
            // Tests the full wParam, not the narrowed w. A nonzero value ends here without an
            // event.
            if (m.wParam == 0) {
                FireEvent(event::EndLoginCamera, {Variant::I4(static_cast<int32_t>(m.lParam))});
            }
            return true;
        case kMsgImageConfigDone: {
            // A message carries only two numbers, so the seven settings are read from the shared
            // state when the message is handled; w goes first, making eight arguments.
            const auto& r = s.ImageConfigResult;
            FireEvent(event::EndGetImageConfig,
                      {Variant::I4(w), Variant::I2(r[0].load()), Variant::I2(r[1].load()),
                       Variant::I2(r[2].load()), Variant::I2(r[3].load()), Variant::I2(r[4].load()),
                       Variant::I2(r[5].load()), Variant::I2(r[6].load())});
            return true;
        }
        case kMsgPanTiltDone:
            FireEvent(event::EndPTCmd, {Variant::I4(w)});
            return true;
        case window::WM_LBUTTONDBLCLK:
        case window::WM_RBUTTONUP:
        case window::WM_LBUTTONDOWN: {
            // The three mouse messages share one argument order: x, y, then the key flags from
            // wParam.
            const dispatch::DispId id = m.msg == window::WM_LBUTTONDBLCLK ? event::LButtonDblClk
                                        : m.msg == window::WM_RBUTTONUP   ? event::RButtonUp
                                                                          : event::LButtonDown;
            FireEvent(id, {Variant::I4(LowWord(m.lParam)), Variant::I4(HighWord(m.lParam)),
                           Variant::I4(w)});
            return true;
        }
        case window::WM_ERASEBKGND:
            // The frames and the paint cover the whole window.
            return true;
        // Counting the message as handled keeps the window in place: closing only stops the work,
        // and the destructor releases the window.
        case window::WM_CLOSE:
            Stop();
            return true;
        case kMsgRepaint:
            window_->invalidate();
            return true;
        default:
            return false;
    }
}

// Without userMode, as in a host's form designer, only the ambient colour and a fixed label are
// drawn and the control's own appearance is ignored.
void ImageServer::Paint(window::Painter& painter, const window::Rect& bounds) {
    if (!ambient_.userMode) {
        painter.fillRect(bounds, ambient_.backColor);
        painter.setTextColour(window::Rgb(0, 0, 0));
        painter.drawText(bounds, "ImageServer Controller",
                         window::kAlignCenter | window::kAlignVCenter | window::kSingleLine);
        return;
    }
    painter.setFont("Arial", 16, 100);
    // Colour and text are read afresh at each paint, so a property change needs only an invalidate
    // to show.
    painter.fillRect(bounds, state_->BackColor.load());
    painter.setTextColour(window::Rgb(240, 250, 0));
    painter.drawText(window::Rect{2, 1, 100, 100}, state_->BKText.get(), window::kAlignVCenter);
}

}  // namespace pv::imagecontrol
