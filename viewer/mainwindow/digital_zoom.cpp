#include "viewer/mainwindow/digital_zoom.h"

#include <QMouseEvent>
#include <QWidget>

#include <algorithm>

#include "platform/ui/entry_point.h"
#include "platform/window/window.h"
#include "pv/viewer/core/zoom_geometry.h"
#include "viewer/core/forms/camera_slots.h"
#include "viewer/core/forms/frm_main.h"
#include "viewer/core/forms/shown_picture_size.h"

namespace pv::viewer {

namespace {

// The image control's preview members settle before it draws again.
constexpr ui::Milliseconds kPreviewSettle{33};
// The family-5 control takes its new window before the next step.
constexpr ui::Milliseconds kOwnPictureSettle{100};

bool ShownByImageControl(std::int32_t family) {
    return family != 3 && family != 5;
}

bool IsSlot(int slot) {
    return slot >= 1 && slot <= CameraSlots::kSlots;
}

std::int16_t Short(std::int32_t value) {
    return static_cast<std::int16_t>(std::clamp<std::int32_t>(value, INT16_MIN, INT16_MAX));
}

// One axis of an image-control picture: where it starts in the viewport
// and how far it is scrolled so that picture point `point` lies under
// viewport point `under`.
struct ScrolledAxis {
    std::int32_t target = 0;
    std::int32_t offset = 0;
};
ScrolledAxis Scroll(std::int32_t zoomed, std::int32_t viewport, std::int32_t point,
                    std::int32_t under) {
    if (zoomed <= viewport) {
        return {(viewport - zoomed) / 2, 0};
    }
    return {0, std::clamp(point - under, 0, zoomed - viewport)};
}

// One axis of a picture that is itself sized and moved: its new start.
std::int32_t Place(std::int32_t zoomed, std::int32_t viewport, std::int16_t level,
                   std::int32_t point, std::int32_t under, std::int32_t current) {
    if (zoomed <= viewport) {
        return (viewport - zoomed) / 2;
    }
    // At level 0 a picture larger than the viewport keeps its place, kept
    // within the viewport so that no empty strip shows beside it.
    const std::int32_t wanted = level > 0 ? under - point : current;
    return std::clamp(wanted, viewport - zoomed, 0);
}

}  // namespace

DigitalZoom::DigitalZoom(ViewerContext& context) : c_(context) {
    mouseHook_ = std::make_unique<EventHook>(*c_.form.picZoom().widget(), [this](QEvent& event) {
        if (event.type() != QEvent::MouseButtonRelease) {
            return false;
        }
        const auto& mouse = static_cast<QMouseEvent&>(event);
        const int button = ButtonNumber(mouse.button());
        const auto x = static_cast<float>(mouse.position().x());
        const auto y = static_cast<float>(mouse.position().y());
        ui::RunGuarded("picZoom_MouseUp", [&] { picZoom_MouseUp(button, x, y); });
        return true;
    });
}

DigitalZoom::~DigitalZoom() = default;

void DigitalZoom::RefreshZoomPicture() {
    // The pictures drawn so far go, not only the paint: a repaint alone
    // would show the larger picture's edges around a smaller one.
    c_.form.picZoom().clear();
}

void DigitalZoom::LayoutZoomView(std::int16_t level, std::int32_t x, std::int32_t y,
                                 std::int32_t px, std::int32_t py) {
    const int slot = c_.state.CurrentCamera;
    if (!IsSlot(slot) || !c_.state.Cameras(slot).Assign) {
        return;
    }
    frmMain& form = c_.form;
    form.tabMain().SelectKey("Zoom");
    c_.cameraSlots.Cam(slot).DrawImage(false);
    form.tmrZoom.SetEnabled(true);
    const QWidget* zoom = form.picZoom().widget();
    const std::int32_t x0 = zoom->x() + px;
    const std::int32_t y0 = zoom->y() + py;
    const std::int32_t family = c_.state.Cameras(slot).Protocol;
    const PictureSize picture = ShownPictureSize(c_.cameraSlots, family, slot);
    const ZoomedSize zoomed = ZoomedPictureSize(picture.width, picture.height, level);
    if (ShownByImageControl(family)) {
        LayoutImageControl(slot, level, zoomed.width, zoomed.height, x, y, x0, y0);
    } else {
        LayoutOwnPicture(slot, family, level, zoomed.width, zoomed.height, x, y, x0, y0);
    }
}

void DigitalZoom::LayoutImageControl(int slot, std::int16_t level, std::int32_t width,
                                     std::int32_t height, std::int32_t x, std::int32_t y,
                                     std::int32_t x0, std::int32_t y0) {
    ImageControlClient& cam = c_.cameraSlots.Cam(slot);
    const ScrolledAxis across = Scroll(width, kZoomViewportWidth, x, x0);
    const ScrolledAxis down = Scroll(height, kZoomViewportHeight, y, y0);
    cam.PreviewTargetLeft(across.target);
    cam.PreviewTargetTop(down.target);
    if (level < c_.window.ZoomLevel &&
        (width < kZoomViewportWidth || height < kZoomViewportHeight)) {
        // A step out to a picture smaller than the viewport: clear the
        // larger picture around it.
        RefreshZoomPicture();
    }
    const window::Handle handle = c_.form.picZoom().handle();
    cam.PreviewLeft(across.offset);
    cam.PreviewTop(down.offset);
    cam.PreviewHeight(height);
    cam.PreviewWidth(width);
    cam.PreviewhWnd(handle);
    cam.PreviewDC(window::GetDC(handle));
    c_.runtime.Sleep(kPreviewSettle);
    cam.DrawImage(true);
}

void DigitalZoom::LayoutOwnPicture(int slot, std::int32_t family, std::int16_t level,
                                   std::int32_t width, std::int32_t height, std::int32_t x,
                                   std::int32_t y, std::int32_t x0, std::int32_t y0) {
    QWidget* zoom = c_.form.picZoom().widget();
    const std::int32_t left = Place(width, kZoomViewportWidth, level, x, x0, zoom->x());
    const std::int32_t top = Place(height, kZoomViewportHeight, level, y, y0, zoom->y());
    zoom->setGeometry(left, top, width, height);
    const window::Handle handle = c_.form.picZoom().handle();
    if (family == 3) {
        ZelViewerClient& viewer = c_.cameraSlots.ZelViewer(slot);
        viewer.PreviewhWnd(handle);
        viewer.SetImageSizeEx(handle, Short(width), Short(height));
        return;
    }
    c_.cameraSlots.CIM4V(slot).DrawInto(handle, Short(width), Short(height));
    RefreshZoomPicture();
    c_.runtime.Sleep(kOwnPictureSettle);
}

bool DigitalZoom::MoveByBand(int slot, bool imageControl, std::int32_t width, std::int32_t height,
                             float x, float y) {
    QWidget* zoom = c_.form.picZoom().widget();
    const EdgeZone zone = EdgeZoneAt(RoundHalfEven(zoom->x() + x), RoundHalfEven(zoom->y() + y));
    if (zone == EdgeZone::None) {
        return false;
    }
    const EdgeStep step = EdgeStepOf(zone);
    const bool wider = width > kZoomViewportWidth;
    const bool higher = height > kZoomViewportHeight;
    if (imageControl) {
        // Scroll offsets: the picture moves against the step.
        ImageControlClient& cam = c_.cameraSlots.Cam(slot);
        const std::int32_t top = cam.PreviewTop() + step.top;
        const std::int32_t left = cam.PreviewLeft() + step.left;
        if (higher) {
            cam.PreviewTop(std::clamp(top, 0, height - kZoomViewportHeight));
        }
        if (wider) {
            cam.PreviewLeft(std::clamp(left, 0, width - kZoomViewportWidth));
        }
    } else {
        // The picture's own place: it moves with the step.
        QPoint place = zoom->pos();
        if (higher) {
            place.setY(std::clamp(place.y() + step.top, kZoomViewportHeight - height, 0));
        }
        if (wider) {
            place.setX(std::clamp(place.x() + step.left, kZoomViewportWidth - width, 0));
        }
        zoom->move(place);
    }
    return true;
}

void DigitalZoom::StepTo(int slot, bool imageControl, std::int16_t from, std::int16_t to, float x,
                         float y) {
    float pointX = x;
    float pointY = y;
    if (imageControl) {
        const ImageControlClient& cam = c_.cameraSlots.Cam(slot);
        pointX += static_cast<float>(cam.PreviewLeft());
        pointY += static_cast<float>(cam.PreviewTop());
    }
    LayoutZoomView(to, ScaleToLevel(pointX, from, to), ScaleToLevel(pointY, from, to),
                   RoundHalfEven(x), RoundHalfEven(y));
    // Set only once the view shows the new level: a step that fails keeps
    // the level that is still shown.
    c_.window.ZoomLevel = to;
}

void DigitalZoom::picZoom_MouseUp(int button, float x, float y) {
    if (c_.window.UiState == kUiLocked) {
        return;
    }
    const int slot = c_.state.CurrentCamera;
    if (!IsSlot(slot)) {
        return;
    }
    const std::int16_t level = c_.window.ZoomLevel;
    const std::int32_t family = c_.state.Cameras(slot).Protocol;
    const bool imageControl = ShownByImageControl(family);
    if (button == 1) {
        const PictureSize picture = ShownPictureSize(c_.cameraSlots, family, slot);
        const ZoomedSize zoomed = ZoomedPictureSize(picture.width, picture.height, level);
        if (zoomed.LargerThanViewport() &&
            MoveByBand(slot, imageControl, zoomed.width, zoomed.height, x, y)) {
            return;
        }
        if (level >= kMaxZoomLevel) {
            return;
        }
        StepTo(slot, imageControl, level, static_cast<std::int16_t>(level + 1), x, y);
    } else if (button == 2) {
        if (level < 1) {
            return;
        }
        StepTo(slot, imageControl, level, static_cast<std::int16_t>(level - 1), x, y);
        RefreshZoomPicture();
    } else {
        c_.window.ZoomLevel = 0;
        LayoutZoomView(0, 0, 0, 0, 0);
        RefreshZoomPicture();
    }
}

}  // namespace pv::viewer
