/*
 * Switches the status panel and the setting mode according to UiState, which the panel and list
 * handlers also test. Entering prepares the settings tree, the pages and the change flags; leaving
 * first offers to apply a changed page, and when that is refused nothing is switched.
 */
#include "viewer/mainwindow/mode_switches.h"

#include <QTreeWidget>

#include "pv/viewer/core/view_modes.h"
#include "viewer/core/forms/changed_page_questions.h"
#include "viewer/core/forms/frm_main.h"
#include "viewer/core/forms/keyed_tree.h"

namespace pv::viewer {

namespace {

// The settings page keys' entries of the first page and of the recording
// settings' branch, whose nodes are expanded on entering.
constexpr std::size_t kFirstPage = 1;
constexpr std::size_t kRecordBranch = 8;

}  // namespace

void ModeSwitches::ToggleStatusPanel() {
    MainWindowVariables& w = c_.window;
    // Only the live and scan states flip the choice; in the others the panel is just refreshed.
    if (w.UiState == kUiLive || w.UiState == kUiScan) {
        w.StatusPanelMode = w.StatusPanelMode == 0 ? 1 : 0;
    }
    services_.commands->RefreshStatusPanel();
}

// A refused leave returns before the refresh. In a state other than live or setting nothing
// switches, but the buttons and tooltips are still refreshed.
void ModeSwitches::ToggleSettingMode() {
    if (c_.window.UiState == kUiLive) {
        EnterSettingMode();
    } else if (c_.window.UiState == kUiSetting && !LeaveSettingMode()) {
        return;
    }
    services_.commands->RefreshButtonStates();
    services_.commands->SkinToolTips();
}

void ModeSwitches::EnterSettingMode() {
    frmMain& form = c_.form;
    MainWindowVariables& w = c_.window;
    services_.settings->LoadCameraListPage();
    const std::string& firstKey = c_.texts.SettingPageKeys[kFirstPage];
    QTreeWidget& tree = form.treSetting();
    QTreeWidgetItem* first = NodeByKey(tree, firstKey);
    if (first != nullptr) {
        tree.setCurrentItem(first);
        first->setExpanded(true);
    }
    form.tab().SelectKey(firstKey);
    form.tabMain().SelectKey("Setting");
    if (QTreeWidgetItem* branch = NodeByKey(tree, c_.texts.SettingPageKeys[kRecordBranch])) {
        branch->setExpanded(true);
    }
    w.CurrentPageKey = firstKey;
    w.RegionsChanged = false;
    tree.setFocus();
    for (int slot = 1; slot <= kCameraSlots; ++slot) {
        w.EditorPictureWanted(slot) = false;
    }
    w.UiState = kUiSetting;
    // Cleared on entering, so that LeaveSettingMode sees only the cameras added or deleted during
    // this stay.
    w.CamerasChanged = false;
}

bool ModeSwitches::LeaveSettingMode() {
    MainWindowVariables& w = c_.window;
    if (!OfferToApplyChangedPage(c_, *services_.settings)) {
        return false;
    }
    if (w.CamerasChanged) {
        // Forced because the mode stays the same while the cameras it shows have changed; the view
        // starts again from display position 1.
        services_.mainWindow->ChangeViewMode(c_.state.ViewMode, 1, true);
    }
    c_.form.tabMain().SelectKey(c_.state.ViewMode == kViewZoom ? "Zoom" : "View");
    for (int slot = 1; slot <= kCameraSlots; ++slot) {
        w.EditorPictureWanted(slot) = false;
    }
    w.UiState = kUiLive;
    return true;
}

}  // namespace pv::viewer
