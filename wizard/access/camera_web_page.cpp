/*
 * Takes the row selected in a camera list through to that camera's page in a browser.
 * OpenCameraWebPage copies the found camera's data into the image control and the shared settings,
 * pings the address and then calls the opener it was handed, which DefaultBrowser can supply.
 * Standard exceptions end there as a message box built by RunTimeErrorText.
 */
#include "wizard/access/camera_web_page.h"

#include <QTreeWidget>

#include <memory>
#include <string_view>

#include "platform/dispatch/control_client.h"
#include "pv/common/program_opener.h"

namespace pv::wizard {

namespace {

// The number a failed call reports: the control's result code, or 5 (an
// invalid procedure call) for a fault of our own.
constexpr std::int32_t kInvalidCall = 5;

std::string Trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) {
        return {};
    }
    const std::size_t last = text.find_last_not_of(' ');
    return std::string(text.substr(first, last - first + 1));
}

}  // namespace

std::string CameraWebAddress(const std::string& address, const std::string& webPort) {
    return "http://" + Trimmed(address) + ":" + Trimmed(webPort);
}

WebAddressOpener DefaultBrowser() {
    auto opener = std::make_shared<common::AssociatedProgramOpener>();
    // A std::function must be copyable, so its copies share one opener.
    return [opener](const std::string& address) { opener->OpenWebAddress(address); };
}

void OpenOnDoubleClick(ui::ListPanel& list, std::function<void()> open) {
    // A list widget that is not a QTreeWidget leaves the gesture unbound. The connection has no
    // context object and lasts as long as the tree, so whatever open captures must live that long
    // too.
    if (auto* tree = qobject_cast<QTreeWidget*>(list.Widget())) {
        QObject::connect(tree, &QTreeWidget::itemDoubleClicked,
                         [open = std::move(open)] { open(); });
    }
}

std::string RunTimeErrorText(const std::exception& error) {
    const auto* failedCall = dynamic_cast<const dispatch::ControlCallError*>(&error);
    const std::int32_t number = failedCall != nullptr ? failedCall->Result() : kInvalidCall;
    return std::to_string(number) + " " + error.what();
}

void OpenCameraWebPage(CameraWebPageAccess& access) {
    const int selected = access.list.SelectedRow();
    if (selected < 0) {
        return;
    }
    try {
        // The state counts cameras from 1, the found list from 0: row 2 is stored as 3 and looked
        // up as 2.
        access.state.SelectedCamera = selected + 1;
        access.cam.FoundIndex(access.state.SelectedCamera - 1);
        access.cam.RemoteHost(access.cam.FoundIPAddress());
        access.cam.MACAddress(access.cam.FoundMACAddress());
        access.cam.Protocol(access.cam.FoundProtocol());
        access.settings.IPAddress = access.cam.FoundIPAddress();
        access.settings.WebPort = std::to_string(access.cam.FoundWebPort());
        // The settings already hold the new address and port here and keep them when the ping
        // fails.
        if (!access.ping(Trimmed(access.settings.IPAddress))) {
            access.runtime.MsgBox(access.messages.Msg(25), ui::vbCritical | ui::vbOKOnly);
            return;
        }
        access.openAddress(CameraWebAddress(access.settings.IPAddress, access.settings.WebPort));
    } catch (const std::exception& error) {
        access.runtime.MsgBox(RunTimeErrorText(error), ui::vbOKOnly);
    }
}

}  // namespace pv::wizard
