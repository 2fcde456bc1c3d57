// The rows of the camera list of the settings (`ListViewCamera`): one row per
// camera in use, numbered 1, 2, 3... in display order, with the camera's
// decoded name, its address and its MAC address, a check box for its Enable
// flag, the camera's slot as Tag and a list key as Key. The camera list page
// fills the list with these; adding and deleting cameras add and remove rows
// with them.
#pragma once

#include <string>

#include "pv/viewer/core/global_state.h"

class QTreeWidget;
class QTreeWidgetItem;

namespace pv::viewer {

// The columns of a row.
enum CameraListColumn : int {
    kCameraListNumber = 0,
    kCameraListName = 1,
    kCameraListAddress = 2,
    kCameraListMac = 3,
};

// The name as the list shows it: its decimal character references
// ("&#20013;") turned into characters.
std::string CameraListName(const std::string& serverName);
// "0.17.34.51.68.255" -> "00 11 22 33 44 FF"; a text that is no MAC address
// shows as stored.
std::string CameraListMac(const std::string& macAddress);

// Appends the row of the camera in `slot` with the number after the rows
// already there. The check box is set before the row joins the list, so
// adding a row never reads as the operator's check.
QTreeWidgetItem* AddCameraRow(QTreeWidget& list, const CameraRecord& record, int slot,
                              const std::string& key);
// The slot a row stands for (its Tag); 0 when it holds none.
int SlotOfCameraRow(const QTreeWidgetItem& row);
// The row of the camera in `slot`; null when none.
QTreeWidgetItem* CameraRowOfSlot(QTreeWidget& list, int slot);
// Numbers the rows 1, 2, 3... again (after a row was removed).
void RenumberCameraRows(QTreeWidget& list);

}  // namespace pv::viewer
