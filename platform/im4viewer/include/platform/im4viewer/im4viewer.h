// The family-5 MPEG-4 control, in place of the outside control no part of
// the suite specifies: it has the member table the viewer uses, keeps every
// value it is given (a get returns the last put, 0 or an empty text before),
// and where it is told to draw it shows "no picture". It speaks to no camera:
// family-5 cameras show no video.
#pragma once

#include <algorithm>
#include <map>
#include <memory>

#include "platform/dispatch/control.h"
#include "platform/window/window.h"

namespace pv::im4viewer {

inline constexpr const char* kNoPictureText = "no picture";

class Im4Viewer : public dispatch::Control {
public:
    Im4Viewer();
    ~Im4Viewer() override;

    void Activate(int32_t parent, int width, int height, const dispatch::Ambient& ambient) override;
    int32_t WindowHandle() const override;

private:
    dispatch::HRESULT Handle(dispatch::DispId id, dispatch::InvokeKind kind, dispatch::Call& call);
    void DrawInto(int32_t window, int width, int height);

    std::map<dispatch::DispId, dispatch::Variant> values_;
    std::unique_ptr<window::ControlWindow> window_;
};

}  // namespace pv::im4viewer
