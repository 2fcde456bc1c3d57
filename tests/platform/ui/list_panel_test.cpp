// The four-column list panel on offscreen Qt.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QTreeWidget>

#include "app_environment.h"
#include "platform/ui/list_panel.h"

namespace pv::ui {
namespace {

// Drives a ListPanel through its own calls and, where Qt behaviour matters, through the
// QTreeWidget behind it. The fixture fills three rows before each test and records the selected
// row at every select change, so a test can check how often and in what order the event was
// raised. Rows and columns count from 0, and -1 means that no row is selected.
class ListPanelTest : public ::testing::Test {
protected:
    // The handler goes in before the rows, so an event raised by adding them would show up in
    // selections_. Labels count from 1: row 0 reads "Camera 1".
    void SetUp() override {
        panel_.Widget()->resize(294, 212);
        panel_.SetOnSelectChange([this] { selections_.push_back(panel_.SelectedRow()); });
        for (int row = 1; row <= 3; ++row) {
            panel_.AddRow(row);
            panel_.SetCell(row - 1, 0, "Camera " + std::to_string(row));
        }
    }

    ListPanel panel_;
    std::vector<int> selections_;
};

TEST_F(ListPanelTest, RowsAreAddedAtAnIndexAndHoldFourCells) {
    EXPECT_EQ(panel_.RowCount(), 3);
    EXPECT_EQ(panel_.Cell(2, 0), "Camera 3");
    // Inserting at 0 pushes the other rows down: "Camera 1" moves from row 0 to row 1, and the new
    // row starts with empty cells.
    panel_.AddRow(0);
    EXPECT_EQ(panel_.RowCount(), 4);
    EXPECT_EQ(panel_.Cell(0, 0), "");
    EXPECT_EQ(panel_.Cell(1, 0), "Camera 1");
    panel_.SetCell(1, 3, "Motion");
    EXPECT_EQ(panel_.Cell(1, 3), "Motion");
    panel_.Clear();
    EXPECT_EQ(panel_.RowCount(), 0);
}

TEST_F(ListPanelTest, CellsOutsideTheListAreErrors) {
    // With three rows and four columns the valid indexes are 0 to 2 and 0 to 3, so 3 and 4 are
    // each the first value past the end.
    EXPECT_THROW(panel_.SetCell(3, 0, "x"), ListPanelError);
    EXPECT_THROW(panel_.SetCell(-1, 0, "x"), ListPanelError);
    EXPECT_THROW(panel_.SetCell(0, 4, "x"), ListPanelError);
    EXPECT_THROW(panel_.Cell(0, -1), ListPanelError);
    EXPECT_THROW(panel_.AddRow(-1), ListPanelError);
    EXPECT_THROW(panel_.SetColumnWidth(4, 10), ListPanelError);
    EXPECT_THROW(panel_.SetColumnHeader(4, "x"), ListPanelError);
    EXPECT_THROW(panel_.SetSelectedRow(3), ListPanelError);
}

TEST_F(ListPanelTest, ColumnWidthsFontAndVisibility) {
    const int widths[] = {70, 50, 70, 70};
    for (int column = 0; column < 4; ++column) {
        panel_.SetColumnWidth(column, widths[column]);
    }
    for (int column = 0; column < 4; ++column) {
        EXPECT_EQ(panel_.ColumnWidth(column), widths[column]);
    }
    QFont font("DejaVu Sans");
    font.setPointSize(12);
    panel_.SetFont(font);
    EXPECT_EQ(panel_.Font().pointSize(), 12);
    panel_.SetVisible(false);
    EXPECT_FALSE(panel_.Visible());
    panel_.SetVisible(true);
    EXPECT_TRUE(panel_.Visible());
}

TEST_F(ListPanelTest, ColumnHeadersShowOnceOneIsGiven) {
    auto* tree = static_cast<QTreeWidget*>(panel_.Widget());
    EXPECT_TRUE(tree->isHeaderHidden());
    panel_.SetColumnHeader(1, "IP Address");
    panel_.SetColumnHeader(3, "");
    EXPECT_FALSE(tree->isHeaderHidden());
    EXPECT_EQ(panel_.ColumnHeader(1), "IP Address");
    EXPECT_EQ(panel_.ColumnHeader(3), "");
    EXPECT_EQ(panel_.ColumnHeader(2), "");     // never given: no text
    EXPECT_EQ(panel_.Cell(0, 0), "Camera 1");  // the rows stay as they were
}

TEST_F(ListPanelTest, SelectingFromCodeRaisesSelectChangeOncePerChange) {
    EXPECT_EQ(panel_.SelectedRow(), -1);
    panel_.SetSelectedRow(1);
    EXPECT_EQ(panel_.SelectedRow(), 1);
    panel_.SetSelectedRow(1);
    panel_.SetSelectedRow(2);
    EXPECT_EQ(selections_, (std::vector<int>{1, 2}));
    // Adding or clearing rows is no selection.
    panel_.AddRow(0);
    // Row 2 was selected; the insertion above it moves the selection along to 3 without an event.
    EXPECT_EQ(panel_.SelectedRow(), 3);
    panel_.Clear();
    EXPECT_EQ(selections_, (std::vector<int>{1, 2}));
}

TEST_F(ListPanelTest, TheOperatorsClickOnARowRaisesSelectChange) {
    auto* tree = static_cast<QTreeWidget*>(panel_.Widget());
    tree->show();
    // The item rectangle is in viewport coordinates, so the events below go to the viewport and
    // not to the tree itself.
    const QRect row = tree->visualItemRect(tree->topLevelItem(2));
    const QPoint at = row.center();
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        // Qt's buttons argument is the state after the event, hence NoButton on the release.
        QMouseEvent event(
            type, QPointF(at), QPointF(tree->viewport()->mapToGlobal(at)), Qt::LeftButton,
            type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(tree->viewport(), &event);
    }
    EXPECT_EQ(panel_.SelectedRow(), 2);
    EXPECT_EQ(selections_, (std::vector<int>{2}));
}

TEST_F(ListPanelTest, AHandlerThatThrowsAndReselectsEndsCleanly) {
    // The camera list's handler selects the current camera's row again from
    // inside the event; a row already selected raises nothing more.
    panel_.SetOnSelectChange([this] {
        selections_.push_back(panel_.SelectedRow());
        panel_.SetSelectedRow(0);
        throw std::runtime_error("handler failed");
    });
    // Selecting 2 logs 2, and the handler then selects 0, which logs 0; selecting 0 once more is
    // no change, so the nesting stops there. The exceptions must not leave this call, or the test
    // would fail.
    panel_.SetSelectedRow(2);
    EXPECT_EQ(panel_.SelectedRow(), 0);
    EXPECT_EQ(selections_, (std::vector<int>{2, 0}));
}

}  // namespace
}  // namespace pv::ui
