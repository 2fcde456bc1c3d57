// The Tools page of the settings window, for one configured camera at a
// time: restart the camera, restore its factory settings, and give it new
// firmware from a chosen file. Every button acts at once; the page has no
// apply step and no change test.
//
// The firmware upgrade takes one road by the camera's family: family 4 gets
// the file by the HTTP upload of its image control, followed by frmProgress;
// families 0 to 2 are put into download mode and get a private copy of the
// file by TFTP (frmTFTPProgress), after which the camera is probed and, when
// the device that answers is the record's own (same MAC address), its record
// takes the identity the camera reports. Whatever way the upgrade ends, a
// camera that was running before it is started again, and a failure is
// shown.
#pragma once

#include <QMetaObject>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "pv/viewer/services/viewer_services.h"
#include "viewer/core/forms/viewer_context.h"
#include "viewer/settings/firmware_sender.h"

class QComboBox;
class QLabel;
class QWidget;

namespace pv::viewer {

class frmProgress;

class ToolsPage {
public:
    // `sender` makes the TFTP client of each transfer (the image control's
    // TFTP write to port 69 when empty). The services are read when a
    // button acts, so the page may be made before the set is filled.
    ToolsPage(ViewerContext& context, const ViewerServices& services,
              FirmwareSenderFactory sender = {});
    ~ToolsPage();
    ToolsPage(const ToolsPage&) = delete;
    ToolsPage& operator=(const ToolsPage&) = delete;

    // Fills the page; false (after the message) when no camera is configured.
    bool LoadToolsPage();

    // The event handlers of the page's controls (connected by the page).
    void cboToolSetting_Click();
    void cmdBrowse_Click();
    void cmdReset_Click();
    void cmdFactoryReset_Click();
    void cmdUpdate_Click();

private:
    // The slot of the chosen entry; 0 with none chosen.
    int ChosenSlot() const;
    void ResetWith(bool factory);
    // The two roads; each returns normally or throws a run-time failure.
    void UpdateOverHttp(int slot, const std::string& file);
    void UpdateOverTftp(int slot, const std::string& file);
    // After the TFTP transfer: the record takes the probed identity when the
    // device at the camera's address is the record's own; otherwise the
    // record stays and the operator is told.
    void RefreshFromProbe(int slot);
    std::unique_ptr<frmProgress> MakeProgress();

    ViewerContext& c_;
    CameraServices& Cameras() const { return *services_.cameras; }

    const ViewerServices& services_;
    FirmwareSenderFactory sender_;
    QComboBox& cboToolSetting_;
    QLabel& lblUpdate_;
    QWidget& fraUpdateFW_;
    // The page's handlers on the window's controls, undone when the page goes.
    std::vector<QMetaObject::Connection> connections_;
};

}  // namespace pv::viewer
