// The camera list of the first page: a row per found device as the image
// control reports it, the search's banner and pointer, and the end of the
// first search.
#include <QPushButton>

#include <gtest/gtest.h>

#include "app_environment.h"
#include "wizard/access/search_list.h"
#include "wizard_access_fixture.h"

namespace pv::wizard {
namespace {

using dispatch::Variant;

TEST(SearchRowOf, FormatsTheCellsAndMarksCamerasAwayFromTheFactoryAddresses) {
    const struct {
        const char* address;
        const char* mark;
    } marks[] = {
        {"192.168.1.20", ""},    {"192.168.0.30", ""},    {"192.168.1.2", ""}, {"192.168.0.20", ""},
        {"192.168.1.21", "ok"},  {"192.168.1.200", "ok"}, {"10.0.0.5", "ok"},  {"", "ok"},
        {" 192.168.1.20", "ok"},
    };
    for (const auto& c : marks) {
        SCOPED_TRACE(c.address);
        EXPECT_EQ(SearchRowOf("0.17.34.51.68.255", c.address, "Door").mark, c.mark);
    }
    const SearchRowTexts row = SearchRowOf("0.17.34.51.68.255", "10.0.0.5", "Front door");
    // The six decimal numbers become two-digit hex, so 0 gives 00, 17 gives 11 and 255 gives FF.
    // The cells start with a space, which tests comparing them have to include.
    EXPECT_EQ(row.mac, " 00 11 22 33 44 FF");
    EXPECT_EQ(row.address, " 10.0.0.5");
    EXPECT_EQ(row.name, " Front door");
    // A record that is not six numbers is listed as given, never dropped.
    EXPECT_EQ(SearchRowOf("1.2.3", "10.0.0.5", "").mac, " 1.2.3");
    EXPECT_EQ(SearchRowOf("", "10.0.0.5", "").mac, " ");
}

class SearchListTest : public kit::WizardAccessTest {
protected:
    // The image control's record of the next found device, then its event.
    void Find(const std::string& mac, const std::string& address, const std::string& name) {
        // The record must be scripted before the event is sent, because the list reads it from the
        // control while handling the event.
        Answer(*camFake, "FoundMACAddress", Variant::BStr(dispatch::Text(mac)));
        Answer(*camFake, "FoundIPAddress", Variant::BStr(dispatch::Text(address)));
        Answer(*camFake, "FoundDeviceName", Variant::BStr(dispatch::Text(name)));
        search.OnImageEvent(kDeviceFoundEvent);
    }
    std::vector<std::string> Row(int row) const {
        std::vector<std::string> cells;
        for (int column = 0; column < ui::ListPanel::kColumns; ++column) {
            cells.push_back(list.Cell(row, column));
        }
        return cells;
    }
    // The indexes put to the control, in call order; they show which found record was read for
    // which row.
    std::vector<int> FoundIndexes() const {
        std::vector<int> indexes;
        for (const auto& call : camFake->CallsTo("FoundIndex")) {
            indexes.push_back(call.args.at(0).i4());
        }
        return indexes;
    }

    ui::ListPanel list;
    QPushButton banner{"Searching, please wait  ..."};
    // Starting at 7 makes a missing reset visible: two finds would then end at 9 instead of 2.
    std::int32_t foundCount = 7;  // m_lFoundCount
    bool firstSearch = false;     // m_bFirstSearch
    // Declared last because it works on the members above, which must exist before it and outlive
    // it. The tests see its changes directly in foundCount and firstSearch.
    SearchList search{runtime, cam, list, banner, foundCount, firstSearch};
};

TEST_F(SearchListTest, RowsFollowTheFoundRecordsAndANewSearchNumbersFromZero) {
    search.StartSearch();
    EXPECT_EQ(runtime.Pointer(), ui::PointerShape::Hourglass);
    EXPECT_FALSE(banner.isHidden());
    const auto starts = camFake->CallsTo("SearchDevice");
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0].args.at(0).i4(), 1);
    EXPECT_EQ(starts[0].args.at(1).text().str(), "");

    Find("0.17.34.51.68.85", "10.213.1.2", "Door");
    search.OnImageEvent(15);  // a picture written: no row
    Find("0.17.34.51.68.86", "192.168.1.20", "Gate");
    EXPECT_EQ(foundCount, 2);
    ASSERT_EQ(list.RowCount(), 2);
    EXPECT_EQ(Row(0),
              (std::vector<std::string>{" 00 11 22 33 44 55", " 10.213.1.2", "ok", " Door"}));
    EXPECT_EQ(Row(1),
              (std::vector<std::string>{" 00 11 22 33 44 56", " 192.168.1.20", "", " Gate"}));
    // Two indexes for three events: event 15 between the finds neither selected a record nor used
    // up a number.
    EXPECT_EQ(FoundIndexes(), (std::vector<int>{0, 1}));

    search.OnEndSearch();
    EXPECT_EQ(runtime.Pointer(), ui::PointerShape::Default);
    EXPECT_TRUE(banner.isHidden());

    // A second search clears the list and reads its records from 0 again.
    camFake->ClearCalls();
    search.StartSearch();
    EXPECT_EQ(list.RowCount(), 0);
    // The count goes back to 0 at the start and not at the first find, so a search that finds
    // nothing also leaves no old count behind.
    EXPECT_EQ(foundCount, 0);
    Find("0.17.34.51.68.87", "10.213.1.9", "Hall");
    EXPECT_EQ(FoundIndexes(), (std::vector<int>{0}));
    EXPECT_EQ(Row(0)[3], " Hall");
}

// Neither the start of the search nor another image event releases the flag; OnEndSearch does,
// even with an empty list. If it waited for a find, a network without cameras would hold the
// window for good.
TEST_F(SearchListTest, TheFirstSearchHoldsTheWindowUntilItsEndEvenWithoutFinds) {
    EXPECT_FALSE(firstSearch);
    search.StartFirstSearch();
    EXPECT_TRUE(firstSearch);
    search.OnImageEvent(15);
    EXPECT_TRUE(firstSearch);
    search.OnEndSearch();
    EXPECT_FALSE(firstSearch);
    EXPECT_EQ(list.RowCount(), 0);
    EXPECT_TRUE(banner.isHidden());
    // Later searches do not hold the window.
    search.StartSearch();
    EXPECT_FALSE(firstSearch);
}

TEST_F(SearchListTest, TheEndMovesASelectionBelowTheFirstRowBackToIt) {
    // No selection (-1) stays none and row 0 stays selected, but row 2 goes back to row 0. The end
    // of a search therefore does not select a row on its own.
    const struct {
        int selectedBefore;
        int selectedAfter;
    } cases[] = {{-1, -1}, {0, 0}, {2, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.selectedBefore);
        // The start empties the list, so each case has exactly three rows and row 2 is the last.
        search.StartSearch();
        for (int i = 0; i < 3; ++i) {
            Find("0.1.2.3.4." + std::to_string(i), "10.0.0." + std::to_string(i + 1), "cam");
        }
        list.SetSelectedRow(c.selectedBefore);
        search.OnEndSearch();
        EXPECT_EQ(list.SelectedRow(), c.selectedAfter);
    }
}

}  // namespace
}  // namespace pv::wizard
