// The two dialogs of the camera page's commands, made on first use and kept
// (hidden, with what was typed) until a command unloads them: the camera
// login dialog and the IP address dialog. The login dialog takes its mode's
// texts when it is made.
#pragma once

#include <cstdint>
#include <memory>

#include "pv/net/pinger.h"
#include "viewer/cameras/frm_change_ip_address.h"
#include "viewer/cameras/frm_login.h"
#include "viewer/core/forms/viewer_context.h"

namespace pv::viewer {

class CameraDialogs {
public:
    explicit CameraDialogs(ViewerContext& context);
    ~CameraDialogs();

    // The login dialog, made in `mode` when it is not loaded; a loaded one
    // keeps the mode it was made with.
    frmLogin& Login(std::int16_t mode);
    // Shows it modal; true when the operator ended it with an accepted OK.
    bool ShowLogin(std::int16_t mode);
    void UnloadLogin();

    frmChangeIPAddress& Address();
    bool ShowAddress();
    void UnloadAddress();

    // The pinger of the address dialog (a system ping bounded to 3 s that
    // counts no answer as a free address); tests give their own.
    void UsePinger(std::unique_ptr<net::Pinger> pinger);

private:
    ViewerContext& c_;
    std::unique_ptr<net::Pinger> pinger_;
    std::unique_ptr<frmLogin> login_;
    std::unique_ptr<frmChangeIPAddress> address_;
};

}  // namespace pv::viewer
