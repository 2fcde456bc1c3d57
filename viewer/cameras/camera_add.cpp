/*
 * Adds a camera to the camera list, either from the selected search row or from a typed address
 * and port. Both ways collect what they learn in pending_, find out whether an account is needed,
 * and end in PlaceCamera, which gives the camera a slot, a row and a fresh record and starts it.
 * Probe and login answer later through EndProbeDevice and EndLoginCamera; waiting_ records which
 * answer the add expects, so others are ignored. The temporary camera client and pending_ are
 * shared by these steps, which is why the camera buttons are disabled while an add waits.
 */
#include "viewer/cameras/camera_add.h"

#include <QLineEdit>
#include <QRadioButton>
#include <QTreeWidget>

#include <stdexcept>

#include "platform/ui/list_panel.h"
#include "pv/base/text.h"
#include "pv/common/bit_helpers.h"
#include "pv/common/cookie_id.h"
#include "pv/common/regex_engine.h"
#include "pv/common/text_helpers.h"
#include "pv/common/utf.h"
#include "viewer/cameras/camera_page.h"
#include "viewer/core/forms/camera_list_rows.h"
#include "viewer/core/forms/camera_slots.h"
#include "viewer/core/forms/frm_main.h"
#include "viewer/core/forms/keyed_tree.h"

namespace pv::viewer {

namespace {

// Slots and list positions both run from 1 to this number.
constexpr int kMaxCameras = 16;
constexpr std::int32_t kProprietaryPort = 8481;
constexpr std::int32_t kHttpPort = 80;
constexpr std::int32_t kAccepted = -1;
// The one failed login result that lets the user type the account again; other failures end the
// add.
constexpr std::int32_t kRefused = 1;
constexpr std::int32_t kFound = -1;
constexpr std::int32_t kMpeg4Family = 3;
// Bits of a found device's property word: a pan/tilt head, and no trigger.
constexpr std::uint8_t kPanTiltBit = 4;
constexpr std::uint8_t kNoTriggerBit = 6;
// The MPEG-4 camera's command that answers its MAC address.
constexpr std::int32_t kMacCommand = 32;
// The wait after a new address was given to a camera that shared one.
constexpr ui::Milliseconds kNewAddressWait{15000};

std::string Trimmed(const QLineEdit& box) {
    return std::string(base::TrimBlanks(box.text().toStdString()));
}

void SelectAllIn(QLineEdit& box) {
    box.setFocus();
    box.selectAll();
}

// The encoder works on UTF-16, so the text is converted there and back.
std::string UrlEncoded(const std::string& text) {
    return common::Utf16ToUtf8(common::UrlEncode(common::Utf8ToUtf16(text)));
}

}  // namespace

// Turns the camera's hexadecimal MAC answer into six decimal numbers joined by dots:
// "00:1A:2B:0:FF:10" becomes "0.26.43.0.255.16". "ERROR" gives six zeros and an empty answer stays
// empty. Otherwise the result has exactly six groups: missing ones become 0 and extra ones are
// dropped.
std::string Mpeg4MacText(const std::string& answer) {
    if (answer == "ERROR") {
        return "0.0.0.0.0.0";
    }
    if (answer.empty()) {
        return {};
    }
    std::string text = answer;
    for (char& ch : text) {
        if (ch == ':') {
            ch = '.';
        }
    }
    std::vector<std::string> groups;
    std::size_t start = 0;
    // Runs at least once, so text without a dot still gives one group; a dot at the end adds an
    // empty group, which counts as 0 below.
    for (;;) {
        const std::size_t dot = text.find('.', start);
        groups.push_back(
            text.substr(start, dot == std::string::npos ? std::string::npos : dot - start));
        if (dot == std::string::npos) {
            break;
        }
        start = dot + 1;
    }
    // HexDigitValue takes a string, so each character is wrapped in one. The step through unsigned
    // char keeps bytes above 127 from turning into large sign-extended values.
    auto digit = [](char ch) -> int {
        std::u16string one(1, static_cast<char16_t>(static_cast<unsigned char>(ch)));
        return common::HexDigitValue(one);
    };
    std::string result;
    for (std::size_t i = 0; i < 6; ++i) {
        // Stays 0 for a missing group and for one that is empty or longer than two characters.
        // "1A" gives 16 * 1 + 10 = 26.
        int value = 0;
        if (i < groups.size()) {
            const std::string& group = groups[i];
            if (group.size() == 1) {
                value = digit(group[0]);
            } else if (group.size() == 2) {
                value = 16 * digit(group[0]) + digit(group[1]);
            }
        }
        result += (i == 0 ? "" : ".") + std::to_string(value);
    }
    return result;
}

// Gives the port for a camera added from the search list: 8481 for family 0, 80 for families 1 and
// 2, and otherwise the web port passed in. That argument has no effect for families 0 to 2, so the
// caller passes 0 there.
std::int32_t SearchAddPort(std::int32_t family, std::int32_t webPort) {
    switch (family) {
        case 0:
            return kProprietaryPort;
        case 1:
        case 2:
            return kHttpPort;
        default:
            return webPort;
    }
}

CameraAdd::CameraAdd(ViewerContext& context, const ViewerServices& services, CameraStart& start,
                     SettingsPush& push, CameraDialogs& dialogs)
    : c_(context), services_(services), start_(start), push_(push), dialogs_(dialogs) {}

std::string CameraAdd::Message(int number) const {
    return c_.texts.SettingMessages.at(static_cast<std::size_t>(number - 1));
}

// Marks an add as running. The ways out that give up or finish must undo this, normally through
// Unlock, or the camera buttons stay disabled.
void CameraAdd::Lock() {
    c_.window.CameraJobBusy = true;
    EnableCameraButtons(c_.form, false);
}

// Also forgets the awaited answer, so a probe or login that still reports afterwards is ignored.
void CameraAdd::Unlock() {
    EnableCameraButtons(c_.form, true);
    c_.window.CameraJobBusy = false;
    waiting_ = Waiting::Nothing;
}

// Refuses at 16 rows, before any dialog opens or the client is touched. Index 0 adds from the
// search list and index 1 by address; other values do nothing.
void CameraAdd::cmdAddCamera_Click(int index) {
    if (CameraList(c_.form).topLevelItemCount() > kMaxCameras - 1) {
        c_.runtime.MsgBox(Message(17), ui::vbOKOnly);
        return;
    }
    if (index == 0) {
        AddFromSearchList();
    } else if (index == 1) {
        AddByAddress();
    }
}

// Copies the texts of the entry last chosen with FoundIndex, so that call has to come first.
// Address, port and family are left alone because the callers set them in their own ways.
void CameraAdd::ReadIdentity() {
    ImageControlClient& cam = c_.cameraSlots.camTemp();
    pending_.MacAddress = cam.FoundMACAddress();
    pending_.Model = cam.FoundServerModel();
    pending_.Name = CameraListName(cam.FoundDeviceName());
    pending_.FWVersion = cam.FoundFWVersion();
    pending_.HWVersion = cam.FoundHWVersion();
    pending_.ROMVersion = cam.FoundROMVersion();
    pending_.Location = cam.FoundLocation();
}

// Reads the property word into pending_. A value of 16 on family 0 gives a pan/tilt camera of
// family 2 with a trigger; 64 gives no pan/tilt and no trigger, and the family stays. As the
// family can change here, callers have to hand it to the client again afterwards.
void CameraAdd::ApplyProperties(std::int32_t properties) {
    pending_.PanTilt = common::BitTestLong(properties, kPanTiltBit);
    if (pending_.PanTilt && (pending_.Family == 0 || pending_.Family == 1)) {
        pending_.Family = 2;
    }
    pending_.Trigger = !common::BitTestLong(properties, kNoTriggerBit);
}

// Runs through the checks in order: already listed, MPEG-4 login, address shared with another
// found camera, account present. It either places the camera at once or starts a login and
// returns, leaving the rest to EndLoginCamera.
void CameraAdd::AddFromSearchList() {
    const QTreeWidget& search = SearchList(c_.form);
    const int rows = search.topLevelItemCount();
    const int s = SelectedRowIndex(search);
    if (rows == 0 || s == 0) {
        return;
    }
    const std::string ip = CellText(search, s, 1);
    // Becomes true when another found row shows the same address. The selected row is left out,
    // since it would match itself.
    bool sameAddress = false;
    for (int r = 1; r <= rows; ++r) {
        sameAddress = sameAddress || (r != s && CellText(search, r, 1) == ip);
    }
    ImageControlClient& cam = c_.cameraSlots.camTemp();
    // Chooses the entry for the Found calls below; rows count from 1 and entries from 0.
    cam.FoundIndex(s - 1);
    cam.Protocol(0);
    cam.RemotePort(kProprietaryPort);
    cam.RemoteHost(ip);
    // Clears what an earlier, perhaps cancelled, add left behind, so no old account or cookie
    // reaches this camera.
    pending_ = {};
    pending_.IPAddress = ip;
    pending_.MacAddress = cam.FoundMACAddress();
    // The family is read first: reading it fetches the entry's extended
    // information that the web port and the found texts come from.
    pending_.Family = cam.FoundProtocol();
    cam.MACAddress(pending_.MacAddress);
    pending_.Port = SearchAddPort(pending_.Family, pending_.Family > 2 ? cam.RemoteWebPort() : 0);

    // A camera counts as already listed only when address and port both match, so two cameras on
    // one address with different ports can both be added. The slot is checked against 1 to 16
    // before it is used to reach a record.
    if (!c_.state.AddTheSameCamera) {
        const QTreeWidget& cameras = CameraList(c_.form);
        for (int r = 1; r <= cameras.topLevelItemCount(); ++r) {
            const int slot = c_.state.CameraOrder(r);
            if (CellText(cameras, r, 2) == ip && slot >= 1 && slot <= kMaxCameras &&
                c_.state.Cameras(slot).Port == pending_.Port) {
                c_.runtime.MsgBox(Message(31), ui::vbOKOnly + ui::vbExclamation);
                return;
            }
        }
    }

    // This family always needs a login, so it is asked here without reading an account first. The
    // branch comes before the shared address question, which is therefore not put for these
    // cameras.
    if (pending_.Family == kMpeg4Family) {
        if (!dialogs_.ShowLogin(0)) {
            return;
        }
        EnableCameraButtons(c_.form, false);
        ReadIdentity();
        pending_.LocalCamera = true;
        // The typed account has to be in pending_ first, because PrepareMpeg4Login encodes it from
        // there.
        TakeTypedAccount();
        PrepareMpeg4Login();
        StartLogin();
        return;
    }

    if (sameAddress) {
        if (c_.runtime.MsgBox(Message(21), ui::vbYesNo) != ui::vbYes) {
            return;
        }
        // Mask and gateway are only proposals for the user to change; they are not read from the
        // camera.
        frmChangeIPAddress& dialog = dialogs_.Address();
        dialog.m_sIPAddress = ip;
        dialog.m_sMACAddress = CellText(search, s, 2);
        dialog.m_sSubnetMask = "255.255.255.0";
        dialog.m_sDefaultGateway = "0.0.0.0";
        dialog.OfferFixedAddressOnly();
        if (!dialogs_.ShowAddress()) {
            dialogs_.UnloadAddress();
            return;
        }
        // The buttons are disabled before DoEvents runs below, because it handles waiting clicks,
        // and another camera command would use the same client.
        EnableCameraButtons(c_.form, false);
        c_.runtime.SetPointer(ui::PointerShape::Hourglass);
        c_.window.CameraJobBusy = true;
        const std::int32_t result =
            cam.SetIPAddress(dialog.m_sIPAddress, dialog.m_sSubnetMask, dialog.m_sDefaultGateway);
        c_.runtime.DoEvents();
        c_.runtime.Sleep(kNewAddressWait);
        c_.runtime.DoEvents();
        if (result != kAccepted) {
            c_.runtime.MsgBox(Message(22), ui::vbOKOnly);
            Unlock();
            c_.runtime.SetPointer(ui::PointerShape::Default);
            return;
        }
        // From here the camera answers at its new address. Client and pending_ both take it before
        // the dialog is unloaded, while ip still holds the shared one and must not be used further
        // down.
        cam.RemoteHost(dialog.m_sIPAddress);
        pending_.IPAddress = dialog.m_sIPAddress;
        c_.runtime.SetPointer(ui::PointerShape::Default);
        dialogs_.UnloadAddress();
    }

    // Whether the camera has an account decides whether a login is asked;
    // the account read here is never compared with what is typed.
    cam.RemoteHost(pending_.IPAddress);
    Lock();
    c_.runtime.SetPointer(ui::PointerShape::Hourglass);
    std::string id;
    std::string pw;
    // For families 4 and 5 the account comes with the found entry. For the others it has to be
    // read from the camera's configuration, which can fail and then ends the add.
    if (pending_.Family == 4 || pending_.Family == 5) {
        cam.Protocol(pending_.Family);
        cam.RemotePort(kHttpPort);
        id = cam.FoundString(0);
        pw = cam.FoundString(1);
        pending_.Port = cam.RemoteWebPort();
    } else {
        if (cam.GetConfig(0) == 0) {
            c_.runtime.MsgBox(Message(20), ui::vbOKOnly);
            Unlock();
            c_.runtime.SetPointer(ui::PointerShape::Default);
            return;
        }
        id = cam.GetConfigValueBSTR(40);
        pw = cam.GetConfigValueBSTR(41);
        cam.Protocol(0);
        cam.RemotePort(kProprietaryPort);
    }
    ReadIdentity();
    pending_.Cookie.clear();
    pending_.LocalCamera = true;
    // Must come before the protocol is set below, because a pan/tilt head can raise family 0 or 1
    // to 2. The port chosen from the original family is kept.
    ApplyProperties(cam.FoundProp());
    cam.RemoteHost(pending_.IPAddress);
    cam.RemotePort(pending_.Port);
    cam.Protocol(pending_.Family);
    c_.runtime.SetPointer(ui::PointerShape::Default);

    // Without an account there is nothing to log in to, so the camera is placed at once. Passing
    // false makes PlaceCamera clear the account fields.
    if (id.empty() && pw.empty()) {
        PlaceCamera(false);
        return;
    }
    // The buttons are released while the dialog is open and disabled again for the login; the busy
    // flag stays set throughout.
    EnableCameraButtons(c_.form, true);
    if (!dialogs_.ShowLogin(0)) {
        Unlock();
        return;
    }
    EnableCameraButtons(c_.form, false);
    LoginWithTypedAccount();
}

// Checks the typed address and port and starts a probe. The add goes on in EndProbeDevice when the
// answer arrives.
void CameraAdd::AddByAddress() {
    ImageControlClient& cam = c_.cameraSlots.camTemp();
    QLineEdit& addressBox = c_.form.ControlAs<QLineEdit>("txtIPAddress");
    QLineEdit& portBox = c_.form.ControlAs<QLineEdit>("txtPort");
    const std::string address = Trimmed(addressBox);
    const std::string port = Trimmed(portBox);
    cam.RemoteHost(address);
    // An empty port box counts as 0 in the comparison with the listed cameras.
    const double portValue = common::Val(common::Utf8ToUtf16(port));
    const QTreeWidget& cameras = CameraList(c_.form);
    for (int r = 1; r <= cameras.topLevelItemCount(); ++r) {
        const int slot = c_.state.CameraOrder(r);
        if (address == CellText(cameras, r, 2) && slot >= 1 && slot <= kMaxCameras &&
            portValue == c_.state.Cameras(slot).Port) {
            c_.runtime.MsgBox(Message(31), ui::vbOKOnly + ui::vbExclamation);
            return;
        }
    }
    // An empty box passes this test and is probed with port 0. Whatever else passes consists of
    // digits, and cut to nine of them it fits the 32-bit number: 999999999 is below 2147483647, so
    // the conversion cannot overflow.
    if (!common::RegexFullMatch(common::Utf8ToUtf16(port), u"\\d*")) {
        c_.runtime.MsgBox(Message(19), ui::vbOKOnly);
        SelectAllIn(portBox);
        return;
    }
    // The box takes at most five characters.
    cam.RemotePort(port.empty() ? 0 : std::stoi(port.substr(0, 9)));
    Lock();
    c_.runtime.SetPointer(ui::PointerShape::Hourglass);
    // Set before the probe starts, so that even an immediate answer finds the add waiting for it.
    waiting_ = Waiting::Probe;
    cam.ProbeDevice(1, false);
}

// Continues AddByAddress once the probe has answered. The waiting mark is cleared first, so a
// second answer cannot run the same add again.
void CameraAdd::EndProbeDevice(std::int32_t status) {
    if (waiting_ != Waiting::Probe) {
        return;  // no add waits for a probe
    }
    waiting_ = Waiting::Nothing;
    ImageControlClient& cam = c_.cameraSlots.camTemp();
    c_.runtime.SetPointer(ui::PointerShape::Default);
    if (status != kFound) {
        c_.runtime.MsgBox(Message(18), ui::vbOKOnly + ui::vbCritical);
        EnableCameraButtons(c_.form, true);
        // The address is selected so that it can be typed over at once.
        SelectAllIn(c_.form.ControlAs<QLineEdit>("txtIPAddress"));
        c_.window.CameraJobBusy = false;
        return;
    }
    // With -1 the Found calls below answer for the probed device and not for a row of the search
    // list.
    cam.FoundIndex(-1);
    pending_ = {};
    pending_.Family = cam.FoundProtocol();
    cam.Protocol(pending_.Family);
    cam.MACAddress(cam.FoundMACAddress());
    // Address and port come from the client that was probed, not from the text boxes, whose
    // contents may have changed since.
    pending_.IPAddress = cam.RemoteHost();
    pending_.Port = cam.RemotePort();
    ReadIdentity();
    pending_.LocalCamera = cam.LocalCamera();

    // Stays true for family 4, which skips the configuration test below and is therefore always
    // asked for an account.
    bool loginNeeded = true;
    if (pending_.Family == kMpeg4Family) {
        if (!dialogs_.ShowLogin(0)) {
            Unlock();
            dialogs_.UnloadLogin();
            return;
        }
        TakeTypedAccount();
        PrepareMpeg4Login();
        StartLogin();
        return;
    }
    pending_.Cookie.clear();
    // Kept for comparison, because ApplyProperties may change the family and the client must then
    // be told.
    const std::int32_t family = pending_.Family;
    ApplyProperties(cam.FoundProp());
    if (pending_.Family != family) {
        cam.Protocol(pending_.Family);
    }
    cam.MACAddress(pending_.MacAddress);
    // An account left in the client by an earlier add would spoil the test that follows: a
    // configuration read that succeeds with empty texts shows that no login is needed.
    cam.UserName("");
    cam.Password("");
    if (pending_.Family != 4) {
        const ui::HourglassWhile hourglass(c_.runtime);
        loginNeeded = cam.GetConfig(0) == 0;
    }
    if (!loginNeeded) {
        // Cleared here because PlaceCamera with true keeps the account as it is.
        pending_.UserName.clear();
        pending_.Password.clear();
        PlaceCamera(true);
        return;
    }
    if (!dialogs_.ShowLogin(0)) {
        Unlock();
        dialogs_.UnloadLogin();
        return;
    }
    LoginWithTypedAccount();
}

// Reads from the login dialog itself, so it has to run before UnloadLogin.
void CameraAdd::TakeTypedAccount() {
    const frmLogin& login = dialogs_.Login(0);
    pending_.UserName = login.m_sUserName;
    pending_.Password = login.m_sPassword;
}

// Used for the families that log in with the account as typed; the MPEG-4 family sends an encoded
// one through PrepareMpeg4Login instead.
void CameraAdd::LoginWithTypedAccount() {
    TakeTypedAccount();
    ImageControlClient& cam = c_.cameraSlots.camTemp();
    cam.UserName(pending_.UserName);
    cam.Password(pending_.Password);
    StartLogin();
}

// Packs user name and password from pending_ into one URL-encoded token. Throws when the MPEG-4
// viewer control is missing, as nothing else here can produce the token.
std::string CameraAdd::EncodedAccount() {
    ZelViewerClient* encoder = c_.cameraSlots.ZelTemp();
    if (encoder == nullptr) {
        throw std::runtime_error("the MPEG-4 viewer control is not available");
    }
    encoder->SetID(pending_.UserName);
    encoder->SetPwd(pending_.Password);
    return UrlEncoded(encoder->encode());
}

// Sets up the client for an MPEG-4 login, where the user name field carries the token and the
// password field a fresh cookie. pending_ keeps the typed account, which later goes into the
// camera record. The token is made first, so a missing control throws before the client has been
// changed.
void CameraAdd::PrepareMpeg4Login() {
    const std::string token = EncodedAccount();
    pending_.Cookie = common::CookieID();
    ImageControlClient& cam = c_.cameraSlots.camTemp();
    cam.RemoteHost(pending_.IPAddress);
    cam.RemotePort(pending_.Port);
    cam.Protocol(pending_.Family);
    cam.UserName(token);
    cam.Password(pending_.Cookie);
    cam.GetUlvondPort();
    // Asked of the client once address, port and login data are set; this family does not go
    // through ApplyProperties.
    pending_.PanTilt = cam.PT_Support() != 0;
    pending_.Trigger = false;
}

void CameraAdd::StartLogin() {
    // Marked before the call, so an answer that comes at once is not ignored.
    waiting_ = Waiting::Login;
    c_.cameraSlots.camTemp().LoginCamera(true);
}

// Ends a login in one of three ways: accepted places the camera, refused asks for the account
// again, and anything else reports message 23 and gives up. Refusals may repeat without limit
// until the user cancels.
void CameraAdd::EndLoginCamera(std::int32_t status) {
    if (waiting_ != Waiting::Login) {
        return;  // no add waits for a login
    }
    waiting_ = Waiting::Nothing;
    if (status == kAccepted) {
        PlaceCamera(true);
        dialogs_.UnloadLogin();
        return;
    }
    if (status != kRefused) {
        c_.runtime.MsgBox(Message(23), ui::vbOKOnly + ui::vbCritical);
        Unlock();
        dialogs_.UnloadLogin();
        return;
    }
    c_.runtime.MsgBox(Message(24), ui::vbOKOnly + ui::vbCritical);
    if (!dialogs_.ShowLogin(0)) {
        Unlock();
        dialogs_.UnloadLogin();
        return;
    }
    if (pending_.Family != kMpeg4Family) {
        LoginWithTypedAccount();
        return;
    }
    // The retry needs a new token and a new cookie. Address, port and family still stand in the
    // client from PrepareMpeg4Login, so they are not set again.
    TakeTypedAccount();
    ImageControlClient& cam = c_.cameraSlots.camTemp();
    cam.UserName(EncodedAccount());
    pending_.Cookie = common::CookieID();
    cam.Password(pending_.Cookie);
    StartLogin();
}

// Turns pending_ into a listed, running camera: free slot, list row, display position, record,
// settings, start. With completion false the account is cleared; with true the MPEG-4 MAC address
// is fetched and the camera numbers are rewritten at the end.
void CameraAdd::PlaceCamera(bool completion) {
    if (!completion) {
        pending_.UserName.clear();
        pending_.Password.clear();
    }
    GlobalState& state = c_.state;
    int slot = 0;
    // Takes the lowest free slot and stops there: with slots 1 and 2 assigned and 3 free, slot
    // goes 0, 0, 3.
    for (int s = 1; s <= kMaxCameras && slot == 0; ++s) {
        slot = state.Cameras(s).Assign ? 0 : s;
    }
    if (slot == 0) {
        // Unlocked before the throw, or the camera buttons would stay disabled after the error.
        Unlock();
        throw std::runtime_error("no free camera slot");
    }
    QTreeWidget& list = CameraList(c_.form);
    if (list.columnCount() < 4) {
        list.setColumnCount(4);
    }
    const int n = list.topLevelItemCount();
    // Replaces the address from the search or probe with the one the camera itself reports, now
    // that the login has succeeded.
    if (completion && pending_.Family == kMpeg4Family) {
        pending_.MacAddress = Mpeg4MacText(c_.cameraSlots.camTemp().GetUlvondValue(kMacCommand));
    }
    auto* row = new QTreeWidgetItem;
    row->setData(0, kRowKeyRole, QString::fromStdString(NextFreeListKey(list)));
    row->setText(0, QString::number(n + 1));
    row->setText(1, QString::fromStdString(CameraListName(pending_.Name)));
    row->setText(2, QString::fromStdString(pending_.IPAddress));
    row->setText(3, QString::fromStdString(CameraListMac(pending_.MacAddress)));
    // Checked before it joins the list, so that the check does not start
    // the camera at a position that is not yet its own.
    row->setFlags(row->flags() | Qt::ItemIsUserCheckable);
    row->setCheckState(0, Qt::Checked);
    // The row carries its slot number, because row position and slot can differ. It is set before
    // the row joins the list, which then owns it.
    row->setData(0, kRowTagRole, slot);
    list.addTopLevelItem(row);

    const int pos = list.topLevelItemCount();
    // Suppose the new row is at position 3, which holds slot 5, while the free slot 3 stands at
    // position 5. Afterwards position 3 holds slot 3 and position 5 holds slot 5, so no slot is
    // lost or listed twice.
    if (state.CameraOrder(pos) != slot) {
        // The slot moves to the new position and the slot found there takes
        // the moved slot's old position, so the order stays a permutation.
        int from = 0;
        for (int p = 1; p <= kDisplayPositions && from == 0; ++p) {
            from = state.CameraOrder(p) == slot ? p : 0;
        }
        const std::int16_t displaced = state.CameraOrder(pos);
        state.CameraOrder(pos) = static_cast<std::int16_t>(slot);
        state.Cameras(slot).CamNo = static_cast<std::int16_t>(pos);
        // If the slot stood at no position, the displaced one goes to the last camera position.
        state.CameraOrder(from != 0 ? from : kMaxCameras) = displaced;
    }
    state.CamCount = static_cast<std::int16_t>(state.CamCount + 1);
    // The status panel gets its row for the new camera before the start
    // reports the camera's state into it.
    RebuildStatusRows(c_.form.pvlbPanel(), state.CamCount);
    // The record has to be filled before the next two calls, which get nothing but the slot number
    // and so depend on what is stored there.
    InitCameraRecord(slot, pos);
    push_.PutSettingToCamera(slot);
    start_.CamStart(slot, true);
    if (completion) {
        // The swap above set the number of the new camera only. This brings the displaced camera's
        // number back in line with its position too.
        for (int p = 1; p <= kMaxCameras; ++p) {
            const int at = state.CameraOrder(p);
            if (at >= 1 && at <= kMaxCameras) {
                state.Cameras(at).CamNo = static_cast<std::int16_t>(p);
            }
        }
    }
    if (completion) {
        c_.window.CamerasChanged = true;
    }
    services_.commands->RefreshStatusPanel();
    Unlock();
}

// Fills the slot's record: address, identity and account from pending_, the rest from starting
// values. The slot may have belonged to another camera before, so triggers and schedules are reset
// as well and not assumed to be empty.
void CameraAdd::InitCameraRecord(int slot, int position) {
    CameraRecord& camera = c_.state.Cameras(slot);
    // Read once, so that the times set below start out equal.
    const DateTime now = c_.runtime.Now();
    camera.IPAddress = pending_.IPAddress;
    camera.MacAddress = pending_.MacAddress;
    camera.Port = pending_.Port;
    camera.IsLocalCamera = pending_.LocalCamera;
    camera.Protocol = pending_.Family;
    camera.ServerName = pending_.Name;
    camera.ServerModel = pending_.Model;
    camera.FWVersion = pending_.FWVersion;
    camera.HWVersion = pending_.HWVersion;
    camera.ROMVersion = pending_.ROMVersion;
    camera.UserName = pending_.UserName;
    camera.Password = pending_.Password;
    camera.ServerLocation = pending_.Location;
    camera.SupplyPT = pending_.PanTilt;
    camera.SupplyTrig = pending_.Trigger;
    camera.ClientCookie = pending_.Cookie;
    // Takes the slot out of the search for a free one in PlaceCamera.
    camera.Assign = true;
    camera.Enable = true;
    camera.CamNo = static_cast<std::int16_t>(position);
    camera.IsRecording = false;
    camera.ActiveRecordMode = 1;
    camera.RotateAngle = 0;
    camera.RecordMode = 0;
    camera.LastMotionTime = now;
    camera.MotionLed = false;
    camera.SoundPlaying = false;
    camera.SoundStartTime = now;
    camera.Alarm = 0;
    camera.SendEmail = 0;
    camera.DetectMode = 0;
    camera.DetectRegionCount = 0;
    camera.Sensitivity = 5;
    camera.MusicInterval = 5;
    // Triggers count from 1, like slots and schedule entries.
    for (int t = 1; t <= kOutputTriggers; ++t) {
        OutputTriggerState& trigger = camera.Triggers(t);
        trigger.Enabled = 0;
        trigger.OnTime = 5;
        trigger.OutputOn = false;
        trigger.FiredTime = now;
        trigger.OnSince = now;
        trigger.Fired = false;
    }
    camera.ScheduleCount = 0;
    camera.ActiveSchedule = 0;
    // Every entry is reset although the count is already 0, so old dates or run marks cannot show
    // up when an entry is used later.
    for (int e = 1; e <= kScheduleEntries; ++e) {
        ScheduleEntry& entry = camera.Schedules(e);
        entry.CHECK = false;
        entry.MODE = 1;
        entry.WeekOption = 0;
        entry.DateStart.clear();
        entry.DateStop.clear();
        entry.TimeStart.clear();
        entry.TimeStop.clear();
        entry.Started = false;
        entry.Done = false;
    }
    camera.AudioOn = false;
    camera.ControlPort = 5000;
    camera.IPort = 5100;
    camera.StreamPort = 5001;
}

}  // namespace pv::viewer
