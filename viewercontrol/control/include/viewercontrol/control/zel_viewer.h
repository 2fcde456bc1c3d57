// The MPEG-4 stream viewer control: one instance shows one MPEG-4 camera.
// Hosts drive it only through _DZelViewer by DISPID and hear from it through
// _DZelViewerEvents, fired on the user-interface thread, and through the
// messages it posts to the host window MainhWnd.
//
// The control is open from ViewerOpen to the end of its close: it then has
// a renderer and a receive thread whose session owns the channels to the
// camera. The words both threads use live in ViewerShared.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/dispatch/control.h"
#include "platform/window/window.h"
#include "viewercontrol/audio/audio_channel.h"
#include "viewercontrol/channels/receive_thread.h"
#include "viewercontrol/channels/viewer_shared.h"
#include "viewercontrol/control/viewer_services.h"
#include "viewercontrol/control/window_recorder_environment.h"
#include "viewercontrol/motion/motion_detect.h"
#include "viewercontrol/record/recorder.h"

namespace pv::viewercontrol {

// The control's window timers.
namespace timer {
enum : int {
    HourlySplit = 1,
    KeepAlive = 3,
    AudioInit = 4,
    Motion = 6,
    HostWindow = 7,
};
}  // namespace timer

// Messages of the control's own window.
inline constexpr uint32_t kWmChangeFile = 0x406;         // WM_USER+6: fires AviFileChange
inline constexpr uint32_t kWmMotionWindowClick = 0x84C;  // WM_USER+1100: fires MDClick
inline constexpr uint32_t kWmPlayerButton = 0x84F;       // WM_USER+1103: fires LBtnDown

inline constexpr int16_t kInitialWidth = 640;
inline constexpr int16_t kInitialHeight = 480;

class ZelViewer final : public dispatch::Control {
public:
    // Creates the control with its window; call on the host's UI thread,
    // after the host's application object exists.
    explicit ZelViewer(ViewerServices services);
    ZelViewer() : ZelViewer(ViewerServices::Defaults()) {}
    ~ZelViewer() override;

    // dispatch::Control
    void Activate(int32_t parent, int width, int height, const dispatch::Ambient& ambient) override;
    int32_t WindowHandle() const override;

    void ViewerOpen();
    void ViewerClose();
    bool IsOpen() const { return renderer_ != nullptr; }
    uint32_t StatusWord() const { return shared_->status.load(); }
    const ViewerShared& shared() const { return *shared_; }

    // Copies up to `length` bytes of the last decoded picture (as the
    // player's drawing buffer holds it) into `buffer`, which may be empty to
    // only count them: the bytes, or -1 when the control is not open.
    int32_t GetImageRawData(std::span<uint8_t> buffer, int32_t length);

    // The window procedure and the painting of the control.
    bool HandleMessage(const window::Message& message);
    void Paint(window::Painter& painter, const window::Rect& bounds);

private:
    void RegisterProperties();
    void RegisterChannelMembers();
    void RegisterDisplayMembers();
    void RegisterPlayerMembers();
    void RegisterRecorderMembers();
    void RegisterMotionMembers();
    void OnMotionTick();
    void RegisterAudioMembers();
    // AudioStart's step: the init is repeated and the sound played.
    void StartAudio();
    void OnAudioInitTick();
    void OnStreamStarted();
    void CloseAudio();
    void ActOnMotion(const FrameRenderer::CaptureView& capture);
    bool HandleRecorderMessage(const window::Message& message);
    // The open renderer's player; null when not open or without one.
    player::Player* OpenPlayer();
    void OpenViewer();
    void CloseViewer();
    void OnTimer(int id);
    void FireEvent(dispatch::DispId id, std::initializer_list<dispatch::Variant> args);
    SessionConfig MakeSessionConfig() const;

    ViewerServices services_;
    std::shared_ptr<ViewerShared> shared_ = std::make_shared<ViewerShared>();

    // The account that encode joins, and its last result: the login text of
    // this control's next open.
    std::string user_, password_, newPassword_;
    std::string encodedCredential_;

    // The camera and its channels, set by the host before the open.
    std::string cameraAddress_;
    uint16_t controlPort_ = 5000;
    uint16_t streamPort_ = 5001;
    std::string clientCookie_;
    bool login_ = false;
    bool keepAlive_ = false;  // never cleared once set

    // Plain values of the interface.
    int32_t ctrlIndex_ = 0;
    int32_t mainhWnd_ = 0;
    int32_t motionSensitivity_ = 0;
    int32_t motionDetectMode_ = 0;
    // Set by the first motion after a mode write, which is not acted on.
    bool motionArmed_ = false;
    // When the stream was last seen down, and the packet count the last
    // motion check examined.
    std::chrono::steady_clock::time_point streamDownTime_{};
    uint32_t motionPacketCount_ = 0;
    // Declared before the renderer, whose last capture may view its buffers.
    MotionDetector motion_;
    std::string motionFileName_;
    bool lockEmailFile_ = false;
    int32_t motionBlockCount_ = 0;
    std::array<MotionRect, 16> motionRects_{};
    int16_t videoFormat_ = 0;
    int32_t modelCode_ = 0;
    std::string aviFolder_;
    std::string mdText_;
    bool mdWindowsUsed_ = false;

    // The host window the player window goes into, and its size.
    window::Handle hostWindow_ = 0;
    int16_t hostWidth_ = 0;
    int16_t hostHeight_ = 0;
    int16_t displayOn_ = 1;

    // Packet counts the keep-alive and host-window timers saw last.
    uint32_t keepAliveCount_ = 0;
    uint32_t hostWindowCount_ = 0;

    // The recorder and what it reaches outside through the control's window.
    std::shared_ptr<WindowRecorderEnvironment> recorderEnvironment_;
    std::shared_ptr<Recorder> recorder_;

    // Sound: the host's switch, and while open the audio channel.
    bool audioOn_ = false;
    int audioInitTicks_ = 0;
    std::shared_ptr<AudioChannel> audio_;

    // While open.
    std::shared_ptr<FrameRenderer> renderer_;
    ReceiveThread receiveThread_;

    // Last member: destroyed first, so that no message reaches a half-
    // destroyed object.
    std::unique_ptr<window::ControlWindow> window_;
};

}  // namespace pv::viewercontrol
