/*
 * Wraps a flat QTreeWidget as a table addressed by row and column numbers, checking those numbers
 * before they reach an item. Qt's selection signal goes through SelectionChanged, which compares
 * the selected row with lastSelected_ and calls the handler only when the number differs. Code
 * that moves or removes rows must therefore bring lastSelected_ up to date itself.
 */
#include "platform/ui/list_panel.h"

#include <QSignalBlocker>

#include "platform/ui/entry_point.h"

namespace pv::ui {

ListPanel::ListPanel(QWidget* parent) : tree_(new QTreeWidget(parent)) {
    tree_->setColumnCount(kColumns);
    tree_->setHeaderHidden(true);
    // Blank labels replace Qt's default column numbers, so heading one column later leaves the
    // other three empty.
    tree_->setHeaderLabels({QString(), QString(), QString(), QString()});
    tree_->setRootIsDecorated(false);
    tree_->setSelectionMode(QAbstractItemView::SingleSelection);
    tree_->setSelectionBehavior(QAbstractItemView::SelectRows);
    tree_->setUniformRowHeights(true);
    // The lambda holds `this` and the connection lasts as long as the tree, so the destructor has
    // to cut it.
    QObject::connect(tree_, &QTreeWidget::itemSelectionChanged, [this] { SelectionChanged(); });
}

ListPanel::~ListPanel() {
    if (tree_ != nullptr) {
        tree_->disconnect();  // no events while the tree goes
        delete tree_.data();
    }
}

QWidget* ListPanel::Widget() const {
    // Null once a parent window has deleted the tree.
    return tree_;
}

int ListPanel::RowCount() const {
    return tree_->topLevelItemCount();
}

void ListPanel::AddRow(int index) {
    if (index < 0) {
        throw ListPanelError("row index " + std::to_string(index) + " is negative");
    }
    auto* item = new QTreeWidgetItem(kColumns);  // the tree owns it from here
    // Qt inserts only at positions up to the row count: with 3 rows, index 9 becomes 3.
    tree_->insertTopLevelItem(std::min(index, RowCount()), item);
    // With row 1 selected, AddRow(0) moves it to row 2. Were lastSelected_ still 1, selecting the
    // new row 1 would look like no change and raise nothing.
    lastSelected_ = SelectedRow();  // a row moved down by the insert stays selected
}

void ListPanel::Clear() {
    const QSignalBlocker quiet(tree_);
    tree_->clear();
    // Otherwise selecting row 0 after a refill would go unreported if row 0 had been selected
    // before.
    lastSelected_ = -1;
}

void ListPanel::CheckRow(int row) const {
    // An empty list rejects every row, 0 included.
    if (row < 0 || row >= RowCount()) {
        throw ListPanelError("row " + std::to_string(row) + " is outside the list of " +
                             std::to_string(RowCount()) + " rows");
    }
}

void ListPanel::CheckColumn(int column) const {
    if (column < 0 || column >= kColumns) {
        throw ListPanelError("column " + std::to_string(column) + " is not 0 to 3");
    }
}

void ListPanel::SetCell(int row, int column, std::string_view text) {
    CheckRow(row);
    CheckColumn(column);
    tree_->topLevelItem(row)->setText(
        column, QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

std::string ListPanel::Cell(int row, int column) const {
    CheckRow(row);
    CheckColumn(column);
    return tree_->topLevelItem(row)->text(column).toStdString();
}

void ListPanel::SetColumnHeader(int column, std::string_view text) {
    CheckColumn(column);
    QTreeWidgetItem* header = tree_->headerItem();
    header->setText(column, QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
    tree_->setHeaderHidden(false);
}

std::string ListPanel::ColumnHeader(int column) const {
    CheckColumn(column);
    return tree_->headerItem()->text(column).toStdString();
}

void ListPanel::SetColumnWidth(int column, int width) {
    CheckColumn(column);
    // A negative width counts as 0.
    tree_->setColumnWidth(column, std::max(width, 0));
}

int ListPanel::ColumnWidth(int column) const {
    CheckColumn(column);
    return tree_->columnWidth(column);
}

void ListPanel::SetFont(const QFont& font) {
    tree_->setFont(font);
}

QFont ListPanel::Font() const {
    return tree_->font();
}

void ListPanel::SetVisible(bool visible) {
    tree_->setVisible(visible);
}

bool ListPanel::Visible() const {
    // Tells whether the list itself is hidden, so a parent window not yet shown does not make it
    // false.
    return !tree_->isHidden();
}

int ListPanel::SelectedRow() const {
    const QList<QTreeWidgetItem*> selected = tree_->selectedItems();
    return selected.isEmpty() ? -1 : tree_->indexOfTopLevelItem(selected.front());
}

void ListPanel::SetSelectedRow(int row) {
    if (row == -1) {
        // Goes through the selection signal, so the handler hears of it if a row was selected.
        tree_->clearSelection();
        return;
    }
    CheckRow(row);
    QTreeWidgetItem* item = tree_->topLevelItem(row);
    tree_->setCurrentItem(item);
    item->setSelected(true);
}

void ListPanel::SelectionChanged() {
    const int now = SelectedRow();
    if (now == lastSelected_) {
        return;
    }
    // Stored before the handler runs, so a handler that selects another row re-enters here with
    // the right row to compare.
    lastSelected_ = now;
    if (onSelectChange_) {
        RunGuarded("SelectChange", onSelectChange_);
    }
}

}  // namespace pv::ui
