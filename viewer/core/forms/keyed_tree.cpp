/*
 * Finds a tree row by the key stored in its column 0, walking nested rows too, and returns the
 * first match or null.
 */
#include "viewer/core/forms/keyed_tree.h"

#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace pv::viewer {

QTreeWidgetItem* NodeByKey(QTreeWidget& tree, std::string_view key) {
    const QString wanted = QString::fromUtf8(key.data(), static_cast<qsizetype>(key.size()));
    for (QTreeWidgetItemIterator it(&tree); *it != nullptr; ++it) {
        // A row without a stored key reads as an empty string, so an empty key matches it.
        if ((*it)->data(0, kRowKeyRole).toString() == wanted) {
            return *it;
        }
    }
    return nullptr;
}

}  // namespace pv::viewer
