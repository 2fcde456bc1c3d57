/*
 * Searches for cameras through the spare control camTemp and lists each one found. Both entry
 * points go through Start, which arms a time limit and asks the control to search. The answers
 * then arrive one by one in GetImageEvent, which numbers them with FoundCount. EndSearchDevice
 * puts the pointer, the buttons and the busy flags back, whether the time limit ran out or the
 * search did not start.
 */
#include "viewer/cameras/lan_search.h"

#include <QTreeWidget>

#include "platform/ui/skin_form.h"
#include "viewer/cameras/camera_page.h"
#include "viewer/core/forms/camera_list_rows.h"
#include "viewer/core/forms/camera_slots.h"
#include "viewer/core/forms/frm_main.h"
#include "viewer/core/forms/keyed_tree.h"

namespace pv::viewer {

namespace {

// SearchDevice's answer when both searches run on the control's threads.
constexpr std::int32_t kSearchStarted = -1;

}  // namespace

LanSearch::LanSearch(ViewerContext& context)
    : c_(context), endBound_(context.runtime, "SearchEndBound", [this] { EndSearchDevice(); }) {
    endBound_.SetInterval(kEndBound);
}

void LanSearch::cmdSearch_Click() {
    QTreeWidget& list = SearchList(c_.form);
    list.clear();
    MainWindowVariables& w = c_.window;
    // FoundCount is also the index of the next answer to read, so it restarts together with the
    // emptied list.
    w.FoundCount = 0;
    c_.runtime.SetPointer(ui::PointerShape::Hourglass);
    w.CameraJobBusy = true;
    EnableCameraButtons(c_.form, false);
    w.m_bSearch = true;
    Start("");
}

void LanSearch::SearchFor(const std::string& address) {
    Start(address);
}

void LanSearch::Start(const std::string& address) {
    // Armed before the call because a failed start runs EndSearchDevice at once, and that must
    // find the limit set in order to clear it.
    endBound_.SetEnabled(true);
    std::int32_t started = 0;
    try {
        started = c_.cameraSlots.camTemp().SearchDevice(1, address);
    } catch (const ControlCallError&) {
        // Any value other than kSearchStarted counts as not started, so a throwing control ends
        // the search the same way as a refusing one.
        started = 0;
    }
    // A search that did not start never reports its end.
    if (started != kSearchStarted) {
        EndSearchDevice();
    }
}

void LanSearch::GetImageEvent(std::int32_t code) {
    if (code != controls::kDeviceFoundEvent) {
        return;
    }
    MainWindowVariables& w = c_.window;
    const std::int32_t n = w.FoundCount;
    // Counted up before DoEvents below, which can deliver the next answer while this call is still
    // running; that nested call then reads index n + 1.
    w.FoundCount = n + 1;
    const controls::FoundDevice found = controls::ReadFoundDevice(c_.cameraSlots.camTemp(), n);
    QTreeWidget& list = SearchList(c_.form);
    if (list.columnCount() < 3) {
        list.setColumnCount(3);
    }
    auto* row = new QTreeWidgetItem;
    // Row keys count from 1 while the control's answers count from 0: the first device has n = 0
    // and gets the key "S1".
    row->setData(0, kRowKeyRole, "S" + QString::number(n + 1));
    row->setText(0, QString::fromStdString(CameraListName(found.name)));
    row->setText(1, QString::fromStdString(found.address));
    row->setText(2, QString::fromStdString(CameraListMac(found.mac)));
    // The list can hold fewer than n rows, so the position is capped at its end.
    list.insertTopLevelItem(std::min(n, list.topLevelItemCount()), row);
    list.update();
    // Each row shows at once, while the search goes on.
    c_.runtime.DoEvents();
}

void LanSearch::EndSearchDevice() {
    endBound_.SetEnabled(false);
    c_.runtime.SetPointer(ui::PointerShape::Default);
    EnableCameraButtons(c_.form, true);
    c_.window.m_bSearch = false;
    c_.window.CameraJobBusy = false;
}

void LanSearch::MouseUp(int button) {
    c_.window.LastMouseButton = static_cast<std::int16_t>(button);
}

bool LanSearch::DoubleClickAdds() const {
    return c_.window.LastMouseButton == ui::kLeftButton;
}

}  // namespace pv::viewer
