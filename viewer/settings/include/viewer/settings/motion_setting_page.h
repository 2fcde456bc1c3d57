// The motion setting page: for one camera at a time, its still picture at
// 320 x 240, whole-picture or by-region detection, up to five regions drawn
// on the picture with the mouse (snapped to 8 x 8 blocks), their list with
// delete and clear, and the sensitivity. Edits stay in the page's working
// copy (EditRegions, EditRegionCount) until the settings window applies the
// page; RegionsChanged marks them, the sensitivity included.
#pragma once

#include <QObject>
#include <QPointer>

#include <filesystem>

#include "pv/viewer/services/viewer_services.h"
#include "viewer/core/forms/viewer_context.h"
#include "viewer/settings/region_drag.h"
#include "viewer/settings/region_marks.h"

class QComboBox;
class QLabel;
class QTreeWidget;

namespace pv::viewer {

class MotionSettingPage {
public:
    MotionSettingPage(ViewerContext& context, const ViewerServices& services);
    ~MotionSettingPage();
    MotionSettingPage(const MotionSettingPage&) = delete;
    MotionSettingPage& operator=(const MotionSettingPage&) = delete;

    // Fills the page and shows the first camera; false (after the no-camera
    // message) when there is no camera.
    bool LoadMotionSettingPage();
    // Draws the rubber band and the outlines from the working copy.
    void DrawMotionRegions();

    // Number (1-based) of the highlighted region, 0 none.
    int SelectedRegion() const { return selectedRegion_; }
    // The file the still picture of `slot`'s camera is written to.
    std::filesystem::path EditorPictureFile(int slot) const;

private:
    void ChooseCamera(int index);
    void RequestStillPicture(int slot);
    void ShowPicture(const std::filesystem::path& file);
    void ModeChosen(int index);
    void EnableRegionControls(bool enabled);
    void AddRegion();
    void DeleteRegion();
    void ClearAllRegions();
    void RowClicked(int row);
    void MouseDown(int button, int x, int y);
    void MouseMove(int buttons, int x, int y);
    void MouseUp(int button);
    void AppendRow(const MotionRegion& region);

    // The context of the page's connections and key watches: they end
    // with the page.
    QObject life_;
    ViewerContext& c_;
    const ViewerServices& services_;
    QComboBox& cameras_;
    QComboBox& mode_;
    QTreeWidget& list_;
    QLabel& picture_;
    QPointer<RegionMarks> marks_;
    int selectedRegion_ = 0;
    DragRect drag_;
};

}  // namespace pv::viewer
