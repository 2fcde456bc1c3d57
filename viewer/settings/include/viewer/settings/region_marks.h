// The marks the region editor draws over its still picture: the rubber band
// of a drag and the outlines of the regions (the highlighted one red, the
// others yellow). A transparent layer over the picture that keeps the
// picture below untouched and passes the mouse on as button values (1 left,
// 2 right, 4 middle) and picture pixels.
#pragma once

#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

#include "viewer/settings/region_drag.h"

namespace pv::viewer {

class RegionMarks : public QWidget {
public:
    struct Outline {
        MotionRegion region;
        bool highlighted = false;
    };

    // Covers `picture` wholly.
    explicit RegionMarks(QWidget& picture);

    void SetMarks(std::optional<DragRect> band, std::vector<Outline> outlines);
    void ClearMarks();

    // The button pressed or released; while moving, the buttons held.
    std::function<void(int button, int x, int y)> OnMouseDown;
    std::function<void(int buttons, int x, int y)> OnMouseMove;
    std::function<void(int button, int x, int y)> OnMouseUp;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::optional<DragRect> band_;
    std::vector<Outline> outlines_;
};

}  // namespace pv::viewer
