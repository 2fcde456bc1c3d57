/*
 * Connects the camera page's buttons, search list and address boxes to the camera services, and
 * fills the camera list from the global state. The constructor keeps each connection so that the
 * destructor can cut it. Load rebuilds the rows in display order, and Apply writes the camera
 * configuration file once Apply0 has succeeded.
 */
#include "viewer/settings/camera_list_page.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <functional>
#include <string>

#include "platform/ui/entry_point.h"
#include "platform/ui/skin_form.h"
#include "pv/viewer/core/camera_profile.h"
#include "viewer/core/forms/camera_list_rows.h"
#include "viewer/core/forms/frm_main.h"
#include "viewer/settings/busy_flag.h"
#include "viewer/settings/camera_choice.h"
#include "viewer/settings/settings_window.h"

namespace pv::viewer {

CameraListPage::CameraListPage(PageContext& context) : p_(context) {
    frmMain& form = p_.c.form;
    auto& list = form.ControlAs<QTreeWidget>("ListViewCamera");
    list.setColumnCount(4);
    list.setRootIsDecorated(false);
    form.ControlAs<QLineEdit>("txtPort").setMaxLength(5);
    // Port 80 is only a default; a text already in the box stays.
    if (form.ControlAs<QLineEdit>("txtPort").text().isEmpty()) {
        form.ControlAs<QLineEdit>("txtPort").setText("80");
    }
    // The page's commands are camera management's, looked up when they act.
    const auto onClick = [this](const char* name, int index, std::function<void()> call) {
        // The handler keeps the bare name pointer, so callers must pass a string literal or
        // another text that outlives the connection.
        connections_.push_back(
            QObject::connect(&p_.c.form.ControlAs<QPushButton>(name, index), &QPushButton::clicked,
                             [name, call = std::move(call)] {
                                 ui::RunGuarded(std::string(name) + "_Click", call);
                             }));
    };
    onClick("cmdSearch", -1, [this] { p_.services.cameras->SearchDevices(); });
    onClick("cmdAddCamera", 0, [this] { p_.services.cameras->AddCamera(0); });
    onClick("cmdAddCamera", 1, [this] { p_.services.cameras->AddCamera(1); });
    onClick("cmdChangeIP", -1, [this] { p_.services.cameras->ChangeDeviceAddress(); });
    onClick("cmdDeleteCamera", -1, [this] { p_.services.cameras->DeleteCamera(); });
    auto& found = form.ControlAs<QTreeWidget>("ListViewSearch");
    // The itemClicked signal does not tell the button, so the left one is passed on.
    connections_.push_back(QObject::connect(&found, &QTreeWidget::itemClicked, [this] {
        ui::RunGuarded("ListViewSearch_MouseUp",
                       [&] { p_.services.cameras->SearchListMouseUp(ui::kLeftButton); });
    }));
    connections_.push_back(QObject::connect(&found, &QTreeWidget::itemDoubleClicked, [this] {
        ui::RunGuarded("ListViewSearch_DblClick",
                       [&] { p_.services.cameras->SearchListDoubleClick(); });
    }));
    // The Enter key in either box does the same as the second Add button, which adds the typed
    // address.
    for (const char* box : {"txtIPAddress", "txtPort"}) {
        connections_.push_back(QObject::connect(
            &form.ControlAs<QLineEdit>(box), &QLineEdit::returnPressed, [this, box] {
                ui::RunGuarded(std::string(box) + "_KeyPress",
                               [&] { p_.services.cameras->AddCamera(1); });
            }));
    }
}

// The connections name no receiver object, so Qt would not cut them when the page is destroyed. A
// later click would then run a handler that holds a dangling this.
CameraListPage::~CameraListPage() {
    for (const QMetaObject::Connection& connection : connections_) {
        QObject::disconnect(connection);
    }
}

bool CameraListPage::Load() {
    const BusyFlag loading(p_.c.window.PageLoading);
    GlobalState& state = p_.c.state;
    auto& list = p_.c.form.ControlAs<QTreeWidget>("ListViewCamera");
    list.clear();
    p_.window.ShowButtons(kApplyButton | kOpenButton | kSaveAsButton);
    // CamCount is capped at the number of slots. A position without a valid slot, or whose camera
    // is not assigned, is passed over and leaves no gap in the list.
    for (int position = 1; position <= std::min<int>(state.CamCount, kCameraSlots); ++position) {
        const int slot = SlotAtPosition(state, position);
        if (slot == 0 || !state.Cameras(slot).Assign) {
            continue;
        }
        // The key is sought in the list as it stands now, so each row has to be added before the
        // key of the next one is asked for.
        AddCameraRow(list, state.Cameras(slot), slot, p_.services.cameras->NextFreeListKey(list));
    }
    p_.c.form.ControlAs<QPushButton>("cmdApply").setEnabled(true);
    return true;
}

bool CameraListPage::Apply() {
    GlobalState& state = p_.c.state;
    return Apply0() && static_cast<bool>(SaveCameraConfig(state, state.CfgFileName));
}

}  // namespace pv::viewer
