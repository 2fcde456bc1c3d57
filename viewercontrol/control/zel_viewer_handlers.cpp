// The handlers of _DZelViewer's members (the recorder's stand in
// zel_viewer_recorder_handlers.cpp, motion detection's in
// zel_viewer_motion.cpp, the sound's in zel_viewer_audio.cpp).
#include "platform/player/player.h"
#include "viewercontrol/control/camera_address.h"
#include "viewercontrol/control/number_text.h"
#include "viewercontrol/control/zel_viewer.h"
#include "viewercontrol/control/zelviewer_members.h"
#include "viewercontrol/protocol/command_words.h"
#include "viewercontrol/protocol/credential_encoding.h"
#include "viewercontrol/snapshot/snapshot_window.h"

namespace pv::viewercontrol {

using dispatch::Call;
using dispatch::E_INVALIDARG;
using dispatch::HRESULT;
using dispatch::kMethod;
using dispatch::S_OK;
using dispatch::Variant;
using dispatch::VARIANT_FALSE;
using dispatch::VARIANT_TRUE;

namespace {

// The longest motion picture path the control keeps.
constexpr std::size_t kMaxMotionFileName = 259;
// Valid indexes are 0 to 15, for both MotionBlockCount and SetMotionBlock.
constexpr int32_t kMotionRectangles = 16;
constexpr int64_t kLoginFirmware = 157;      // above: the control channel carries a login
constexpr int64_t kKeepAliveFirmware = 164;  // above: the stream channel wants keep-alives
constexpr const char* kFolderTitle = "Please Choose a Directory";
constexpr const char* kNotADirectory = "Not a directory, please choose again.";
// Posted to the host window after Capture.
constexpr uint32_t kCaptureDoneMessage = window::WM_USER + 2;

// Automation's true is -1, not 1, so a C++ bool must be mapped to the two constants.
Variant Bool(bool value) {
    return Variant::Bool(value ? VARIANT_TRUE : VARIANT_FALSE);
}

}  // namespace

// Binds each property's DISPID to a getter and a setter. The helpers take a pointer to member, so
// one pair of handlers serves several fields; the handlers capture it by value because they
// outlive this function.
void ZelViewer::RegisterProperties() {
    // The account: written for encode, never read back.
    const auto account = [this](dispatch::DispId id, std::string ZelViewer::*field) {
        onGet(id, [] { return Variant::BStr(""); });
        onPut(id, [this, field](const Variant& v) {
            this->*field = v.text().str();
            return S_OK;
        });
    };
    account(dispid::SetID, &ZelViewer::user_);
    account(dispid::SetNewPwd, &ZelViewer::newPassword_);
    account(dispid::SetPwd, &ZelViewer::password_);

    const auto plainLong = [this](dispatch::DispId id, int32_t ZelViewer::*field) {
        onGet(id, [this, field] { return Variant::I4(this->*field); });
        onPut(id, [this, field](const Variant& v) {
            this->*field = v.i4();
            return S_OK;
        });
    };
    plainLong(dispid::CtrlIndex, &ZelViewer::ctrlIndex_);
    plainLong(dispid::MainhWnd, &ZelViewer::mainhWnd_);
    plainLong(dispid::MotionSensitivity, &ZelViewer::motionSensitivity_);

    const auto plainBool = [this](dispatch::DispId id, bool ZelViewer::*field) {
        onGet(id, [this, field] { return Bool(this->*field); });
        // Any value other than VARIANT_FALSE is stored as true, so a host that writes 1 reads back
        // VARIANT_TRUE.
        onPut(id, [this, field](const Variant& v) {
            this->*field = v.boolean() != VARIANT_FALSE;
            return S_OK;
        });
    };
    plainBool(dispid::LockEmailFile, &ZelViewer::lockEmailFile_);

    // This word lives in the shared state because the recorder is given it as well, so a host may
    // read a value that it did not write.
    onGet(dispid::xStatus, [this] { return Variant::I4(shared_->xStatus.load()); });
    onPut(dispid::xStatus, [this](const Variant& v) {
        shared_->xStatus = v.i4();
        return S_OK;
    });
    onGet(dispid::MotionFileName, [this] { return Variant::BStr(motionFileName_); });
    onPut(dispid::MotionFileName, [this](const Variant& v) {
        // A longer path is refused rather than cut into another path.
        if (v.text().str().size() > kMaxMotionFileName) {
            return E_INVALIDARG;
        }
        motionFileName_ = v.text().str();
        return S_OK;
    });
    onGet(dispid::MotionBlockCount, [this] { return Variant::I4(motionBlockCount_); });
    onPut(dispid::MotionBlockCount, [this](const Variant& v) {
        // 0 to 15 are stored. Anything else, such as 16, leaves the old value and still reports
        // success.
        if (v.i4() >= 0 && v.i4() < kMotionRectangles) {
            motionBlockCount_ = v.i4();
        }
        return S_OK;
    });
    // The host window of the player window; reading gives the control's own.
    onGet(dispid::PreviewhWnd, [this] { return Variant::I4(window_->handle()); });
    // The handle is kept even when closed, and OpenViewer gives it to the new renderer; an open
    // renderer gets it at once.
    onPut(dispid::PreviewhWnd, [this](const Variant& v) {
        hostWindow_ = v.i4();
        if (IsOpen()) {
            renderer_->SetHostWindow(hostWindow_);
        }
        return S_OK;
    });
    onGet(dispid::Mehwnd,
          [this] { return Variant::I4(IsOpen() ? renderer_->OwnPlayerWindow() : 0); });
    // Writing is accepted without effect, so a host that assigns this property gets no error.
    onPut(dispid::Mehwnd, [](const Variant&) { return S_OK; });
}

// Binds the members that set up, open and query the connection. The setters only store values,
// which MakeSessionConfig collects when the viewer opens.
void ZelViewer::RegisterChannelMembers() {
    on(dispid::ViewerOpen, kMethod, [this](Call&) {
        ViewerOpen();
        return S_OK;
    });
    on(dispid::ViewerClose, kMethod, [this](Call&) {
        ViewerClose();
        return S_OK;
    });
    on(dispid::SetRemoteIP, kMethod, [this](Call& call) {
        // Resolved when the host sets it, not at opening, so later opens reuse the stored result.
        cameraAddress_ = ResolveCameraAddress(call.text(0).str());
        return S_OK;
    });
    on(dispid::GetConnectStatus, kMethod, [this](Call& call) {
        call.result() = Variant::I2(shared_->connected.load() ? 1 : 0);
        return S_OK;
    });
    on(dispid::encode, kMethod, [this](Call& call) {
        // Joins the three account properties as they stand now and keeps the result for the
        // session. A host must therefore set them before encode, and call encode before
        // ViewerOpen.
        encodedCredential_ = ScrambleCredentials(JoinCredentials(user_, password_, newPassword_));
        call.result() = Variant::BStr(encodedCredential_);
        return S_OK;
    });
    on(dispid::Status, kMethod, [this](Call& call) {
        // The word is read once, so that the out argument and the result agree even if another
        // thread changes the status in between.
        const auto word = static_cast<int32_t>(shared_->status.load());
        call.out(0) = Variant::I4(word);
        call.result() = Variant::I4(word);
        return S_OK;
    });
    on(dispid::SetClientCookie, kMethod, [this](Call& call) {
        // A longer cookie is refused rather than cut into another one.
        if (call.text(0).str().size() > kMaxClientCookie) {
            return E_INVALIDARG;
        }
        clientCookie_ = call.text(0).str();
        call.result() = Variant::I2(0);
        return S_OK;
    });
    on(dispid::SetBasePortNumber, kMethod, [this](Call& call) {
        // Text without a leading number gives port 0, and a larger number keeps its low 16 bits:
        // "8080" gives 8080, "70000" gives 4464. The result is true in either case.
        controlPort_ = static_cast<uint16_t>(LeadingDecimal(call.text(0).str()).value_or(0));
        call.result() = Bool(true);
        return S_OK;
    });
    on(dispid::SetStreamPortNumber, kMethod, [this](Call& call) {
        // Reduced to 16 bits in the same way as the base port above.
        streamPort_ =
            static_cast<uint16_t>(LeadingDecimal(call.text(0).str()).value_or(0) & 0xFFFF);
        call.result() = Bool(true);
        return S_OK;
    });
    on(dispid::SetFirmwareVer, kMethod, [this](Call& call) {
        // A text without two numbers changes nothing.
        if (const std::optional<int64_t> value = FirmwareValue(call.text(0).str())) {
            // Both limits are exclusive: "1.57" gives 157 and no login, "1.58" gives 158 and a
            // login, and "1.65" gives 165 and turns on keep-alives as well.
            login_ = *value > kLoginFirmware;
            if (*value > kKeepAliveFirmware) {
                keepAlive_ = true;
            }
        }
        return S_OK;
    });
    on(dispid::GetResolution, kMethod, [this](Call& call) {
        call.result() = Variant::I2(shared_->videoMode.load());
        return S_OK;
    });
}

// Binds the members for display, capture and folders. Those that need the player or renderer do
// nothing while the viewer is closed and still return S_OK.
void ZelViewer::RegisterDisplayMembers() {
    for (const dispatch::DispId id :
         {dispid::SetMDPage, dispid::ZoomIn, dispid::SetFileName, dispid::SetIEMax}) {
        // These four are accepted without effect, so hosts that call them get success instead of
        // an error.
        on(id, kMethod, [](Call&) { return S_OK; });
    }
    // The size of the last capture's picture; writing has no effect.
    onGet(dispid::ImageWidth,
          [this] { return Variant::I4(IsOpen() ? renderer_->LastCapture().width : 0); });
    onPut(dispid::ImageWidth, [](const Variant&) { return S_OK; });
    onGet(dispid::ImageHeight,
          [this] { return Variant::I4(IsOpen() ? renderer_->LastCapture().height : 0); });
    onPut(dispid::ImageHeight, [](const Variant&) { return S_OK; });
    on(dispid::SetVideoFormat, kMethod, [this](Call& call) {
        videoFormat_ = call.i2(0);
        // Needs no open test, because the recorder exists from the constructor on, independent of
        // the viewer being open.
        recorder_->SetVideoFormat(videoFormat_);
        return S_OK;
    });
    on(dispid::SetDisplayOn, kMethod, [this](Call& call) {
        displayOn_ = call.i2(0);
        // The parser state belongs to shared_, not to the session, so the flag can be raised while
        // closed too. It is raised before the renderer is switched on below.
        if (displayOn_ == 1) {
            // The pictures resume at the next key frame.
            shared_->parser.dropUntilKeyFrame = true;
        }
        // When closed, the stored value is enough, since OpenViewer passes it to the new renderer.
        if (IsOpen()) {
            renderer_->SetDisplayOn(displayOn_);
        }
        return S_OK;
    });
    on(dispid::SetModelID, kMethod, [this](Call& call) {
        if (const std::optional<int32_t> value = LeadingDecimal(call.text(0).str())) {
            // Integer division drops the last two digits: "5120" gives 51. Text without a leading
            // number keeps the previous code.
            modelCode_ = *value / 100;
        }
        return S_OK;
    });
    on(dispid::GetAVIPath, kMethod, [this](Call& call) {
        call.result() = Variant::BStr(aviFolder_);
        return S_OK;
    });
    on(dispid::SetAVIPath, kMethod, [this](Call&) {
        // There are three outcomes: no value changes nothing, an empty folder brings the message,
        // and any other folder is stored.
        if (const std::optional<std::string> folder =
                services_.chooseFolder(window_->handle(), kFolderTitle)) {
            if (folder->empty()) {
                services_.showMessage(window_->handle(), kNotADirectory);
            } else {
                aviFolder_ = *folder;
            }
        }
        // Fired after all three outcomes, so the event does not prove that the folder changed; the
        // host gets the current one from GetAVIPath.
        FireEvent(event::AVIPath, {Variant::I2(1)});
        return S_OK;
    });
    on(dispid::SetImageSize, kMethod, [this](Call& call) {
        // The size goes straight to the player and is not stored, so a call made while closed has
        // no later effect.
        if (player::Player* player = OpenPlayer()) {
            player->SetImageSize(call.i2(0), call.i2(1));
        }
        return S_OK;
    });
    on(dispid::SetImageSizeEx, kMethod, [this](Call& call) {
        // Window and size are stored even when closed, because the HostWindow timer applies them
        // again when the player window's host differs.
        hostWindow_ = call.i4(0);
        hostWidth_ = call.i2(1);
        hostHeight_ = call.i2(2);
        if (IsOpen()) {
            renderer_->ApplyHostWindow(hostWindow_, hostWidth_, hostHeight_);
        }
        call.result() = Variant::I4(0);
        return S_OK;
    });
    on(dispid::SetMotionBlock, kMethod, [this](Call& call) {
        const int32_t index = call.i4(0);
        // An index outside 0 to 15 is ignored without an error, which keeps the write inside the
        // array.
        if (index >= 0 && index < kMotionRectangles) {
            motionRects_[static_cast<std::size_t>(index)] = {call.i4(1), call.i4(2), call.i4(3),
                                                             call.i4(4)};
        }
        return S_OK;
    });
    on(dispid::GetImageRawData, kMethod, [this](Call& call) {
        // The caller's buffer address cannot travel in a 32-bit value here:
        // the result is the number of bytes the copy gives (-1 when not
        // open), and in-process callers copy with GetImageRawData itself.
        call.result() = Variant::I4(GetImageRawData({}, call.i4(0)));
        return S_OK;
    });
    on(dispid::SnapVideo, kMethod, [this](Call&) {
        // The snapshot window holds on to this player, so CloseViewer closes it before the
        // renderer is released.
        if (player::Player* player = OpenPlayer()) {
            SnapshotWindow::Process().Open(shared_->videoMode.load(), *player, modelCode_,
                                           services_.chooseSnapshotFile);
        }
        return S_OK;
    });
    on(dispid::Capture, kMethod, [this](Call& call) {
        if (player::Player* player = OpenPlayer()) {
            player->Capture(call.text(0).str());
            // Posted only when there was a player to capture from. The result below is 0 either
            // way, so this message is the host's only sign that a capture was requested; wParam
            // names the control.
            window::PostMessage(mainhWnd_, kCaptureDoneMessage, ctrlIndex_, 0);
        }
        call.result() = Variant::I4(0);
        return S_OK;
    });
    on(dispid::CaptureEx, kMethod, [this](Call& call) {
        // Its arguments are not used: the capture goes into the renderer's
        // own buffer and brings ImageWidth and ImageHeight up to date.
        if (IsOpen()) {
            renderer_->Capture(0);
        }
        call.result() = Variant::I4(0);
        return S_OK;
    });
    RegisterPlayerMembers();
}

// Binds the members that pass straight to the player. Each asks OpenPlayer at call time instead of
// keeping a pointer, because the player changes with every open. Handlers that touch the motion
// windows set mdWindowsUsed_, which makes CloseViewer call MDClose.
void ZelViewer::RegisterPlayerMembers() {
    on(dispid::SetPTLocation, kMethod, [this](Call& call) {
        if (player::Player* player = OpenPlayer()) {
            player->PTSetLocation(call.i2(0), call.i2(1));
        }
        return S_OK;
    });
    // Builds the same one-argument handler for three player methods; the method pointer is
    // captured by value because the handlers outlive this lambda.
    const auto panTilt = [this](dispatch::DispId id, void (player::Player::*set)(int)) {
        on(id, kMethod, [this, set](Call& call) {
            if (player::Player* player = OpenPlayer()) {
                (player->*set)(call.i2(0));
            }
            return S_OK;
        });
    };
    panTilt(dispid::PanTilt, &player::Player::PTSet);
    panTilt(dispid::UpsideDown, &player::Player::PTSetUpsideDown);
    panTilt(dispid::Mirrored, &player::Player::PTSetMirrored);

    on(dispid::GetMDDRect, kMethod, [this](Call& call) {
        if (player::Player* player = OpenPlayer()) {
            mdText_ = player->MDGetMDDRect(call.i2(0), call.i2(1), call.i2(2), call.i2(3));
            mdWindowsUsed_ = true;
            call.result() = Variant::BStr(mdText_);
        } else {
            // A closed viewer answers with an empty text, so the host gets a string in either
            // case.
            call.result() = Variant::BStr("");
        }
        return S_OK;
    });
    on(dispid::OpenMDD, kMethod, [this](Call& call) {
        if (player::Player* player = OpenPlayer()) {
            player->MDWindowCreate(call.i2(0), call.text(1).str());
            mdWindowsUsed_ = true;
        }
        return S_OK;
    });
    on(dispid::OpenMSD, kMethod, [this](Call&) {
        if (player::Player* player = OpenPlayer()) {
            // Motion values are switched on only when the player reports a nonzero result;
            // CloseViewer switches them off again.
            if (player->MDOpenMSD() != 0) {
                shared_->motionValuesOn = true;
                mdWindowsUsed_ = true;
            }
        }
        return S_OK;
    });
    on(dispid::SetMDDName, kMethod, [this](Call& call) {
        if (player::Player* player = OpenPlayer()) {
            player->MDSetMDDName(call.i2(0), call.text(1).str());
            mdWindowsUsed_ = true;
        }
        return S_OK;
    });
    on(dispid::SetMDDPosition, kMethod, [this](Call& call) {
        const int16_t x2 = call.i2(4);
        const int16_t y2 = call.i2(5);
        // A lower right corner of 0, 0 creates no window; one nonzero coordinate is enough, so 0,
        // 50 still does.
        if (player::Player* player = OpenPlayer(); player != nullptr && (x2 != 0 || y2 != 0)) {
            player->MDWindowCreateByPos(call.i2(0), call.text(1).str(), call.i2(2), call.i2(3), x2,
                                        y2);
        }
        mdWindowsUsed_ = true;
        return S_OK;
    });
    on(dispid::GetSelMD, kMethod, [this](Call& call) {
        // Zero is the answer when there is no player.
        int16_t selected = 0;
        if (player::Player* player = OpenPlayer()) {
            selected = static_cast<int16_t>(player->MDGetSelMDD());
            mdWindowsUsed_ = true;
        }
        call.result() = Variant::I2(selected);
        return S_OK;
    });
}

}  // namespace pv::viewercontrol
