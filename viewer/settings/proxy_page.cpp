/*
 * Shows the proxy settings, tells whether the boxes differ from the stored state, and on Apply
 * checks the port, stores the values and passes them to the cameras. The check box for the proxy
 * governs the rest: it enables the address, port and bypass boxes, and while it is off neither the
 * change test nor Apply reads them. A refused port stops Apply before anything is stored and
 * brings the user back to the port box.
 */
#include "viewer/settings/proxy_page.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QTreeWidget>

#include "viewer/core/forms/camera_slots.h"
#include "viewer/core/forms/frm_main.h"
#include "viewer/core/forms/keyed_tree.h"
#include "viewer/settings/page_common.h"

namespace pv::viewer {

namespace {

// [frmSetting] message: the port is not a whole number from 1 to 65535.
constexpr std::size_t kBadPort = 8;
// Five characters are enough for 65535 but also admit 99999, so CheckProxySetting still has to
// test the range.
constexpr int kPortLength = 5;
constexpr int kHighestPort = 65535;
// The settings page of the proxy.
constexpr std::size_t kProxyPage = 7;

}  // namespace

ProxyPage::ProxyPage(ViewerContext& context) : c_(context) {
    const frmMain& form = c_.form;
    form.ControlAs<QLineEdit>("txtProxyServerPort").setMaxLength(kPortLength);
    QObject::connect(&form.ControlAs<QCheckBox>("chkProxyServer"), &QCheckBox::toggled, &life_,
                     [this](bool on) { EnableProxyBoxes(on); });
}

void ProxyPage::EnableProxyBoxes(bool enabled) {
    const frmMain& form = c_.form;
    form.ControlAs<QLineEdit>("txtProxyServer").setEnabled(enabled);
    form.ControlAs<QLineEdit>("txtProxyServerPort").setEnabled(enabled);
    form.ControlAs<QCheckBox>("chkBypassProxyServer").setEnabled(enabled);
}

void ProxyPage::LoadProxyPage() {
    const GlobalState& state = c_.state;
    const frmMain& form = c_.form;
    ShowPageButtons(form, true, false, false);
    const PageLoadingScope loading(c_.window);
    form.ControlAs<QLineEdit>("txtProxyServer")
        .setText(QString::fromStdString(state.ProxyServerAddress));
    form.ControlAs<QLineEdit>("txtProxyServerPort").setText(QString::number(state.ProxyServerPort));
    form.ControlAs<QCheckBox>("chkBypassProxyServer").setChecked(state.BypassProxyServer);
    form.ControlAs<QCheckBox>("chkProxyServer").setChecked(state.EnableProxy);
    // Called directly because toggled is sent only when the check box changes; if it already had
    // the stored value, the other boxes would stay as they were.
    EnableProxyBoxes(state.EnableProxy);
}

bool ProxyPage::ProxyChanged() const {
    const GlobalState& state = c_.state;
    const frmMain& form = c_.form;
    const bool on = form.ControlAs<QCheckBox>("chkProxyServer").isChecked();
    if (on != state.EnableProxy) {
        return true;
    }
    if (!on) {
        return false;
    }
    // With the proxy on, the port is compared as text, so 080 in the box counts as a change from a
    // stored 80.
    if (form.ControlAs<QLineEdit>("txtProxyServer").text().trimmed() !=
            QString::fromStdString(state.ProxyServerAddress) ||
        form.ControlAs<QLineEdit>("txtProxyServerPort").text().trimmed() !=
            QString::number(state.ProxyServerPort)) {
        return true;
    }
    return form.ControlAs<QCheckBox>("chkBypassProxyServer").isChecked() != state.BypassProxyServer;
}

// Returns true for a port from 1 to 65535; otherwise it brings the page to the front, gives a
// message and selects the text for retyping. Signs and blanks count as other characters, so "+80"
// and " 80" are refused.
bool ProxyPage::CheckProxySetting() {
    auto& port = c_.form.ControlAs<QLineEdit>("txtProxyServerPort");
    const QString text = port.text();
    bool digitsOnly = true;
    for (const QChar character : text) {
        digitsOnly = digitsOnly && character >= '0' && character <= '9';
    }
    // Digits only; an empty text counts as 0.
    const long long value = digitsOnly && !text.isEmpty() ? text.toLongLong() : 0;
    if (digitsOnly && value >= 1 && value <= kHighestPort) {
        return true;
    }
    // The proxy page in front with its own node chosen, so that Apply acts
    // on the page with the refused port.
    c_.form.tabMain().SelectKey("Setting");
    QTreeWidget& tree = c_.form.treSetting();
    if (QTreeWidgetItem* node = NodeByKey(tree, c_.texts.SettingPageKeys[kProxyPage])) {
        tree.setCurrentItem(node);
    }
    // An empty text or a number out of range, such as 0 or 70000, gets the exclamation mark; text
    // with other characters gets the plain box.
    SettingMessage(c_, kBadPort, digitsOnly ? ui::vbExclamation + ui::vbOKOnly : ui::vbOKOnly);
    port.setFocus(Qt::OtherFocusReason);
    port.selectAll();
    return false;
}

bool ProxyPage::ApplyProxyServer() {
    GlobalState& state = c_.state;
    const frmMain& form = c_.form;
    if (form.ControlAs<QCheckBox>("chkProxyServer").isChecked()) {
        if (!CheckProxySetting()) {
            return false;
        }
        state.ProxyServerAddress = form.ControlAs<QLineEdit>("txtProxyServer").text().toStdString();
        // CheckProxySetting has passed the same text, so toInt yields a number within the range.
        state.ProxyServerPort = form.ControlAs<QLineEdit>("txtProxyServerPort").text().toInt();
        state.EnableProxy = true;
        state.BypassProxyServer = form.ControlAs<QCheckBox>("chkBypassProxyServer").isChecked();
    } else {
        // Address, port and bypass keep their stored values for the next time the proxy is turned
        // on.
        state.EnableProxy = false;
    }
    // Slots without a control are passed over; the others get the full set even when the proxy is
    // off, so that they learn of the switch too.
    for (int slot = 1; slot <= CameraSlots::kSlots; ++slot) {
        if (!c_.cameraSlots.HasCam(slot)) {
            continue;
        }
        ImageControlClient& cam = c_.cameraSlots.Cam(slot);
        cam.ProxyServerAddress(state.ProxyServerAddress);
        cam.ProxyPort(state.ProxyServerPort);
        cam.EnableProxy(state.EnableProxy);
        cam.BypassProxyServer(state.BypassProxyServer);
    }
    return true;
}

}  // namespace pv::viewer
