/*
 * Fills a camera list and finds its rows again. Each row stores its camera slot as hidden data,
 * and lookups go by that, so the visible number is for display and may change.
 */
#include "viewer/core/forms/camera_list_rows.h"

#include <QString>
#include <QTreeWidget>

#include "pv/common/text_helpers.h"
#include "viewer/core/forms/keyed_tree.h"

namespace pv::viewer {

namespace {

std::u16string Utf16(const std::string& text) {
    return QString::fromStdString(text).toStdU16String();
}

std::string Utf8(const std::u16string& text) {
    return QString::fromStdU16String(text).toStdString();
}

}  // namespace

// The decoder works on UTF-16, so the name is converted there and back.
std::string CameraListName(const std::string& serverName) {
    return Utf8(common::DecodeCharRefs(Utf16(serverName)));
}

// An address the formatter rejects is shown as stored, so one odd record does not stop the list
// from filling.
std::string CameraListMac(const std::string& macAddress) {
    try {
        return Utf8(common::FormatMacAddress(Utf16(macAddress)));
    } catch (const std::exception&) {
        return macAddress;
    }
}

QTreeWidgetItem* AddCameraRow(QTreeWidget& list, const CameraRecord& record, int slot,
                              const std::string& key) {
    auto* row = new QTreeWidgetItem;
    // The row is not in the list yet, so the count plus one is its own number.
    row->setText(kCameraListNumber, QString::number(list.topLevelItemCount() + 1));
    row->setText(kCameraListName, QString::fromStdString(CameraListName(record.ServerName)));
    row->setText(kCameraListAddress, QString::fromStdString(record.IPAddress));
    row->setText(kCameraListMac, QString::fromStdString(CameraListMac(record.MacAddress)));
    row->setFlags(row->flags() | Qt::ItemIsUserCheckable);
    row->setCheckState(kCameraListNumber, record.Enable ? Qt::Checked : Qt::Unchecked);
    row->setData(0, kRowKeyRole, QString::fromStdString(key));
    row->setData(0, kRowTagRole, slot);
    list.addTopLevelItem(row);
    return row;
}

// Gives 0 when the row holds no number; real slots start at 1.
int SlotOfCameraRow(const QTreeWidgetItem& row) {
    bool ok = false;
    const int slot = row.data(0, kRowTagRole).toInt(&ok);
    return ok ? slot : 0;
}

// The first match wins; null means the slot has no row.
QTreeWidgetItem* CameraRowOfSlot(QTreeWidget& list, int slot) {
    for (int i = 0; i < list.topLevelItemCount(); ++i) {
        QTreeWidgetItem* row = list.topLevelItem(i);
        if (SlotOfCameraRow(*row) == slot) {
            return row;
        }
    }
    return nullptr;
}

// Closes the gaps after a row is removed. AddCameraRow numbers from the row count, so a gap would
// lead to duplicates.
void RenumberCameraRows(QTreeWidget& list) {
    for (int i = 0; i < list.topLevelItemCount(); ++i) {
        list.topLevelItem(i)->setText(kCameraListNumber, QString::number(i + 1));
    }
}

}  // namespace pv::viewer
