/*
 * Fills the list of cameras while the image control searches for them. StartSearch empties the
 * list and starts the search, each kDeviceFoundEvent adds one row, and OnEndSearch restores the
 * pointer and hides the banner. The count, the flag and the widgets are references, so their
 * owners must outlive the SearchList.
 */
#include "wizard/access/search_list.h"

#include <QWidget>

#include <array>
#include <string_view>

#include "pv/common/helper_error.h"
#include "pv/common/text_helpers.h"
#include "pv/common/utf.h"

namespace pv::wizard {

namespace {

// The addresses that cameras leave the factory with: a camera still at one
// of them is not marked as set up.
constexpr std::array<std::string_view, 4> kFactoryAddresses = {"192.168.0.30", "192.168.1.2",
                                                               "192.168.1.20", "192.168.0.20"};

std::string HexMac(const std::string& foundMac) {
    try {
        return common::Utf16ToUtf8(common::FormatMacAddress(common::Utf8ToUtf16(foundMac)));
    } catch (const common::HelperError&) {
        // A record without six numbers is listed as the control gave it.
        return foundMac;
    }
}

}  // namespace

SearchRowTexts SearchRowOf(const std::string& foundMac, const std::string& foundAddress,
                           const std::string& foundName) {
    SearchRowTexts row;
    row.mac = " " + HexMac(foundMac);
    row.address = " " + foundAddress;
    bool factory = false;
    for (const std::string_view address : kFactoryAddresses) {
        factory = factory || foundAddress == address;
    }
    row.mark = factory ? "" : "ok";
    row.name = " " + foundName;
    return row;
}

SearchList::SearchList(ui::Runtime& runtime, ImageControlClient& cam, ui::ListPanel& list,
                       QWidget& banner, std::int32_t& foundCount, bool& firstSearch)
    : runtime_(runtime),
      cam_(cam),
      list_(list),
      banner_(banner),
      foundCount_(foundCount),
      firstSearch_(firstSearch) {}

void SearchList::StartSearch() {
    // Found events take their row from this count, so it must be zero before SearchDevice is
    // called.
    foundCount_ = 0;
    list_.Clear();
    list_.Widget()->update();
    runtime_.SetPointer(ui::PointerShape::Hourglass);
    banner_.show();
    cam_.SearchDevice(1, "");
}

void SearchList::StartFirstSearch() {
    // Set before the search starts, so that events arriving during it already see the flag;
    // OnEndSearch clears it.
    firstSearch_ = true;
    StartSearch();
}

void SearchList::OnImageEvent(std::int32_t code) {
    if (code != kDeviceFoundEvent) {
        return;
    }
    const std::int32_t row = foundCount_;
    // The count goes up before the row is filled, because DoEvents below can let in another found
    // event. With a count of 2, this call keeps row 2 and a nested one takes row 3.
    foundCount_ = row + 1;
    const controls::FoundDevice found = controls::ReadFoundDevice(cam_, row);
    const SearchRowTexts texts = SearchRowOf(found.mac, found.address, found.name);
    list_.AddRow(row);
    list_.SetCell(row, 0, texts.mac);
    list_.SetCell(row, 1, texts.address);
    list_.SetCell(row, 2, texts.mark);
    list_.SetCell(row, 3, texts.name);
    list_.Widget()->update();
    // The list repaints while the search goes on.
    runtime_.DoEvents();
}

void SearchList::OnEndSearch() {
    runtime_.SetPointer(ui::PointerShape::Default);
    banner_.hide();
    // A selection further down moves to the first row; any value of 0 or less is left alone.
    if (list_.SelectedRow() > 0) {
        list_.SetSelectedRow(0);
    }
    firstSearch_ = false;
}

}  // namespace pv::wizard
