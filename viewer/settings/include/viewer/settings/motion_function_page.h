// The motion function page: for one camera at a time, what the viewer does
// on motion (beep, e-mail, alarm sound with its file and repeat interval,
// output triggers 1 and 2 with their on-times). The change test compares the
// page with the camera record; the recording subsystem's apply stores it.
#pragma once

#include <QObject>

#include "pv/viewer/services/viewer_services.h"
#include "viewer/core/forms/viewer_context.h"

class QComboBox;
class QString;

namespace pv::viewer {

class MotionFunctionPage {
public:
    MotionFunctionPage(ViewerContext& context, const ViewerServices& services);

    // Fills the camera choice and shows the first camera; false (after the
    // no-camera message) when there is no camera.
    bool LoadMotionFunctionPage();
    // True when the page differs from the record of the camera in `slot`.
    bool MotionFunctionChanged(int slot) const;

private:
    void ChooseCamera(int index);
    void ShowTrigger(int t, bool shown);
    void LoadOnTime(int t, std::int32_t seconds);
    bool OnTimeDiffers(int t, std::int32_t stored) const;
    // The other of the beep and sound boxes cleared when `clicked` is set.
    void Exclusive(std::string_view clicked, std::string_view other);
    bool OnTimeKey(int t, int key, const QString& text);
    void BrowseMusic();

    // The context of the page's connections and key watches: they end
    // with the page.
    QObject life_;
    ViewerContext& c_;
    const ViewerServices& services_;
    QComboBox& cameras_;
};

}  // namespace pv::viewer
