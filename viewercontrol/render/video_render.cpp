/*
 * Decodes queued camera pictures on a thread of its own and shows them through the player. Start
 * makes a session with its own queue and decoder; Push fills that queue, and the session's Run
 * takes each frame, refreshes the on-screen text, decodes into the player's surface and hands the
 * frame back. The first usable sequence header creates the player window and marks the session
 * initialised. The player, display switch, window handles and text record are shared and outlast a
 * session. sessionMutex_ guards which session is current; where both locks are held, it is taken
 * before osdMutex.
 */
#include "viewercontrol/render/video_render.h"

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <system_error>

#include "platform/imagekit/bitmap.h"
#include "platform/imagekit/jpeg.h"
#include "platform/player/player.h"
#include "viewercontrol/render/frame_queue.h"

namespace pv::viewercontrol {

namespace {

using namespace std::chrono_literals;

// An idle decode thread looks at the queue again after this long.
constexpr auto kIdlePoll = 5ms;
constexpr std::size_t kOsdTextSize = 64;
constexpr std::size_t kCameraNameSize = 16;

// Results of decoding one frame; only kShown shows the surface.
enum class FrameResult {
    kShown = 0,
    kNoDecoder = 1,
    kNotAPicture = 2,
    kInitialised = 3,
    kJpegShown = 4,
    kDecodeFailed = 5,
    // The decoder holds the picture back until the next one: nothing to show
    // yet, and nothing failed.
    kHeldBack = 6,
};

}  // namespace

// Lays out " 2024.03.07 09:05:02 Gate ": 22 bytes besides the name, so a 16-byte name makes 38. A
// nonzero length cuts the text to that many bytes; with zero the limit is 63.
std::string OsdText(const OsdRecord& record) {
    char text[kOsdTextSize + 16];
    std::snprintf(text, sizeof text, " %4.4d.%2.2d.%2.2d %2.2d:%2.2d:%2.2d %s ", record.year,
                  record.month, record.day, record.hour, record.minute, record.second,
                  record.cameraName.c_str());
    std::string made(text);
    const std::size_t length =
        record.length != 0 ? record.length : std::min(made.size(), kOsdTextSize - 1);
    return made.substr(0, length);
}

// What the renderer and every one of its decode sessions share.
struct RenderShared {
    explicit RenderShared(window::Handle owner) : player(std::make_shared<player::Player>(owner)) {}

    const std::shared_ptr<player::Player> player;
    std::atomic<int16_t> displayOn{1};
    std::atomic<window::Handle> hostWindow{0};
    // The player window when it was made inside the control itself.
    std::atomic<window::Handle> ownPlayerWindow{0};

    // Covers both the record and the player's on-screen text calls, so an update cannot land
    // between a removal's UninitOSD and the reset of the record.
    std::mutex osdMutex;
    std::optional<OsdRecord> osd;

    // Frames the decode threads took and let go.
    std::atomic<uint64_t> framesHandled{0};
};

// One start of the renderer: its frame queue, its decoder and the state of
// its decode thread.
class DecodeSession {
public:
    DecodeSession(std::shared_ptr<RenderShared> shared, std::unique_ptr<PictureDecoder> decoder)
        : shared_(std::move(shared)), decoder_(std::move(decoder)) {
        queue.Allocate();
    }

    // The decode thread's body.
    void Run();
    // Ends an Idle wait at once, but a picture being decoded is finished first, since Run looks at
    // the state only between frames.
    void RequestStop() {
        std::lock_guard lock(stateMutex_);
        state_ = State::kStopRequested;
        stateChanged_.notify_all();
    }
    // True once Run has ended, waiting up to `bound`.
    bool WaitEnded(std::chrono::milliseconds bound) {
        std::unique_lock lock(stateMutex_);
        return stateChanged_.wait_for(lock, bound, [this] { return state_ == State::kEnded; });
    }
    void MarkEnded() {
        std::lock_guard lock(stateMutex_);
        state_ = State::kEnded;
        stateChanged_.notify_all();
    }

    // Filled under CVideoRender's sessionMutex_ but drained by the decode thread without it, so
    // the queue itself must cope with both sides.
    FrameQueue queue;
    std::atomic<bool> initialised{false};
    // Zero at the start of a session and again at StartOsd, so the next nonzero state reaches the
    // player anew.
    std::atomic<uint8_t> lastLoginState{0};

private:
    enum class State { kRunning, kStopRequested, kEnded };

    bool Running() {
        std::lock_guard lock(stateMutex_);
        return state_ == State::kRunning;
    }
    // Sleeps for the idle poll unless a stop comes first.
    void Idle() {
        std::unique_lock lock(stateMutex_);
        stateChanged_.wait_for(lock, kIdlePoll, [this] { return state_ != State::kRunning; });
    }
    void UpdateOsd(const FrameElement& frame);
    FrameResult DecodeFrame(const FrameElement& frame, uint8_t* surface);
    void CreatePlayerWindow();

    const std::shared_ptr<RenderShared> shared_;
    std::unique_ptr<PictureDecoder> decoder_;
    // 1 after a failed picture: pictures are skipped until a group starts.
    bool decodeFailed_ = false;
    int width_ = 0;
    int height_ = 0;
    int pitch_ = 0;

    std::mutex stateMutex_;
    std::condition_variable stateChanged_;
    State state_ = State::kRunning;
};

void DecodeSession::Run() {
    player::Player& player = *shared_->player;
    while (Running()) {
        const FrameQueue::Taken taken = queue.TakeOldest();
        if (taken.kind != FrameQueue::Taken::kFrame) {
            Idle();
            continue;
        }
        if (taken.keyFrame) {
            decodeFailed_ = false;
        }
        FrameElement& frame = *taken.frame;
        UpdateOsd(frame);
        if (initialised && frame.loginState != lastLoginState) {
            lastLoginState = frame.loginState;
            player.UpdateLoginOSD(frame.loginState);
        }
        // With the display off, frames still leave the queue and are counted, but DecodeFrame is
        // not called, so a session cannot become initialised meanwhile.
        if (shared_->displayOn.load() != 0) {
            if (!decodeFailed_) {
                uint8_t* surface = player.BeginDraw();
                if (DecodeFrame(frame, surface) == FrameResult::kShown) {
                    player.EndDraw(1);
                }
            }
        } else {
            player.ShowBlack();
        }
        queue.Return(frame);
        ++shared_->framesHandled;
    }
    // Freed on this thread before the end is announced, so a true WaitEnded means the decoder is
    // gone too.
    decoder_.reset();
    MarkEnded();
}

void DecodeSession::UpdateOsd(const FrameElement& frame) {
    if (!initialised) {
        return;
    }
    std::lock_guard lock(shared_->osdMutex);
    std::optional<OsdRecord>& osd = shared_->osd;
    // Several frames can carry the same second; once one has set the text, the others leave it
    // alone.
    if (!osd || osd->second == frame.second) {
        return;
    }
    osd->year = frame.year;
    osd->month = frame.month;
    osd->day = frame.day;
    osd->hour = frame.hour;
    osd->minute = frame.minute;
    osd->second = frame.second;
    osd->text = OsdText(*osd);
    shared_->player->UpdateOSD(osd->text, osd->x, osd->y);
}

// Runs on the decode thread. Until the session is initialised, a frame can only set it up;
// afterwards codec 0 is decoded into `surface` and any other codec is taken as JPEG.
FrameResult DecodeSession::DecodeFrame(const FrameElement& frame, uint8_t* surface) {
    if (!decoder_) {
        return FrameResult::kNoDecoder;
    }
    const std::span<const uint8_t> body = frame.body->data();
    if (frame.codec == 0 && !StartsWithStartCode(body)) {
        return FrameResult::kNotAPicture;
    }
    if (!initialised) {
        if (!OpensSequence(body)) {
            return FrameResult::kNotAPicture;
        }
        const std::optional<SequenceSize> size = decoder_->FindSequenceHeader(body);
        if (!size) {
            return FrameResult::kNotAPicture;
        }
        // Sizes come in macroblocks of 16 pixels: 40 x 30 gives 640 x 480.
        width_ = size->widthMb * 16;
        height_ = size->heightMb * 16;
        CreatePlayerWindow();
        decoder_->Configure(static_cast<uint8_t>(shared_->player->GetVideoMode()));
        // Set after the window, the pitch and the decoder are ready, because other threads read it
        // through Initialised.
        initialised = true;
        // The picture is not shown, but decoded: the pictures up to the next
        // key frame are predicted from it.
        if (uint8_t* first = shared_->player->BeginDraw()) {
            // `surface` dates from before the window was made, hence the newly fetched `first`;
            // this draw is not ended.
            decoder_->DecodePicture(body, first, pitch_);
        }
        return FrameResult::kInitialised;
    }
    if (frame.codec == 0) {
        // A missing surface counts as a failed picture, so it too stops decoding until the next
        // key frame.
        switch (surface != nullptr ? decoder_->DecodePicture(body, surface, pitch_)
                                   : PictureDecoder::Result::kFailed) {
            case PictureDecoder::Result::kPicture:
                return FrameResult::kShown;
            case PictureDecoder::Result::kNoPicture:
                return FrameResult::kHeldBack;
            case PictureDecoder::Result::kFailed:
                break;
        }
        decodeFailed_ = true;
        return FrameResult::kDecodeFailed;
    }
    // Drawn here, not by Run, which ends the draw only for kShown. Each JPEG stands alone, so one
    // that cannot be decoded leaves decodeFailed_ unset.
    if (const std::optional<imagekit::Picture24> picture = imagekit::DecodeJpeg(body)) {
        const std::vector<uint8_t> bitmap = imagekit::PackedBitmap(*picture);
        shared_->player->EndDrawMJPG(bitmap.data(), bitmap.size());
    }
    return FrameResult::kJpegShown;
}

// The host window is read once here; a later SetHostWindow matters only when the next session
// makes its window, while ApplyHostWindow acts on the player directly.
void DecodeSession::CreatePlayerWindow() {
    player::Player& player = *shared_->player;
    const window::Handle host = shared_->hostWindow.load();
    if (host != 0) {
        player.InitEX(host, width_, height_);
        shared_->ownPlayerWindow = 0;
    } else {
        player.Init(width_, height_);
        shared_->ownPlayerWindow = player.GetWindow();
    }
    pitch_ = player.GetPitch();
}

CVideoRender::CVideoRender(window::Handle owner) : CVideoRender(owner, Options{}) {}

CVideoRender::CVideoRender(window::Handle owner, Options options)
    : options_(std::move(options)), shared_(std::make_shared<RenderShared>(owner)) {}

CVideoRender::~CVideoRender() {
    Uninitialize();
}

void CVideoRender::Start() {
    std::lock_guard lock(sessionMutex_);
    if (session_) {
        // A start without an uninitialise first: the old session goes.
        StopDecoder();
        session_.reset();
    }
    {
        std::lock_guard osdLock(shared_->osdMutex);
        shared_->osd.reset();
    }
    auto session = std::make_shared<DecodeSession>(
        shared_, options_.makeDecoder ? options_.makeDecoder() : MakeMpeg4Decoder());
    try {
        // The thread's own copy of the pointer keeps the session, and through it the shared
        // player, alive after session_ is reset; the detach in StopDecoder depends on that.
        decodeThread_ = std::thread([session] { session->Run(); });
    } catch (const std::system_error&) {
        session->MarkEnded();
    }
    session_ = std::move(session);
}

// The caller holds sessionMutex_, so other session calls can wait up to stopBound. False means no
// end was seen in time; resetting session_ is left to the caller.
bool CVideoRender::StopDecoder() {
    if (!session_) {
        return true;
    }
    session_->RequestStop();
    const bool ended = session_->WaitEnded(options_.stopBound);
    // Either way the thread object is no longer joinable, as Start's next assignment to it and its
    // destruction require; both would terminate the program otherwise.
    if (decodeThread_.joinable()) {
        if (ended) {
            decodeThread_.join();
        } else {
            decodeThread_.detach();  // it keeps its session
        }
    }
    return ended;
}

void CVideoRender::Uninitialize() {
    std::lock_guard lock(sessionMutex_);
    if (!session_) {
        return;
    }
    const bool ended = StopDecoder();
    RemoveOsd();
    // A thread that missed the bound may still hold a frame of this queue, so the queue is then
    // left to go with its session.
    if (ended) {
        session_->queue.Release();
    }
    session_.reset();
    shared_->player->Close();
}

bool CVideoRender::Initialised() const {
    std::lock_guard lock(sessionMutex_);
    return session_ && session_->initialised.load();
}

bool CVideoRender::Push(const StreamFrameHeader& header, std::shared_ptr<const VideoBody> body) {
    std::lock_guard lock(sessionMutex_);
    return session_ && session_->queue.Push(header, std::move(body));
}

void CVideoRender::DropGroups(std::size_t keep) {
    std::lock_guard lock(sessionMutex_);
    if (session_) {
        session_->queue.DropGroups(keep);
    }
}

void CVideoRender::ReleaseInUse() {
    std::lock_guard lock(sessionMutex_);
    if (session_) {
        session_->queue.ReleaseInUse();
    }
}

void CVideoRender::StartOsd(std::string_view cameraName, int x, int y) {
    {
        std::lock_guard lock(sessionMutex_);
        if (session_) {
            session_->lastLoginState = 0;
        }
    }
    std::lock_guard lock(shared_->osdMutex);
    OsdRecord record;
    record.x = static_cast<int16_t>(x);
    record.y = static_cast<int16_t>(y);
    record.cameraName = std::string(cameraName.substr(0, kCameraNameSize));
    record.text = OsdText(record);
    // Kept so that OsdText cuts later texts to the length of this first one.
    record.length = record.text.size();
    shared_->player->InitOSD(record.text, x, y);
    shared_->osd = std::move(record);
}

void CVideoRender::RemoveOsd() {
    std::lock_guard lock(shared_->osdMutex);
    shared_->player->UninitOSD();
    shared_->osd.reset();
}

void CVideoRender::SetMotionPercentage(uint8_t value, const std::array<uint8_t, 3>& values) {
    shared_->player->MDSetPercentage(value, values);
}

void CVideoRender::SetDisplayOn(int16_t on) {
    shared_->displayOn = on;
}

void CVideoRender::SetHostWindow(window::Handle host) {
    shared_->hostWindow = host;
}

window::Handle CVideoRender::OwnPlayerWindow() const {
    return shared_->ownPlayerWindow.load();
}

void CVideoRender::ApplyHostWindow(window::Handle host, int16_t width, int16_t height) {
    shared_->player->SetImageSizeEx(host, width, height);
}

FrameRenderer::CaptureView CVideoRender::Capture(int flag) {
    // Allocated at the first capture and reused; the next Capture overwrites what earlier views
    // show.
    if (captureBuffer_.empty()) {
        captureBuffer_.assign(kCaptureBufferSize, 0);
    }
    return CaptureInto(flag, captureBuffer_);
}

FrameRenderer::CaptureView CVideoRender::CaptureInto(int flag, std::span<uint8_t> buffer) {
    const player::CaptureResult result =
        shared_->player->CaptureEx(buffer.data(), buffer.size(), flag);
    // `first` requires a size from 0 to the buffer's length, so this rests on CaptureEx keeping
    // within it. The stored view points into the caller's buffer, which must outlive its use.
    lastCapture_.pixels = buffer.first(static_cast<std::size_t>(result.size));
    lastCapture_.size = result.size;
    lastCapture_.width = result.width;
    lastCapture_.height = result.height;
    return lastCapture_;
}

FrameRenderer::CaptureView CVideoRender::LastCapture() const {
    return lastCapture_;
}

player::Player* CVideoRender::player() {
    return shared_->player.get();
}

std::size_t CVideoRender::queuedFrames() const {
    std::lock_guard lock(sessionMutex_);
    return session_ ? session_->queue.queuedFrames() : 0;
}

std::size_t CVideoRender::queuedGroups() const {
    std::lock_guard lock(sessionMutex_);
    return session_ ? session_->queue.queuedGroups() : 0;
}

uint64_t CVideoRender::framesHandled() const {
    return shared_->framesHandled.load();
}

uint64_t CVideoRender::picturesShown() const {
    return shared_->player->View().picturesShown;
}

}  // namespace pv::viewercontrol
