// The four-column list panel: rows counted from 0, cell texts, column widths
// and font, visibility, the selected row and one event when the selection
// changes, whether the operator or the program changed it (selecting the row
// that is already selected raises nothing).
#pragma once

#include <QFont>
#include <QPointer>
#include <QTreeWidget>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

namespace pv::ui {

// A row or column outside the list.
class ListPanelError : public std::out_of_range {
public:
    using std::out_of_range::out_of_range;
};

class ListPanel {
public:
    static constexpr int kColumns = 4;

    explicit ListPanel(QWidget* parent = nullptr);
    ~ListPanel();
    ListPanel(const ListPanel&) = delete;
    ListPanel& operator=(const ListPanel&) = delete;

    // The widget to place in a window.
    QWidget* Widget() const;

    int RowCount() const;
    // Adds an empty row at `index` (counted from 0); an index at or past the
    // end adds it at the end. Throws for a negative index.
    void AddRow(int index);
    // Removes every row; this is no selection and raises nothing.
    void Clear();
    void SetCell(int row, int column, std::string_view text);
    std::string Cell(int row, int column) const;

    // The header text of a column; the header shows once any column has one.
    void SetColumnHeader(int column, std::string_view text);
    std::string ColumnHeader(int column) const;

    void SetColumnWidth(int column, int width);
    int ColumnWidth(int column) const;
    void SetFont(const QFont& font);
    QFont Font() const;

    void SetVisible(bool visible);
    bool Visible() const;

    // -1 when no row is selected. Selecting -1 clears the selection.
    int SelectedRow() const;
    void SetSelectedRow(int row);
    void SetOnSelectChange(std::function<void()> handler) { onSelectChange_ = std::move(handler); }

private:
    void CheckRow(int row) const;
    void CheckColumn(int column) const;
    void SelectionChanged();

    // Deleted here unless a parent window deleted it first.
    QPointer<QTreeWidget> tree_;
    std::function<void()> onSelectChange_;
    int lastSelected_ = -1;
};

}  // namespace pv::ui
