/*
 * Shows a chosen camera's web page in the program. Load fills the drop-down from the shared camera
 * state and opens the first camera; a later change of the drop-down reaches ChooseCamera, which
 * turns the row into a camera slot and sends the browser to that slot's address. User actions
 * arrive through Qt connections that hold a bare pointer to this object, so it keeps them and cuts
 * them when it goes.
 */
#include "viewer/settings/web_page.h"

#include <QComboBox>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTreeWidget>

#include "platform/ui/entry_point.h"
#include "viewer/core/forms/frm_main.h"
#include "viewer/settings/camera_choice.h"
#include "viewer/settings/page_table.h"
#include "viewer/settings/settings_window.h"

namespace pv::viewer {

namespace {

// The panel of the main tab control that holds the settings.
constexpr char kSettingPanel[] = "Setting";

}  // namespace

WebPage::WebPage(PageContext& context) : p_(context) {
    frmMain& form = p_.c.form;
    auto& choice = form.ControlAs<QComboBox>("cboWeb");
    connections_.push_back(QObject::connect(
        &choice, &QComboBox::currentIndexChanged,
        [this](int index) { ui::RunGuarded("cboWeb_Click", [&] { ChooseCamera(index); }); }));
    connections_.push_back(
        QObject::connect(&form.ControlAs<QPushButton>("cmdReload"), &QPushButton::clicked,
                         [this] { ui::RunGuarded("cmdReload_Click", [&] { Reload(); }); }));
    connections_.push_back(QObject::connect(
        &form.ControlAs<QPushButton>("cmdBackSetting"), &QPushButton::clicked,
        [this] { ui::RunGuarded("cmdBackSetting_Click", [&] { BackToSettings(); }); }));
}

// The lambdas capture `this` and have no context object, so Qt would go on calling them after the
// page is gone.
WebPage::~WebPage() {
    for (const QMetaObject::Connection& connection : connections_) {
        QObject::disconnect(connection);
    }
}

bool WebPage::Load() {
    GlobalState& state = p_.c.state;
    auto& choice = p_.c.form.ControlAs<QComboBox>("cboWeb");
    p_.window.ShowButtons(kApplyButton);
    {
        // Clearing a filled box signals index -1, which would reach ChooseCamera as position 0.
        const QSignalBlocker quiet(choice);
        choice.clear();
    }
    p_.window.Web().Stop();
    if (state.CamCount < 1) {
        choice.setEnabled(false);
        return true;
    }
    choice.setEnabled(true);
    {
        // The first item added to an empty box becomes current and signals it; blocked here, so
        // ChooseCamera is called by hand after the fill.
        const QSignalBlocker quiet(choice);
        for (int position = 1; position <= std::min<int>(state.CamCount, kCameraSlots);
             ++position) {
            const int slot = SlotAtPosition(state, position);
            if (slot != 0 && state.Cameras(slot).Assign) {
                choice.addItem(QString::fromStdString(CameraChoiceText(state, position)));
            }
        }
        choice.setCurrentIndex(0);
    }
    ChooseCamera(0);
    if (const int first = SlotAtPosition(state, 1); first != 0) {
        p_.window.Web().Navigate(WebPageAddress(state, state.Cameras(first)));
    }
    return true;
}

void WebPage::ChooseCamera(int index) {
    GlobalState& state = p_.c.state;
    auto& choice = p_.c.form.ControlAs<QComboBox>("cboWeb");
    if (state.CamCount < 1) {
        choice.setEnabled(false);
        return;
    }
    choice.setEnabled(true);
    // Rows count from 0 and positions from 1: row 0 asks for position 1. Slot 0 means no camera
    // there, and the browser keeps its page.
    if (const int slot = SlotAtPosition(state, index + 1); slot != 0) {
        p_.window.Web().Navigate(WebPageAddress(state, state.Cameras(slot)));
    }
}

void WebPage::Reload() {
    p_.window.Web().Focus();
    p_.window.Web().Refresh();
}

void WebPage::LayOutPanel(frmMain& form) {
    const QSize panel = main_geometry::kPanel;
    form.ControlAs<QComboBox>("cboWeb").setGeometry(5, 4, 300, 24);
    // Both buttons hang on the right edge: in a panel 800 wide they span 590 to 690 and 695 to
    // 795.
    form.ControlAs<QPushButton>("cmdReload").setGeometry(panel.width() - 210, 4, 100, 24);
    form.ControlAs<QPushButton>("cmdBackSetting").setGeometry(panel.width() - 105, 4, 100, 24);
    if (QWidget* browser = form.Control("WebBrowser1")) {
        browser->setGeometry(0, 32, panel.width(), panel.height() - 32);
    }
}

void WebPage::BackToSettings() {
    p_.window.ShowCameraList(true);
    p_.c.form.tabMain().SelectKey(kSettingPanel);
    p_.c.form.treSetting().setFocus();
}

}  // namespace pv::viewer
