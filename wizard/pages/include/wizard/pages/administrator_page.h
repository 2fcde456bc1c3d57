// The wizard's first two pages as the operator leaves them: Next on the
// camera list (choose the camera, read it, repair its address when it does
// not answer, prepare the administrator page) and Next on the administrator
// page (check the six boxes, prove the account against the camera, take the
// new ID and password, fill the network page), and the two check boxes that
// open the new-value boxes.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/ui/list_panel.h"
#include "platform/ui/runtime.h"
#include "wizard/access/administrator_login.h"
#include "wizard/core/camera_settings.h"
#include "wizard/core/image_control_client.h"
#include "wizard/core/message_table.h"
#include "wizard/core/wizard_state.h"
#include "wizard/core/zel_viewer_client.h"

class QCheckBox;
class QLineEdit;

namespace pv::wizard {

// The controls of pages 1 to 3 that these steps read and fill.
struct AdministratorPageControls {
    ui::ListPanel& ListViewSearch;
    QLineEdit& txtAdminID;
    QLineEdit& txtAdminPWD;
    QCheckBox& ChkUserName;
    QLineEdit& txtNewAdminID;
    QLineEdit& txtComfirmNewAdminID;
    QCheckBox& ChkPassword;
    QLineEdit& txtNewPWD;
    QLineEdit& txtComfirmNewPWD;
    QLineEdit& txtIPAddress;
    QLineEdit& txtSubnetMask;
    QLineEdit& txtDefaultGateway;
    QLineEdit& txtPriDNS;
    QLineEdit& txtSecDNS;
};

class frmMain;
// The same controls of the wizard window.
AdministratorPageControls AdministratorPageControlsOf(frmMain& form);

// What the steps use besides the controls: the Runtime, the controls'
// clients, the shared data, the window's saved account, and the steps of
// other parts of the wizard.
struct AdministratorPageContext {
    ui::Runtime& runtime;
    ImageControlClient& cam;
    ImageControlClient& camWeb;
    ZelViewerClient& zelViewer;
    CameraSettings& settings;
    WizardState& state;
    const MessageTable& messages;
    std::string& savedAdminID;        // m_sSavedAdminID
    std::string& savedAdminPassword;  // m_sSavedAdminPassword
    // ReadCameraConfig(mode): -1 the first read of the chosen camera, 0 the
    // read at its repaired address; true when the working copy holds it.
    std::function<bool(std::int16_t mode)> readCameraConfig;
    // The modal reboot wait after an address repair; sets RebootAnswered.
    std::function<void()> showRebootWait;
    // Shows page n (and stores it as the page shown).
    std::function<void(int page)> showPage;
};

class AdministratorPage {
public:
    // Connects the two check boxes' handlers (they run for the operator's
    // click and for a value set from code).
    AdministratorPage(AdministratorPageControls controls, AdministratorPageContext context);

    // Next on page 1 and on page 2; true when the page changed.
    bool NextFromCameraList();
    bool NextFromAdministratorPage();

    // The Click handling of ChkUserName and ChkPassword.
    void UserNameClicked();
    void PasswordClicked();

private:
    void ShowMessage(int first, int second = 0, int style = ui::vbOKOnly);
    void FocusAndSelect(QLineEdit& box);
    void SelectFocusedText();
    QLineEdit& Box(AdminBox box);
    // Forgets the account of the working copy when the chosen camera is
    // another one than the camera it was read from.
    void ForgetAccountOfAnotherCamera();
    void PrepareAdministratorPage();
    // A new password the camera can keep; else the refusal is shown, the
    // focus put on txtNewPWD and false returned.
    bool NewPasswordFits(const std::string& password);
    void FillNetworkPage();

    AdministratorPageControls c_;
    AdministratorPageContext ctx_;
    // The found MAC address of the camera whose account the working copy
    // holds; empty before the first choice.
    std::string accountCamera_;
};

}  // namespace pv::wizard
