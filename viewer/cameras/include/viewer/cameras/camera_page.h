// What the camera page's procedures share: its two lists (the cameras and
// the LAN search's finds), their row keys and cells, the page's lock while a
// search, an add or an address change runs, and the status panel's rows.
#pragma once

#include <string>

class QTreeWidget;

namespace pv::ui {
class ListPanel;
}

namespace pv::viewer {

class frmMain;

QTreeWidget& CameraList(const frmMain& form);
QTreeWidget& SearchList(const frmMain& form);

// The first key "C1" to "C16" that no row of the list carries; empty for an
// empty list, and when every one is taken.
std::string NextFreeListKey(const QTreeWidget& list);
// The selected row, 1-based; 0 when no row is selected.
int SelectedRowIndex(const QTreeWidget& list);
// Column `column` (0 the row's text, 1 and on its sub-items) of row `row`
// (1-based); empty for a row or column that is not there.
std::string CellText(const QTreeWidget& list, int row, int column);

// Enables or disables the page's buttons and both lists (the address and
// port boxes and the tab strip stay usable).
void EnableCameraButtons(const frmMain& form, bool enabled);
// The status panel with one empty row per camera, its four columns of the
// widths 70, 50, 70 and 70.
void RebuildStatusRows(ui::ListPanel& panel, int count);

}  // namespace pv::viewer
