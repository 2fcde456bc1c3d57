#include "viewer/cameras/camera_page.h"

#include <QPushButton>
#include <QTreeWidget>

#include <array>

#include "platform/ui/list_panel.h"
#include "viewer/core/forms/frm_main.h"
#include "viewer/core/forms/keyed_tree.h"

namespace pv::viewer {

QTreeWidget& CameraList(const frmMain& form) {
    return form.ControlAs<QTreeWidget>("ListViewCamera");
}

QTreeWidget& SearchList(const frmMain& form) {
    return form.ControlAs<QTreeWidget>("ListViewSearch");
}

std::string NextFreeListKey(const QTreeWidget& list) {
    const int rows = list.topLevelItemCount();
    if (rows == 0) {
        return {};
    }
    for (int n = 1; n <= 16; ++n) {
        const QString candidate = "C" + QString::number(n);
        bool taken = false;
        for (int row = 0; row < rows && !taken; ++row) {
            taken = list.topLevelItem(row)->data(0, kRowKeyRole).toString() == candidate;
        }
        if (!taken) {
            return candidate.toStdString();
        }
    }
    return {};
}

int SelectedRowIndex(const QTreeWidget& list) {
    const QList<QTreeWidgetItem*> selected = list.selectedItems();
    if (selected.isEmpty()) {
        return 0;
    }
    return list.indexOfTopLevelItem(selected.front()) + 1;
}

std::string CellText(const QTreeWidget& list, int row, int column) {
    const QTreeWidgetItem* item = list.topLevelItem(row - 1);
    if (row < 1 || item == nullptr || column < 0 || column >= item->columnCount()) {
        return {};
    }
    return item->text(column).toStdString();
}

void EnableCameraButtons(const frmMain& form, bool enabled) {
    const struct {
        const char* name;
        int index;
    } controls[] = {{"cmdApply", -1},        {"cmdSaveAs", -1},   {"cmdOpen", -1},
                    {"cmdDeleteCamera", -1}, {"cmdSearch", -1},   {"cmdChangeIP", -1},
                    {"cmdAddCamera", 0},     {"cmdAddCamera", 1}, {"ListViewCamera", -1},
                    {"ListViewSearch", -1}};
    for (const auto& control : controls) {
        if (QWidget* widget = form.Control(control.name, control.index)) {
            widget->setEnabled(enabled);
        }
    }
}

void RebuildStatusRows(ui::ListPanel& panel, int count) {
    panel.Clear();
    constexpr std::array kWidths{70, 50, 70, 70};
    for (int column = 0; column < static_cast<int>(kWidths.size()); ++column) {
        panel.SetColumnWidth(column, kWidths[static_cast<std::size_t>(column)]);
    }
    for (int row = 0; row < count; ++row) {
        panel.AddRow(row);
        for (int column = 1; column <= 3; ++column) {
            panel.SetCell(row, column, "");
        }
    }
}

}  // namespace pv::viewer
