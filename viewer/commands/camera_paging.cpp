/*
 * Moves through the cameras by page or by scan and marks the active one. Turn works out the new
 * page and has the main window lay it out, while tmrScan_Timer steps one camera at a time in the
 * single view. Both keep PageStart, a position counted from 1, and select the matching list row.
 * PutActiveBorder lights the border of the active panel and brings the pan and tilt buttons, the
 * status panel and the tool tips up to date.
 */
#include "viewer/commands/camera_paging.h"

#include <array>
#include <cstdint>
#include <string_view>

#include "platform/ui/entry_point.h"
#include "pv/viewer/core/view_modes.h"
#include "viewer/commands/skin_buttons.h"
#include "viewer/commands/skin_element_ids.h"
#include "viewer/core/forms/frm_main.h"

namespace pv::viewer {

namespace {

constexpr std::string_view kLitBorder = "BgColor 255 -";
constexpr std::string_view kPlainBorder = "BgColor 0 -";
constexpr std::array<std::string_view, 4> kBorderElements{"Top", "Bottom", "Left", "Right"};

}  // namespace

void CameraPaging::PutActiveBorder(int slot) {
    // A skin or control call that fails ends this procedure only, not the
    // layout or page change that called it.
    ui::RunGuarded("PutActiveBorder", [&] { MarkActivePanel(slot); });
}

void CameraPaging::MarkActivePanel(int slot) {
    GlobalState& state = c_.state;
    // With a single picture on show there is nothing to tell apart, so no border is lit in these
    // two modes.
    const bool multiPanel = state.ViewMode != kViewScan && state.ViewMode != kViewSingle;
    for (int panel = 1; panel <= kCameraSlots; ++panel) {
        ui::SkinElement& root = c_.form.sknCam(panel).RootElement();
        // Each panel is set on every call, which clears the border of the panel that was active
        // before.
        const std::string_view look = multiPanel && panel == slot ? kLitBorder : kPlainBorder;
        for (const std::string_view border : kBorderElements) {
            root.ElementByName(border).ApplyLook(look);
        }
    }
    // The buttons follow CurrentCamera, not the slot passed in, so callers set CurrentCamera
    // first, as the scan timer does.
    const CameraRecord& camera = state.Cameras(state.CurrentCamera);
    for (int id = kFirstPanTiltElement; id <= kLastPanTiltElement; ++id) {
        MainSkinElement(c_, id).SetElementLevel(camera.SupplyPT ? 0 : ui::kSkinLevelHidden);
    }
    looks_.SetCameraButtons(state.ViewMode != kViewScan && camera.Assign && camera.SupplyPT);
    statusPanel_.RefreshStatusPanel();
    looks_.SkinToolTips();
}

void CameraPaging::NextCameraPage() {
    Turn(+1);
}

void CameraPaging::PrevCameraPage() {
    Turn(-1);
}

void CameraPaging::Turn(int step) {
    GlobalState& state = c_.state;
    const int perPage = CamerasPerPage(state.ViewMode);
    if (perPage == 0 || state.CamCount <= perPage) {
        return;
    }
    // Rounds up so that a part-filled page counts: 10 cameras at 4 per page give (10 + 3) / 4 = 3
    // pages. A step on from page 3 gives 4 and wraps to 1; a step back from page 1 gives 0 and
    // wraps to 3.
    const int pages = (state.CamCount + perPage - 1) / perPage;
    int page = c_.window.m_iPage + step;
    if (page > pages) {
        page = 1;
    } else if (page < 1) {
        page = pages;
    }
    c_.window.m_iPage = static_cast<std::int16_t>(page);
    // The first position on the page: page 3 at 4 per page starts at 4 * 2 + 1 = 9.
    state.PageStart = static_cast<std::int16_t>(perPage * (page - 1) + 1);
    services_.mainWindow->ChangeViewMode(state.ViewMode, state.PageStart, true);
    SelectListRow(state.PageStart - 1);
}

void CameraPaging::tmrScan_Timer() {
    GlobalState& state = c_.state;
    int position = state.PageStart + 1;
    if (position > state.CamCount) {
        position = 1;
    }
    state.PageStart = static_cast<std::int16_t>(position);
    // Must be set before the layout and the border below, as the border code reads CurrentCamera.
    state.CurrentCamera = state.CameraOrder(position);
    SelectListRow(position - 1);
    c_.form.tabMain().SelectKey("Mask");
    services_.mainWindow->LayoutSingleView();
    PutActiveBorder(state.CurrentCamera);
    c_.form.tabMain().SelectKey("View");
}

void CameraPaging::SelectListRow(int row) {
    // Rows count from 0. A row outside the list is ignored, leaving the old selection in place.
    ui::ListPanel& list = c_.form.pvlbPanel();
    if (row >= 0 && row < list.RowCount()) {
        list.SetSelectedRow(row);
    }
}

}  // namespace pv::viewer
