#include "viewer/cameras/camera_delete.h"

#include <QTreeWidget>

#include "viewer/cameras/camera_page.h"
#include "viewer/core/forms/camera_slots.h"
#include "viewer/core/forms/frm_main.h"
#include "viewer/core/forms/keyed_tree.h"

namespace pv::viewer {

namespace {

constexpr int kSlots = 16;
constexpr std::int32_t kZelStoppedBit = 0x01;

}  // namespace

bool CameraDelete::Stopped(int slot) {
    if (c_.state.Cameras(slot).Protocol == 3) {
        return (c_.cameraSlots.ZelViewer(slot).Status() & kZelStoppedBit) != 0;
    }
    return c_.cameraSlots.Cam(slot).Status() == 0;
}

void CameraDelete::cmdDeleteCamera_Click() {
    QTreeWidget& list = CameraList(c_.form);
    const int pos = SelectedRowIndex(list);
    if (list.topLevelItemCount() == 0 || pos < 1 || pos > kSlots) {
        return;
    }
    GlobalState& state = c_.state;
    const int slot = state.CameraOrder(pos);
    if (slot < 1 || slot > kSlots) {
        return;
    }
    if (state.Cameras(slot).IsRecording &&
        c_.runtime.MsgBox(c_.texts.SettingMessages[32], ui::vbYesNo + ui::vbExclamation) !=
            ui::vbYes) {
        return;
    }
    c_.runtime.SetPointer(ui::PointerShape::Hourglass);
    start_.CamStop(slot);
    delete list.takeTopLevelItem(pos - 1);
    state.Cameras(slot).Assign = false;
    const int rows = list.topLevelItemCount();
    state.CamCount = static_cast<std::int16_t>(rows);
    if (rows > 0) {
        QTreeWidgetItem* select = list.topLevelItem(rows > pos - 1 ? pos - 1 : 0);
        list.clearSelection();
        select->setSelected(true);
        list.setCurrentItem(select);
        list.setFocus();
    }
    RebuildStatusRows(c_.form.pvlbPanel(), state.CamCount);
    for (int i = pos; i <= state.CamCount; ++i) {
        state.CameraOrder(i) = state.CameraOrder(i + 1);
    }
    int next = state.CamCount + 1;
    for (int s = 1; s <= kSlots; ++s) {
        if (!state.Cameras(s).Assign) {
            state.CameraOrder(next++) = static_cast<std::int16_t>(s);
        }
    }
    for (int p = 1; p <= kSlots; ++p) {
        const int at = state.CameraOrder(p);
        if (at >= 1 && at <= kSlots) {
            state.Cameras(at).CamNo = static_cast<std::int16_t>(p);
        }
    }
    services_.commands->RefreshStatusPanel();
    for (int i = pos; i <= rows; ++i) {
        QTreeWidgetItem* row = list.topLevelItem(i - 1);
        row->setText(0, QString::number(i));
        row->setData(0, kRowKeyRole, QString::fromStdString(NextFreeListKey(list)));
    }
    for (int tries = 0; !Stopped(slot) && tries <= kStopRounds - 1; ++tries) {
        start_.CamStop(slot);
        c_.runtime.DoEvents();
        c_.runtime.Sleep(kStopPause);
    }
    for (int p = state.CamCount + 1; p <= kSlots; ++p) {
        start_.CamStop(state.CameraOrder(p));
    }
    c_.runtime.SetPointer(ui::PointerShape::Default);
    c_.window.CamerasChanged = true;
}

}  // namespace pv::viewer
