/*
 * Runs the Tools page: choosing a camera, resetting it and sending it new firmware. The entries of
 * the combo box follow the camera order, and ChosenSlot turns the chosen one into a slot for the
 * reset and update handlers, with 0 for no camera. cmdUpdate_Click picks the way by the record's
 * Protocol, HTTP for 4 and TFTP for 0 to 2, and afterwards restarts a camera that was enabled
 * before. After the TFTP dialog, RefreshFromProbe renews the camera's record from what the device
 * answers.
 */
#include "viewer/settings/tools_page.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>

#include <cctype>
#include <exception>
#include <filesystem>
#include <system_error>

#include "platform/ui/entry_point.h"
#include "pv/base/text.h"
#include "pv/viewer/core/language_file.h"
#include "viewer/core/forms/camera_slots.h"
#include "viewer/core/forms/frm_main.h"
#include "viewer/core/forms/keyed_tree.h"
#include "viewer/settings/firmware_copy.h"
#include "viewer/settings/frm_progress.h"
#include "viewer/settings/frm_tftp_progress.h"

namespace pv::viewer {

namespace {

// Limits both the filling of the combo box and the entry ChosenSlot accepts, so the two stay in
// step.
constexpr int kMaxEntries = 16;
constexpr std::int32_t kHttpFamily = 4;
// What Reset, FactoryReset, UpdateFirmware and ProbeDevice return on success. RequestDownload
// differs: there 0 is the good answer.
constexpr std::int32_t kDone = -1;
constexpr const char* kLineBreak = "\r\n";
// The settings window's texts of this page (frmSetting, Message<k>).
constexpr int kNoCamera = 3;
// Message numbers count from 1 and SettingMessages from 0, hence the - 1 at each use: this one
// reads entry 3.
constexpr int kResetFailed = 4;
constexpr int kFactoryResetFailed = 5;
constexpr int kNoFile = 6;
constexpr int kNoDownloadMode = 7;
constexpr int kResetQuestion = 30;
// The TFTP dialog's texts of what the probe after the transfer found.
constexpr int kProbeUnanswered = 4;
// The two probe numbers become part of a text key through NumberedKey, so they are used without
// the - 1.
constexpr int kProbeOtherDevice = 5;

bool HidesFirmware(std::int32_t family) {
    return family == 3 || family == 5;
}

bool TakesTftp(std::int32_t family) {
    return family >= 0 && family <= 2;
}

// A MAC address reduced to its hex digits, upper case, so "00-0a-..." and
// "00:0A:..." are one address.
std::string MacDigits(const std::string& mac) {
    std::string digits;
    for (const char ch : mac) {
        // The cast matters for bytes above 127, which may be negative as char; isxdigit is
        // undefined for such values.
        if (std::isxdigit(static_cast<unsigned char>(ch)) != 0) {
            digits += static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        }
    }
    return digits;
}

}  // namespace

ToolsPage::ToolsPage(ViewerContext& context, const ViewerServices& services,
                     FirmwareSenderFactory sender)
    : c_(context),
      services_(services),
      sender_(sender ? std::move(sender) : [] { return std::make_unique<TftpFirmwareSender>(); }),
      cboToolSetting_(context.form.ControlAs<QComboBox>("cboToolSetting")),
      lblUpdate_(context.form.ControlAs<QLabel>("lblUpdate")),
      fraUpdateFW_(context.form.ControlAs<QGroupBox>("fraUpdateFW")) {
    lblUpdate_.setFrameStyle(QFrame::Box | QFrame::Plain);
    cboToolSetting_.setEditable(false);
    // Wraps a handler so that it runs under RunGuarded. Only the pointer to the name is kept, so
    // the name must outlive the connection, as the string literals here do.
    auto entry = [](const char* where, auto handler) {
        return [where, handler] { ui::RunGuarded(where, handler); };
    };
    connections_.push_back(
        QObject::connect(&cboToolSetting_, &QComboBox::currentIndexChanged, &cboToolSetting_,
                         entry("cboToolSetting_Click", [this] { cboToolSetting_Click(); })));
    const std::pair<const char*, void (ToolsPage::*)()> buttons[] = {
        {"cmdBrowse", &ToolsPage::cmdBrowse_Click},
        {"cmdReset", &ToolsPage::cmdReset_Click},
        {"cmdFactoryReset", &ToolsPage::cmdFactoryReset_Click},
        {"cmdUpdate", &ToolsPage::cmdUpdate_Click},
    };
    for (const auto& [name, handler] : buttons) {
        auto& button = context.form.ControlAs<QPushButton>(name);
        connections_.push_back(
            QObject::connect(&button, &QPushButton::clicked, &button,
                             entry(name, [this, handler = handler] { (this->*handler)(); })));
    }
}

// The receiver of these connections is the control, not this page, so Qt would keep them after the
// page is gone, while the handlers still call through this.
ToolsPage::~ToolsPage() {
    for (const QMetaObject::Connection& connection : connections_) {
        QObject::disconnect(connection);
    }
}

bool ToolsPage::LoadToolsPage() {
    for (const char* name : {"cmdApply", "cmdOpen", "cmdSaveAs"}) {
        c_.form.ControlAs<QPushButton>(name).setVisible(false);
    }
    // If an entry was chosen, clearing fires currentIndexChanged. The handler then finds no slot,
    // empties the file label and hides the firmware frame.
    cboToolSetting_.clear();
    if (c_.state.CamCount < 1) {
        QTreeWidget& tree = c_.form.treSetting();
        // With no camera the tree moves to the node of page 1, the message follows, and false
        // tells the caller that the page was not filled.
        if (QTreeWidgetItem* node = NodeByKey(tree, c_.texts.SettingPageKeys[1])) {
            tree.setCurrentItem(node);
            node->setExpanded(true);
        }
        tree.setFocus();
        c_.runtime.MsgBox(c_.texts.SettingMessages[kNoCamera - 1], ui::vbOKOnly);
        return false;
    }
    // Positions count from 1, while the ID texts and the combo entries count from 0: position 3
    // takes CameraIDTexts[2], the record of slot CameraOrder(3), and becomes entry 2.
    for (int position = 1; position <= c_.state.CamCount && position <= kMaxEntries; ++position) {
        const CameraRecord& camera = c_.state.Cameras(c_.state.CameraOrder(position));
        cboToolSetting_.addItem(
            QString::fromStdString(c_.state.CameraIDTexts[static_cast<std::size_t>(position - 1)] +
                                   "     " + camera.ServerName));
    }
    cboToolSetting_.setCurrentIndex(0);
    return true;
}

// Undoes the numbering of LoadToolsPage: entry 2 is position 3. An empty combo box has index -1,
// which gives 0.
int ToolsPage::ChosenSlot() const {
    const int entry = cboToolSetting_.currentIndex();
    if (entry < 0 || entry >= kMaxEntries) {
        return 0;
    }
    return c_.state.CameraOrder(entry + 1);
}

void ToolsPage::cboToolSetting_Click() {
    // A file picked for the previous camera is dropped, so cmdUpdate_Click does nothing until one
    // is picked again.
    lblUpdate_.clear();
    const int slot = ChosenSlot();
    // The slot is tested first, so no record is looked up for slot 0.
    fraUpdateFW_.setVisible(slot != 0 && !HidesFirmware(c_.state.Cameras(slot).Protocol));
}

void ToolsPage::cmdBrowse_Click() {
    ui::FileDialogOptions options;
    options.title = "Open Profile";
    options.filter = "*.bin|*.bin";
    options.filterIndex = 0;
    options.initialFolder = c_.state.AppFolder;
    options.fileName.clear();
    // When the dialog returns no file, the path chosen earlier stays.
    if (const auto chosen = c_.runtime.OpenFileDialog(options)) {
        lblUpdate_.setText(QString::fromStdString(chosen->string()));
    }
}

void ToolsPage::cmdReset_Click() {
    ResetWith(false);
}

void ToolsPage::cmdFactoryReset_Click() {
    ResetWith(true);
}

void ToolsPage::ResetWith(bool factory) {
    const int slot = ChosenSlot();
    if (slot == 0) {
        return;
    }
    if (c_.runtime.MsgBox(c_.texts.SettingMessages[kResetQuestion - 1],
                          ui::vbYesNo | ui::vbExclamation) != ui::vbYes) {
        return;
    }
    ui::HourglassWhile hourglass(c_.runtime);
    ImageControlClient& cam = c_.cameraSlots.Cam(slot);
    const std::int32_t r = factory ? cam.FactoryReset() : cam.Reset();
    if (r == kDone) {
        // 50 rounds of 60 ms wait at least 3 seconds after a successful reset, handling window
        // events between the pauses.
        for (int k = 0; k < 50; ++k) {
            c_.runtime.DoEvents();
            c_.runtime.Sleep(ui::Milliseconds(60));
        }
        return;
    }
    hourglass.Restore();
    std::string text = c_.texts.SettingMessages[(factory ? kFactoryResetFailed : kResetFailed) - 1];
    // The return code goes on a second line of the message, except for a plain reset of family 5.
    if (factory || c_.state.Cameras(slot).Protocol != 5) {
        text += kLineBreak + std::to_string(r);
    }
    c_.runtime.MsgBox(text, ui::vbOKOnly);
}

void ToolsPage::cmdUpdate_Click() {
    const int slot = ChosenSlot();
    if (slot == 0 || lblUpdate_.text().isEmpty()) {
        return;
    }
    CameraRecord& camera = c_.state.Cameras(slot);
    // Read before the upgrade, because UpdateOverHttp sets Enable to false.
    const bool wasStarted = camera.Enable;
    const std::string chosen = lblUpdate_.text().toStdString();
    const std::string file(base::TrimBlanks(chosen));
    // The overload with an error code does not throw, which matters because this check stands
    // outside the try block. A missing path or a folder gives false and leads to the message.
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error)) {
        c_.runtime.MsgBox(c_.texts.SettingMessages[kNoFile - 1], ui::vbExclamation);
        return;
    }
    const std::int32_t family = camera.Protocol;
    // A family without a transfer path, such as 3 or 5, ends here without a message and before the
    // camera is stopped.
    if (family != kHttpFamily && !TakesTftp(family)) {
        c_.runtime.DoEvents();
        return;
    }
    try {
        if (family == kHttpFamily) {
            UpdateOverHttp(slot, file);
        } else {
            UpdateOverTftp(slot, file);
        }
    } catch (const std::exception& fault) {
        // The exception stops here, so that the restart below is still reached. The pointer is set
        // back first, since the fault may have come in the middle of a transfer.
        ui::LogUiProblem("cmdUpdate_Click", fault.what());
        c_.runtime.SetPointer(ui::PointerShape::Default);
        c_.runtime.DoEvents();
        c_.runtime.MsgBox(
            GetLanguageText(c_.state, "frmProgress", "Message2") + kLineBreak + fault.what(),
            ui::vbExclamation);
    }
    // On every way out: a camera that ran before the upgrade runs again,
    // with the record it has now.
    if (wasStarted) {
        ui::RunGuarded("cmdUpdate_Click: CamStart", [&] { Cameras().CamStart(slot, true); });
    }
    c_.runtime.DoEvents();
}

void ToolsPage::UpdateOverHttp(int slot, const std::string& file) {
    c_.state.Cameras(slot).Enable = false;
    Cameras().CamStop(slot);
    c_.runtime.Sleep(ui::Milliseconds(200));
    ImageControlClient& cam = c_.cameraSlots.Cam(slot);
    cam.TimeOut(30);
    cam.CGIAPNAME("/goform/update");
    // Made before the upload begins, because its Message(2) also supplies the text when the upload
    // cannot start.
    std::unique_ptr<frmProgress> progress = MakeProgress();
    progress->m_iCam = static_cast<std::int16_t>(slot);
    if (cam.UpdateFirmware(file) != kDone) {
        // The upload did not start: there is nothing to follow.
        c_.runtime.MsgBox(progress->Message(2), ui::vbExclamation);
        return;
    }
    progress->m_lMode = 1;
    progress->ChangeCaption();
    c_.runtime.ShowModal(*progress);
}

void ToolsPage::UpdateOverTftp(int slot, const std::string& file) {
    ui::HourglassWhile hourglass(c_.runtime);
    Cameras().CamStop(slot);
    c_.runtime.Sleep(ui::Milliseconds(200));
    ImageControlClient& cam = c_.cameraSlots.Cam(slot);
    // The camera must agree to take a download before anything is copied or sent. On a refusal the
    // method returns with the camera stopped, and cmdUpdate_Click starts it again if it was
    // enabled.
    if (cam.RequestDownload() != 0) {
        hourglass.Restore();
        c_.runtime.MsgBox(c_.texts.SettingMessages[kNoDownloadMode - 1], ui::vbExclamation);
        return;
    }
    {
        // Declared before the dialog that is given its path, so it is destroyed after the dialog.
        // The block ends the life of both before the probe begins.
        const FirmwareCopy copy(c_.state.DataFolder, file);
        frmTFTPProgress dialog(
            c_.state, c_.runtime, sender_(), [this] { return MakeProgress(); }, &c_.form);
        dialog.TFTPServer = cam.RemoteHost();
        dialog.FirmwareFile = copy.path().string();
        c_.runtime.ShowModal(dialog);
    }
    // Runs however the dialog ended, since its result is not looked at; the probe alone decides
    // whether the record changes.
    RefreshFromProbe(slot);
    c_.runtime.Sleep(ui::Milliseconds(200));
    hourglass.Restore();
    c_.runtime.DoEvents();
}

// The record is changed only when the device answers and has the same MAC address. Otherwise a
// message is shown and the old values stay.
void ToolsPage::RefreshFromProbe(int slot) {
    ImageControlClient& cam = c_.cameraSlots.Cam(slot);
    CameraRecord& camera = c_.state.Cameras(slot);
    int warning = 0;
    if (cam.ProbeDevice(0, false) != kDone) {
        warning = kProbeUnanswered;
    } else {
        cam.FoundIndex(-1);
        const std::string mac = cam.FoundMACAddress();
        // An address without digits counts as another device, or two blank ones would match.
        // "00-0a-f1" and "00:0A:F1" both become 000AF1 and are equal.
        if (MacDigits(mac).empty() || MacDigits(mac) != MacDigits(camera.MacAddress)) {
            warning = kProbeOtherDevice;
        }
    }
    if (warning != 0) {
        c_.runtime.SetPointer(ui::PointerShape::Default);
        c_.runtime.MsgBox(
            GetLanguageText(c_.state, "frmTFTPProgress", NumberedKey("Message", warning)),
            ui::vbExclamation);
        return;
    }
    camera.FWVersion = cam.FoundFWVersion();
    // The family may differ after the upgrade, and it decides which way the next upgrade takes.
    camera.Protocol = cam.FoundProtocol();
    camera.Port = cam.RemotePort();
    camera.IsLocalCamera = cam.LocalCamera();
    camera.MacAddress = cam.FoundMACAddress();
    camera.ServerModel = cam.FoundServerModel();
    camera.ServerName = cam.FoundDeviceName();
    camera.HWVersion = cam.FoundHWVersion();
    camera.ROMVersion = cam.FoundROMVersion();
    // Called once the record is complete, as it is handed only the slot number and not the new
    // values.
    Cameras().PutSettingToCamera(slot);
}

std::unique_ptr<frmProgress> ToolsPage::MakeProgress() {
    return std::make_unique<frmProgress>(c_.state, c_.runtime, c_.cameraSlots, &c_.form);
}

}  // namespace pv::viewer
