#include "viewer/cameras/camera_dialogs.h"

#include "viewer/core/forms/camera_slots.h"
#include "viewer/core/forms/frm_main.h"

namespace pv::viewer {

namespace {

// The address dialog's ping: an address silent this long counts as free.
constexpr std::chrono::milliseconds kPingBound{3000};

}  // namespace

CameraDialogs::CameraDialogs(ViewerContext& context)
    : c_(context), pinger_(std::make_unique<net::SystemPinger>(kPingBound)) {}

CameraDialogs::~CameraDialogs() = default;

frmLogin& CameraDialogs::Login(std::int16_t mode) {
    if (!login_) {
        login_ = std::make_unique<frmLogin>(mode, c_.state, c_.runtime, c_.cameraSlots.camTemp(),
                                            &c_.form);
    }
    return *login_;
}

bool CameraDialogs::ShowLogin(std::int16_t mode) {
    frmLogin& dialog = Login(mode);
    dialog.m_iMode = mode;
    dialog.m_bCancel = true;
    c_.runtime.ShowModal(dialog);
    return !dialog.m_bCancel;
}

void CameraDialogs::UnloadLogin() {
    login_.reset();
}

frmChangeIPAddress& CameraDialogs::Address() {
    if (!address_) {
        address_ = std::make_unique<frmChangeIPAddress>(c_.state, c_.runtime, *pinger_, &c_.form);
    }
    return *address_;
}

bool CameraDialogs::ShowAddress() {
    frmChangeIPAddress& dialog = Address();
    dialog.m_bCancel = true;
    c_.runtime.ShowModal(dialog);
    return !dialog.m_bCancel;
}

void CameraDialogs::UnloadAddress() {
    address_.reset();
}

void CameraDialogs::UsePinger(std::unique_ptr<net::Pinger> pinger) {
    address_.reset();
    pinger_ = std::move(pinger);
}

}  // namespace pv::viewer
