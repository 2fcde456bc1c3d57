// The administrator page's checks and the login per camera family, without
// the page's widgets: the six boxes' texts checked in order, then the typed
// account proved against the camera by the family's own login.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "wizard/core/camera_settings.h"
#include "wizard/core/image_control_client.h"
#include "wizard/core/zel_viewer_client.h"

namespace pv::wizard {

// The administrator page's text boxes.
enum class AdminBox {
    AdminID,
    AdminPWD,
    NewAdminID,
    ConfirmNewAdminID,
    NewPWD,
    ConfirmNewPWD,
};

struct AdminBoxTexts {
    std::string adminID;
    std::string adminPWD;
    std::string newAdminID;
    std::string confirmNewAdminID;
    std::string newPWD;
    std::string confirmNewPWD;
};

// The first box that fails: the two messages the box shows (Msg(first) CR
// LF Msg(second)), the box that gets the focus, and the confirmation box
// that is emptied, if any.
struct AdminBoxFault {
    int firstMessage = 0;
    int secondMessage = 0;
    AdminBox focus = AdminBox::AdminID;
    std::optional<AdminBox> emptied;

    bool operator==(const AdminBoxFault&) const = default;
};

// Every box holds only the letters A to Z, a to z and the digits 0 to 9, or
// nothing; each new value equals its confirmation exactly.
std::optional<AdminBoxFault> CheckAdminBoxes(const AdminBoxTexts& boxes);

// A whole decimal number as a camera's parameter gives it; nullopt for
// anything else ("ERROR" for a parameter the reply lacks, an empty text,
// letters, a fraction, a value beyond 32 bits).
std::optional<std::int32_t> WholeNumberOf(const std::string& text);

enum class AdminLoginOutcome {
    Accepted,
    Refused,  // the camera refused, did not answer, or gave no usable reply
    EmptyID,  // families 4 and 5 need an ID
};

struct AdminLoginAccess {
    ImageControlClient& cam;     // the chosen camera, addressed by the reader
    ImageControlClient& camWeb;  // the web-form login of families 4 and 5
    ZelViewerClient& zelViewer;  // encodes the family-3 account
    CameraSettings& settings;
};

// Proves the typed account against the camera of settings.Protocol. An
// accepted account is taken into settings.AdminID and AdminPassword (family
// 3 takes it before its login, whatever the camera says).
AdminLoginOutcome LoginAdministrator(AdminLoginAccess& access, const std::string& id,
                                     const std::string& password);

}  // namespace pv::wizard
