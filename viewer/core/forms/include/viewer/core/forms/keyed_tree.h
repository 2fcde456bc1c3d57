// Nodes of a tree (the settings tree) found by the key each keeps in its
// first column's user data role.
#pragma once

#include <string_view>

class QTreeWidget;
class QTreeWidgetItem;

namespace pv::viewer {

// The first node with that key; null when none has it.
QTreeWidgetItem* NodeByKey(QTreeWidget& tree, std::string_view key);

}  // namespace pv::viewer
