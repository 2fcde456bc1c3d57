#include "viewer/commands/camera_paging.h"

#include <cstdint>

#include "pv/viewer/core/view_modes.h"
#include "viewer/core/forms/frm_main.h"

namespace pv::viewer {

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
    const int pages = (state.CamCount + perPage - 1) / perPage;
    int page = c_.window.m_iPage + step;
    if (page > pages) {
        page = 1;
    } else if (page < 1) {
        page = pages;
    }
    c_.window.m_iPage = static_cast<std::int16_t>(page);
    state.PageStart = static_cast<std::int16_t>(perPage * (page - 1) + 1);
    services_.mainWindow->ChangeViewMode(state.ViewMode, state.PageStart, true);
    ui::ListPanel& list = c_.form.pvlbPanel();
    if (state.PageStart - 1 < list.RowCount()) {
        list.SetSelectedRow(state.PageStart - 1);
    }
}

}  // namespace pv::viewer
