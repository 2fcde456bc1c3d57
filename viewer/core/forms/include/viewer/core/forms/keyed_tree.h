// Nodes of a tree (the settings tree) found by the key each keeps in its
// first column's user data role.
#pragma once

#include <QtCore/qnamespace.h>

#include <string_view>

class QTreeWidget;
class QTreeWidgetItem;

namespace pv::viewer {

// The data roles of a list row's first column: its Key and its Tag.
inline constexpr int kRowKeyRole = Qt::UserRole;
inline constexpr int kRowTagRole = Qt::UserRole + 1;
// A schedule row's mode (0 weekly, 1 dated), kept apart from its caption,
// which two tabs may share.
inline constexpr int kRowModeRole = Qt::UserRole + 2;

// The first node with that key; null when none has it.
QTreeWidgetItem* NodeByKey(QTreeWidget& tree, std::string_view key);

}  // namespace pv::viewer
