// The address repair of a camera that the first read could not reach. The
// question dialog offers to search a free address of the PC's network (Yes)
// or to type one (No); before either way goes on, the camera says whether it
// wants its administrator's credentials for the change (families 0 and 1 by
// the broadcast check, family 3 by the multicast check; families 4 and 5 are
// held against the working copy). The chain ends in the set-address dialog.
//
// ShowIpRepairChoice runs the whole chain modally and leaves its outcome in
// WizardState::IpRepairChoice (0 cancelled, 1 or 2 an address was sent) and
// CameraSettings::IPAddress. ShowRebootWait then waits for the camera at that
// address and leaves RebootAnswered. One IpRepair lives as long as the main
// window: the credential dialog keeps what was typed between repairs.
#pragma once

#include <memory>
#include <string>

#include "wizard/access/repair_context.h"

namespace pv::wizard {

class frmCheckPassword;
class frmSearchDisp;
class frmChangeIPAddress;

// What a step of the chain leads to.
enum class RepairStep : int {
    Stay = 0,  // the dialog stays open
    CheckPassword = 10,
    SearchDisp = 11,
    ChangeIpAddress = 12,
};

// The camera's broadcast answers (families 0 and 1).
inline constexpr std::int32_t kCredentialsWanted = 2;
inline constexpr std::int32_t kCredentialsAccepted = 3;
// Port of the family-0 session that the broadcast commands go with.
inline constexpr std::int32_t kBroadcastSessionPort = 8481;

class IpRepair {
public:
    explicit IpRepair(RepairContext& context);
    ~IpRepair();
    IpRepair(const IpRepair&) = delete;
    IpRepair& operator=(const IpRepair&) = delete;

    void ShowIpRepairChoice();
    void ShowRebootWait();

    // The common work of Yes (choice 1) and No (choice 2).
    RepairStep BeginIpRepair(std::int16_t choice);
    // OK of the credential dialog: true when the camera (or the working
    // copy) accepted what was typed; a refusal has shown its message.
    bool CheckPasswordOK();

    frmCheckPassword& CheckPasswordDialog() { return *checkPassword_; }

private:
    void RunStep(RepairStep step);
    void ShowCheckPassword();
    void MakeCheckPasswordDialog();
    void ShowSearchDisp();
    void ShowChangeIpAddress(bool typedLayout, const std::string& address, const std::string& mask,
                             const std::string& gateway);
    void RefuseCredentials(int first, int second, QWidget& focus, bool select);

    RepairContext& context_;
    std::unique_ptr<frmCheckPassword> checkPassword_;
};

}  // namespace pv::wizard
