#include "viewer/recording/record_settings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QTreeWidget>

#include <algorithm>

#include "pv/viewer/core/recording_sizes.h"
#include "viewer/core/forms/camera_slots.h"
#include "viewer/core/forms/frm_main.h"

namespace pv::viewer {

namespace {

// [frmSetting] message: no recording folder is ticked. An empty list has
// none ticked either and gets the same message; Message1 is the region
// editor's five-region limit and says nothing about folders.
constexpr std::size_t kNoStorageTicked = 10;
constexpr int kPathColumn = 1;

}  // namespace

bool RecordSettings::ApplyRecordSetting() {
    GlobalState& state = c_.state;
    const frmMain& form = c_.form;
    // The storage list is checked before anything is stored or pushed: a
    // refused page leaves the settings and the controls as they were.
    const auto& list = form.ControlAs<QTreeWidget>("ListViewStorage");
    const int rows = std::min(list.topLevelItemCount(), kStorageEntries);
    bool anyTicked = false;
    for (int row = 0; row < rows; ++row) {
        anyTicked = anyTicked || list.topLevelItem(row)->checkState(0) == Qt::Checked;
    }
    if (!anyTicked) {
        c_.runtime.MsgBox(c_.texts.SettingMessages.at(kNoStorageTicked - 1),
                          ui::vbExclamation + ui::vbOKOnly, c_.state.AppTitle);
        return false;
    }
    state.ReserveSpace =
        static_cast<std::int16_t>(form.ControlAs<QComboBox>("cboReserveSpace").currentIndex());
    state.SplitFileMode =
        static_cast<std::int16_t>(form.ControlAs<QComboBox>("cboSplitFileMode").currentIndex());
    const auto splitValue =
        static_cast<std::int16_t>(form.ControlAs<QComboBox>("cboSplitFileValue").currentIndex());
    if (state.SplitFileMode == 0) {
        state.FileSize = splitValue;
    } else if (state.SplitFileMode == 1) {
        state.FileTimeLimited = splitValue;
    }
    PushSplitAndReserve();

    // Entries above the new count keep their contents but are not used.
    state.StorageCount = rows;
    for (int row = 0; row < rows; ++row) {
        const QTreeWidgetItem& item = *list.topLevelItem(row);
        state.StorageList(row + 1) =
            StorageEntry{item.text(kPathColumn).toStdString(), item.checkState(0) == Qt::Checked};
    }
    state.RestoreRecordStatus = form.ControlAs<QCheckBox>("chkRestoreRecordStatus").isChecked();
    state.UseRecycleFlag = form.ControlAs<QCheckBox>("chkRecycle").isChecked();
    state.RecycleSpaceValue = form.ControlAs<QComboBox>("cboRecycleSpaceValue").currentIndex();
    return true;
}

void RecordSettings::PushSplitAndReserve() {
    const GlobalState& state = c_.state;
    const std::int32_t split = SplitMegabytes(state.FileSize);
    // The split size below the reserve: a file that reaches it still leaves
    // the reserve free.
    const std::int32_t reserve = ReserveMegabytes(state.ReserveSpace) - split;
    CameraSlots& controls = c_.cameraSlots;
    for (int slot = 1; slot <= CameraSlots::kSlots; ++slot) {
        ImageControlClient& cam = controls.Cam(slot);
        cam.MinReservedSpace(reserve);
        cam.SplitFileMode(state.SplitFileMode);
        cam.SplitFileSpace(split);
        cam.SplitFileTime(SplitMinutes(state.FileTimeLimited));
        if (controls.HasZelViewer(slot)) {
            controls.ZelViewer(slot).FileSize(split);
        }
        if (controls.HasCIM4V(slot)) {
            Im4ViewerClient& im4 = controls.CIM4V(slot);
            im4.MinReservedSpace(reserve);
            im4.SplitFileMode(state.SplitFileMode);
            im4.SplitFileSize(split);
        }
    }
}

}  // namespace pv::viewer
