// The digital zoom view: the current camera alone in a 640 x 480 viewport,
// enlarged in 22 levels. A left click zooms in keeping the clicked picture
// point under the mouse (or, in a band along the viewport's edges, moves a
// picture larger than the viewport by 10 pixels), a right click zooms out,
// any other button goes back to level 0. The image control draws the picture
// scrolled into the fixed zoom picture; the viewer control and the family-5
// control draw into a zoom picture sized and moved to the enlarged picture.
#pragma once

#include <cstdint>
#include <memory>

#include "viewer/core/forms/event_hook.h"
#include "viewer/core/forms/viewer_context.h"

namespace pv::viewer {

class DigitalZoom {
public:
    explicit DigitalZoom(ViewerContext& context);
    ~DigitalZoom();
    DigitalZoom(const DigitalZoom&) = delete;
    DigitalZoom& operator=(const DigitalZoom&) = delete;

    // Shows the current camera at `level` so that picture point (x, y) of
    // that level lies under viewport point (zoom picture left + px, zoom
    // picture top + py). ZoomLevel still holds the level shown before.
    void LayoutZoomView(std::int16_t level, std::int32_t x, std::int32_t y, std::int32_t px,
                        std::int32_t py);
    // A mouse button released on the zoom picture: 1 left, 2 right, any
    // other value another button; x and y in the zoom picture's pixels.
    void picZoom_MouseUp(int button, float x, float y);

private:
    void LayoutImageControl(int slot, std::int16_t level, std::int32_t width, std::int32_t height,
                            std::int32_t x, std::int32_t y, std::int32_t x0, std::int32_t y0);
    void LayoutOwnPicture(int slot, std::int32_t family, std::int16_t level, std::int32_t width,
                          std::int32_t height, std::int32_t x, std::int32_t y, std::int32_t x0,
                          std::int32_t y0);
    // Moves the picture by the step of the edge band under (x, y); false
    // when (x, y) lies in no band.
    bool MoveByBand(int slot, bool imageControl, std::int32_t width, std::int32_t height, float x,
                    float y);
    void StepTo(int slot, bool imageControl, std::int16_t from, std::int16_t to, float x, float y);
    void RefreshZoomPicture();

    ViewerContext& c_;
    std::unique_ptr<EventHook> mouseHook_;
};

}  // namespace pv::viewer
