/*
 * Gives the camera selected in the search list a new network address. cmdChangeIP_Click points the
 * shared temporary camera client at the selected entry and picks one of three roads by the family
 * the camera was found with. A road asks for the account where it finds one is needed, shows the
 * address dialog and writes what was entered. Where a road calls MarkBusy before the write,
 * success leads to a new search and failure to NotTaken. The dialog must stay loaded until the
 * write is done, because the roads read the new address straight from it.
 */
#include "viewer/cameras/address_change.h"

#include <QRadioButton>
#include <QTreeWidget>

#include <array>

#include "pv/base/text.h"
#include "pv/common/bit_helpers.h"
#include "viewer/cameras/camera_page.h"
#include "viewer/core/forms/camera_slots.h"
#include "viewer/core/forms/frm_main.h"

namespace pv::viewer {

namespace {

constexpr std::int32_t kAccepted = -1;
constexpr std::int32_t kProprietaryPort = 8481;
// IsRequireAuthenticationBroadcast: a password is required, or none is.
constexpr std::int32_t kPasswordRequired = 2;
constexpr std::int32_t kNoPasswordRequired = 3;
// CheckPasswordBroadcast: the account is accepted.
constexpr std::int32_t kBroadcastAccepted = 3;
// The multicast address request's modes.
constexpr std::int32_t kMulticastFixed = 1;
constexpr std::int32_t kMulticastDhcp = 2;
// The proprietary configuration's network flags word and its DHCP bits.
constexpr std::int32_t kFlagsField = 2;
constexpr ui::Milliseconds kShortWait{1000};
constexpr ui::Milliseconds kWriteWait{3000};
constexpr ui::Milliseconds kRestartWait{5000};

std::string Trimmed(const std::string& text) {
    return std::string(base::TrimBlanks(text));
}

std::array<std::string, 4> Parts(const std::string& address) {
    std::array<std::string, 4> parts;
    std::size_t start = 0;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const std::size_t dot = address.find('.', start);
        parts[i] =
            address.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
        if (dot == std::string::npos) {
            break;
        }
        start = dot + 1;
    }
    return parts;
}

}  // namespace

// Message numbers count from 1 and the stored texts from 0, so Message(24) reads index 23.
std::string AddressChange::Message(int number) const {
    return c_.texts.SettingMessages.at(static_cast<std::size_t>(number - 1));
}

void AddressChange::cmdChangeIP_Click() {
    const QTreeWidget& search = SearchList(c_.form);
    const int row = SelectedRowIndex(search);
    // Rows count from 1 here, so row 0 means that nothing is selected.
    if (search.topLevelItemCount() == 0 || row == 0) {
        return;
    }
    // The login dialog shows the texts of the mode this command asks in,
    // not those of one an add left loaded.
    dialogs_.UnloadLogin();
    ImageControlClient& cam = c_.cameraSlots.camTemp();
    const std::string rowAddress = CellText(search, row, 1);
    // The found entries count from 0, so row 3 is entry 2. This has to come before the Found calls
    // below, which answer for the chosen entry, and it relies on the list rows keeping the order
    // of the found entries.
    cam.FoundIndex(row - 1);
    cam.RemoteHost(rowAddress);
    cam.MACAddress(cam.FoundMACAddress());
    const std::int32_t family = cam.FoundProtocol();
    if (family == 3) {
        MulticastRoad();
    } else if (family == 4 || family == 5) {
        WebFormRoad(family, rowAddress);
    } else {
        ProprietaryRoad(rowAddress, row);
    }
}

// Checks the account first and asks for the address afterwards. A refused account brings the login
// back as often as needed; only an accepted account or a cancelled dialog leaves the loop.
void AddressChange::MulticastRoad() {
    ImageControlClient& cam = c_.cameraSlots.camTemp();
    // Looked up once from the found entry, then set again before the password check and before the
    // address request, so both go out with the same local id.
    const std::string adapter = cam.GetLocalUUID(cam.FoundDevServerStatus());
    for (;;) {
        if (!dialogs_.ShowLogin(0)) {
            dialogs_.UnloadLogin();
            return;
        }
        // The account is copied out before the dialog is unloaded, since the check below runs
        // after that.
        const std::string user = dialogs_.Login(0).m_sUserName;
        const std::string password = dialogs_.Login(0).m_sPassword;
        dialogs_.UnloadLogin();
        std::int32_t ok = 0;
        {
            // The inner block ends the hourglass before the message box can open.
            const ui::HourglassWhile hourglass(c_.runtime);
            cam.SetLocalUUID(0, adapter);
            ok = cam.CheckPasswordMulticast(user, password);
        }
        if (ok == kAccepted) {
            break;
        }
        c_.runtime.MsgBox(Message(24), ui::vbOKOnly + ui::vbExclamation);
    }
    frmChangeIPAddress& dialog = dialogs_.Address();
    dialog.m_sIPAddress = CellText(SearchList(c_.form), SelectedRowIndex(SearchList(c_.form)), 1);
    dialog.m_sSubnetMask = cam.FoundSubMask();
    dialog.m_sDefaultGateway = cam.FoundDefGateway();
    if (!dialogs_.ShowAddress()) {
        dialogs_.UnloadAddress();
        return;
    }
    c_.runtime.SetPointer(ui::PointerShape::Hourglass);
    // Painted at once, because the request and the wait that follow keep the normal paint events
    // from being handled.
    c_.form.repaint();
    cam.SetLocalUUID(0, adapter);
    cam.SetIPAddressMulticast(dialog.m_sIPAddress, dialog.m_sSubnetMask, dialog.m_sDefaultGateway,
                              dialog.optDHCP->isChecked() ? kMulticastDhcp : kMulticastFixed);
    // Unloaded only after the request has taken the three texts and the state of the DHCP button
    // from the dialog.
    dialogs_.UnloadAddress();
    c_.runtime.Sleep(kShortWait);
    c_.runtime.SetPointer(ui::PointerShape::Default);
    search_.cmdSearch_Click();
}

// Handles families 4 and 5, whose settings are named form parameters. A camera outside the local
// subnets is given a fixed address directly; a local one has its present mode read first and can
// also be switched to DHCP.
void AddressChange::WebFormRoad(std::int32_t family, const std::string& rowAddress) {
    ImageControlClient& cam = c_.cameraSlots.camTemp();
    const std::string user = cam.FoundString(0);
    const std::string password = cam.FoundString(1);
    cam.Protocol(family);
    cam.RemotePort(cam.RemoteWebPort());
    // One non-empty text is enough for the camera to count as having an account. Only the yes or
    // no of the dialog is used here; the typed texts are not read.
    if (!user.empty() || !password.empty()) {
        const bool confirmed = dialogs_.ShowLogin(1);
        dialogs_.UnloadLogin();
        if (!confirmed) {
            return;
        }
    }
    frmChangeIPAddress& dialog = dialogs_.Address();
    dialog.m_sIPAddress = cam.FoundIPAddress();
    dialog.m_sSubnetMask = cam.FoundSubMask();
    dialog.m_sDefaultGateway = cam.FoundDefGateway();
    dialog.m_sMACAddress = cam.FoundMACAddress();
    // This way ends without MarkBusy and Finish, so the search list keeps its rows and no new
    // search starts.
    if (!cam.IsLocalIP(Trimmed(rowAddress))) {
        dialog.OfferFixedAddressOnly();
        if (dialogs_.ShowAddress()) {
            const ui::HourglassWhile hourglass(c_.runtime);
            cam.SetIPAddress(dialog.m_sIPAddress, dialog.m_sSubnetMask, dialog.m_sDefaultGateway);
        }
        dialogs_.UnloadAddress();
        return;
    }
    cam.Protocol(family);
    cam.DeviceSerialNo("");
    std::int32_t read = 0;
    {
        const ui::HourglassWhile hourglass(c_.runtime);
        read = cam.GetConfig(0);
    }
    // If the read fails, neither button is touched and the dialog opens with the choice it already
    // has.
    if (read == kAccepted) {
        // The families name the mode differently: family 5 reports DHCP as "1" in f_IpFrom, family
        // 4 as "DHCPC" in Policy. The writes below use the same names and values.
        const bool dhcp = family == 5 ? cam.GetParameterValue("f_IpFrom") == "1"
                                      : cam.GetParameterValue("Policy") == "DHCPC";
        (dhcp ? dialog.optDHCP : dialog.optInputIP)->setChecked(true);
    }
    if (!dialogs_.ShowAddress()) {
        dialogs_.UnloadAddress();
        return;
    }
    // Called only after the dialog is confirmed, so a cancel leaves the found rows in place. From
    // here on the search list is empty and no row may be read from it.
    MarkBusy();
    std::int32_t result = 0;
    if (dialog.optDHCP->isChecked()) {
        if (family == 5) {
            cam.SetParameterValue("f_IpFrom", "1");
            cam.CGIAPNAME("system_network.cgi");
            result = cam.PostCGIConfig(1);
        } else {
            cam.SetParameterValue("Policy", "DHCPC");
            result = cam.SetConfig(1, 1);
            c_.runtime.Sleep(kWriteWait);
        }
    } else {
        if (family == 5) {
            cam.SetParameterValue("f_IpFrom", "0");
            const struct {
                const char* stem;
                const std::string& address;
            } groups[] = {{"f_Ip", dialog.m_sIPAddress},
                          {"f_Gateway", dialog.m_sDefaultGateway},
                          {"f_Netmask", dialog.m_sSubnetMask}};
            for (const auto& group : groups) {
                const std::array<std::string, 4> parts = Parts(group.address);
                for (std::size_t i = 0; i < parts.size(); ++i) {
                    cam.SetParameterValue(group.stem + std::to_string(i + 1), parts[i]);
                }
            }
            // The page name must be set before the post, which has no argument for it.
            cam.CGIAPNAME("system_network.cgi");
            result = cam.PostCGIConfig(1);
        } else {
            cam.SetParameterValue("Policy", "Static");
            cam.SetParameterValue("StaticIp", dialog.m_sIPAddress);
            cam.SetParameterValue("Gateway", dialog.m_sDefaultGateway);
            cam.SetParameterValue("SubnetMask", dialog.m_sSubnetMask);
            result = cam.SetConfig(1, 1);
        }
        c_.runtime.Sleep(kShortWait);
    }
    Finish(result);
}

// Has two ways. A camera in a local subnet has its configuration read and changed directly; any
// other is reached by broadcast and can only be given a fixed address.
void AddressChange::ProprietaryRoad(const std::string& rowAddress, int row) {
    ImageControlClient& cam = c_.cameraSlots.camTemp();
    frmChangeIPAddress* dialog = nullptr;
    if (cam.IsLocalIP(Trimmed(rowAddress))) {
        cam.Protocol(0);
        cam.RemotePort(kProprietaryPort);
        // A result of 0 means the configuration could not be read. Nothing has been locked yet, so
        // the message is all there is to do.
        if (cam.GetConfig(0) == 0) {
            c_.runtime.MsgBox(Message(20), ui::vbOKOnly);
            return;
        }
        const std::string user = cam.GetConfigValueBSTR(40);
        const std::string password = cam.GetConfigValueBSTR(41);
        c_.runtime.SetPointer(ui::PointerShape::Default);
        if (!user.empty() || !password.empty()) {
            const bool confirmed = dialogs_.ShowLogin(1);
            dialogs_.UnloadLogin();
            if (!confirmed) {
                return;
            }
        }
        dialog = &dialogs_.Address();
        dialog->m_sIPAddress = rowAddress;
        dialog->m_sSubnetMask = cam.GetConfigValueBSTR(44);
        dialog->m_sDefaultGateway = cam.GetConfigValueBSTR(45);
        std::int32_t flags = cam.GetConfigValue(kFlagsField);
        // DHCP counts as on only when both bits are set: 1026, which is 2 + 1024, selects the DHCP
        // button, while 2 alone selects the fixed address.
        const bool dhcp = common::BitTestLong(flags, 1) && common::BitTestLong(flags, 10);
        (dhcp ? dialog->optDHCP : dialog->optInputIP)->setChecked(true);
        if (!dialogs_.ShowAddress()) {
            dialogs_.UnloadAddress();
            return;
        }
        MarkBusy();
        std::int32_t result = 0;
        if (dialog->optDHCP->isChecked()) {
            // Changes six bits of the word read from the camera and keeps the others. For example
            // 257, with bits 0 and 8 set, becomes 1026, which the test above reads as DHCP.
            common::BitClearLong(flags, 0);
            common::BitSetLong(flags, 1);
            common::BitClearLong(flags, 8);
            common::BitClearLong(flags, 9);
            common::BitSetLong(flags, 10);
            common::BitClearLong(flags, 11);
            cam.SetConfigValue(kFlagsField, flags);
            result = cam.SetConfig(1, 0);
            c_.runtime.Sleep(kWriteWait);
        } else {
            result = cam.SetIPAddress(dialog->m_sIPAddress, dialog->m_sSubnetMask,
                                      dialog->m_sDefaultGateway);
            c_.runtime.Sleep(kShortWait);
        }
        Finish(result);
        return;
    }

    // Outside the local subnets: the broadcast road, by MAC address.
    const std::string mac = cam.FoundMACAddress();
    // The mode 2 login is loaded and filled before it is known whether it will be shown, so the
    // ways out below have to unload it even when no login was asked.
    frmLogin& login = dialogs_.Login(2);
    login.m_sIPAddress = rowAddress;
    login.m_sMACAddress = mac;
    cam.RemoteHost(rowAddress);
    cam.RemotePort(kProprietaryPort);
    cam.Protocol(0);
    cam.MACAddress(mac);
    std::int32_t need = 0;
    {
        const ui::HourglassWhile hourglass(c_.runtime);
        need = cam.IsRequireAuthenticationBroadcast();
    }
    if (need == kPasswordRequired) {
        cam.UserName("");
        cam.Password("");
        std::int32_t check = 0;
        {
            const ui::HourglassWhile hourglass(c_.runtime);
            check = cam.CheckPasswordBroadcast("", "");
        }
        // Only an accepted empty account goes on without a login; a refusal
        // and a missing answer both ask for the account.
        if (check != kBroadcastAccepted) {
            const bool confirmed = dialogs_.ShowLogin(2);
            dialogs_.UnloadLogin();
            if (!confirmed) {
                return;
            }
        }
    } else if (need != kNoPasswordRequired) {
        dialogs_.UnloadLogin();
        c_.runtime.MsgBox(Message(23), ui::vbOKOnly + ui::vbCritical);
        return;
    }
    dialogs_.UnloadLogin();
    cam.FoundIndex(row - 1);
    dialog = &dialogs_.Address();
    dialog->m_sIPAddress = rowAddress;
    dialog->m_sSubnetMask = cam.FoundSubMask();
    dialog->m_sDefaultGateway = cam.FoundDefGateway();
    dialog->OfferFixedAddressOnly();
    if (!dialogs_.ShowAddress()) {
        dialogs_.UnloadAddress();
        return;
    }
    MarkBusy();
    // This way ends on its own instead of through Finish: after the wait it searches for the new
    // address alone, not for every camera. The dialog is unloaded last because that address still
    // comes from it.
    const std::int32_t result =
        cam.SetIPAddress(dialog->m_sIPAddress, dialog->m_sSubnetMask, dialog->m_sDefaultGateway);
    c_.runtime.Sleep(kWriteWait);
    cam.Reset();
    if (result == kAccepted) {
        const std::string address = Trimmed(dialog->m_sIPAddress);
        cam.RemoteHost(address);
        search_.SearchFor(address);
    } else {
        NotTaken();
    }
    dialogs_.UnloadAddress();
}

// Puts the page into the state for a running write. The found count goes to 0 together with the
// rows, so the two agree, and the repaint shows the empty list before the blocking calls begin.
void AddressChange::MarkBusy() {
    EnableCameraButtons(c_.form, false);
    c_.window.FoundCount = 0;
    SearchList(c_.form).clear();
    c_.runtime.SetPointer(ui::PointerShape::Hourglass);
    c_.window.CameraJobBusy = true;
    c_.form.repaint();
}

// Takes back the lock, the busy flag and the pointer that MarkBusy set. The rows it cleared do not
// come back, so the list stays empty until the next search.
void AddressChange::NotTaken() {
    c_.runtime.MsgBox(Message(22), ui::vbOKOnly + ui::vbCritical);
    EnableCameraButtons(c_.form, true);
    c_.window.CameraJobBusy = false;
    c_.runtime.SetPointer(ui::PointerShape::Default);
}

// Ends a write started after MarkBusy and unloads the address dialog, so callers must not unload
// it first. On success it gives the camera time to restart before searching, and leaves the
// buttons and the busy flag as MarkBusy set them; on failure NotTaken resets both.
void AddressChange::Finish(std::int32_t result) {
    ImageControlClient& cam = c_.cameraSlots.camTemp();
    frmChangeIPAddress& dialog = dialogs_.Address();
    cam.Reset();
    if (result == kAccepted) {
        cam.RemoteHost(Trimmed(dialog.m_sIPAddress));
        c_.runtime.Sleep(kRestartWait);
        search_.cmdSearch_Click();
    } else {
        NotTaken();
    }
    dialogs_.UnloadAddress();
}

}  // namespace pv::viewer
