/*
 * Turns calls from any thread into changes of a state shared with the player window. A call that
 * changes what is shown does so under the state's mutex, releases it, and then has Sync post a
 * message, on which the window reads the state on its own thread. Pictures travel by swapping
 * buffer pointers: the decoder fills the back buffer without the lock, EndDraw makes it the ready
 * one, and the window takes that as its front when it paints. Init has to come before drawing,
 * because it makes the buffers.
 */
#include "platform/player/player.h"

#include <QPointer>
#include <QThread>

#include <algorithm>
#include <cstring>

#include "platform/imagekit/bitmap.h"
#include "platform/window/qt_host.h"
#include "player_state.h"
#include "player_widget.h"

namespace pv::player {

struct Player::WidgetRef {
    QPointer<PlayerWidget> widget;  // touched on the owner thread only
    QThread* owner = nullptr;
};

Player::Player(window::Handle owner)
    : state_(std::make_shared<PlayerState>(owner)), widget_(std::make_unique<WidgetRef>()) {
    // The widget shares ownership of the state, so it can still paint after the Player is gone and
    // before its retire message arrives.
    auto* widget = new PlayerWidget(state_, window::WidgetOf(owner));
    widget_->widget = widget;
    widget_->owner = QThread::currentThread();
    // Kept here so that other threads can post to the window without touching the widget.
    window_ = widget->handle();
}

Player::~Player() {
    // Qt widgets may only be destroyed on the thread they live on, so the direct delete is for
    // that thread alone.
    if (QThread::currentThread() == widget_->owner) {
        delete widget_->widget.data();  // null when its parent took it along
        return;
    }
    // The window belongs to the owner thread: it goes there, unless its
    // parent already took it along (then nothing receives the request).
    window::PostMessage(window_, PlayerWidget::kRetire, 0, 0);
}

// Call this after changing the state, not before. While a message is on its way further calls post
// nothing: ten changes in a row cost one message, and the window reads them all, since it clears
// the flag before it looks at the state.
void Player::Sync() {
    if (!state_->syncPosted.exchange(true)) {
        if (!window::PostMessage(window_, PlayerWidget::kSync, 0, 0)) {
            // Left set after a failed post, the flag would hold back every later request.
            state_->syncPosted = false;
        }
    }
}

window::Handle Player::GetWindow() const {
    return window_;
}

namespace {

// Call with the lock held. The window moves, resizes or shows itself only when the placement
// number differs from the one it last applied, so a change without the increment would go
// unnoticed.
void Place(PlayerState& s, window::Handle parent, bool fill, int width, int height) {
    s.view.parent = parent;
    s.view.fill = fill;
    s.view.width = width;
    s.view.height = height;
    ++s.placement;
}

}  // namespace

void Player::Init(int width, int height) {
    InitEX(state_->owner, width, height);
}

void Player::InitEX(window::Handle host, int width, int height) {
    {
        std::lock_guard lock(state_->mutex);
        PlayerState& s = *state_;
        // Fresh buffers rather than resized ones, since the window may still be converting an old
        // one. At 352x288 each has a pitch of 1056 and 304128 bytes.
        s.back = std::make_shared<PictureBuffer>(width, height);
        s.ready = std::make_shared<PictureBuffer>(width, height);
        s.readyFresh = false;
        s.havePicture = false;
        Place(s, host, true, width, height);
        s.view.visible = true;
    }
    Sync();
}

int Player::GetPitch() const {
    std::lock_guard lock(state_->mutex);
    return state_->back ? state_->back->pitch : 0;
}

// The lock covers fetching the pointer, not writing the pixels. EndDraw and InitEX put another
// buffer in its place, so ask again for each picture.
uint8_t* Player::BeginDraw() {
    std::lock_guard lock(state_->mutex);
    return state_->back ? state_->back->bytes.data() : nullptr;
}

void Player::EndDraw(int show) {
    // The back buffer stays where it is, and the next picture is drawn over this one.
    if (show == 0) {
        return;
    }
    {
        std::lock_guard lock(state_->mutex);
        PlayerState& s = *state_;
        if (!s.back) {
            return;
        }
        // A ready picture the window has not painted yet comes back as the drawing buffer and is
        // dropped, so a slow window skips pictures instead of delaying the decoder.
        std::swap(s.back, s.ready);
        // Painting swaps ready with front, so what comes back here can be null (front starts
        // empty) or have the size of an earlier Init. Typically the second picture finds null and
        // makes the third buffer; from then on three go round.
        if (!s.back || s.back->width != s.ready->width || s.back->height != s.ready->height) {
            s.back = std::make_shared<PictureBuffer>(s.ready->width, s.ready->height);
        }
        s.readyFresh = true;
        s.havePicture = true;
        s.view.black = false;
        ++s.view.picturesShown;
    }
    Sync();
}

// Runs through BeginDraw and EndDraw, so it belongs to the drawing thread. The surface is cleared
// first because a reused buffer still holds an older picture.
void Player::EndDrawMJPG(const uint8_t* bitmap, std::size_t size) {
    if (bitmap == nullptr) {
        return;
    }
    const std::optional<imagekit::Picture24> picture =
        imagekit::ReadPackedBitmap(std::span<const uint8_t>(bitmap, size));
    uint8_t* surface = BeginDraw();
    if (!picture || surface == nullptr) {
        return;
    }
    int width = 0, height = 0, pitch = 0;
    {
        std::lock_guard lock(state_->mutex);
        width = state_->back->width;
        height = state_->back->height;
        pitch = state_->back->pitch;
    }
    // Bottom lines first in both: the picture's bottom-left corner stays at
    // the surface's bottom-left corner, anything beyond is cut off.
    std::memset(surface, 0, static_cast<std::size_t>(pitch) * static_cast<std::size_t>(height));
    // A 320x240 bitmap on a 352x288 surface copies 240 rows of 960 bytes; 32 columns at the right
    // and 48 lines at the top stay black.
    const int rows = std::min(height, picture->height);
    const std::size_t rowBytes = static_cast<std::size_t>(std::min(width, picture->width)) * 3;
    for (int row = 0; row < rows; ++row) {
        std::memcpy(surface + static_cast<std::size_t>(row) * pitch,
                    picture->pixels.data() + static_cast<std::size_t>(row) * picture->rowBytes(),
                    rowBytes);
    }
    EndDraw(1);
}

void Player::ShowBlack() {
    {
        std::lock_guard lock(state_->mutex);
        // The picture itself is kept, so captures still return it; the next EndDraw that shows a
        // picture lifts the black.
        state_->view.black = true;
    }
    Sync();
}

void Player::Close() {
    {
        std::lock_guard lock(state_->mutex);
        PlayerState& s = *state_;
        s.view.visible = false;
        s.readyFresh = false;
        s.havePicture = false;
        // Hiding is part of applying the placement, so the number has to change here too. The
        // buffers stay, and drawing can go on while the window is hidden.
        ++s.placement;
    }
    Sync();
}

void Player::InitOSD(std::string_view text, int x, int y) {
    {
        std::lock_guard lock(state_->mutex);
        PlayerView& v = state_->view;
        v.osdOn = true;
        v.osdText = std::string(text);
        v.osdX = x;
        v.osdY = y;
        // The login state starts over here, so a value set before InitOSD is lost.
        v.loginState = 0;
    }
    Sync();
}

void Player::UpdateOSD(std::string_view text, int x, int y) {
    {
        std::lock_guard lock(state_->mutex);
        PlayerView& v = state_->view;
        // Without a preceding InitOSD, or after UninitOSD, an update is dropped.
        if (!v.osdOn) {
            return;
        }
        v.osdText = std::string(text);
        v.osdX = x;
        v.osdY = y;
    }
    Sync();
}

void Player::UninitOSD() {
    {
        std::lock_guard lock(state_->mutex);
        state_->view.osdOn = false;
        state_->view.osdText.clear();
        state_->view.loginState = 0;
    }
    Sync();
}

void Player::UpdateLoginOSD(int loginState) {
    {
        std::lock_guard lock(state_->mutex);
        state_->view.loginState = loginState;
    }
    Sync();
}

void Player::SetImageSize(int width, int height) {
    SetImageSizeEx(0, width, height);
}

void Player::SetImageSizeEx(window::Handle host, int width, int height) {
    {
        std::lock_guard lock(state_->mutex);
        PlayerState& s = *state_;
        // No host keeps the window where it is; no size lets it fill its
        // parent again.
        const window::Handle parent =
            host != 0 ? host : (s.view.parent != 0 ? s.view.parent : s.owner);
        // One missing dimension is enough to fill the parent: 320 x 0 does the same as 0 x 0.
        // Visibility is not touched, so a closed window stays hidden.
        Place(s, parent, width <= 0 || height <= 0, width, height);
    }
    Sync();
}

namespace {

// The newest picture as a 24-bit bitmap, with the lock held; empty when
// there is none.
imagekit::Picture24 NewestPicture(const PlayerState& s) {
    const PictureBuffer* newest = s.Newest();
    if (newest == nullptr) {
        return {};
    }
    imagekit::Picture24 picture;
    picture.width = newest->width;
    picture.height = newest->height;
    picture.pixels = newest->bytes;  // rows of width x 3 bytes: widths are whole macroblocks
    return picture;
}

}  // namespace

bool Player::Capture(const std::filesystem::path& file) {
    imagekit::Picture24 picture;
    {
        std::lock_guard lock(state_->mutex);
        // The pixels are copied under the lock and the file is written after it, so a slow disk
        // does not hold up the decoder.
        picture = NewestPicture(*state_);
    }
    return !picture.empty() && imagekit::SaveBmp(file, picture);
}

CaptureResult Player::CaptureEx(uint8_t* buffer, std::size_t capacity, int /*flag*/) {
    std::lock_guard lock(state_->mutex);
    const PictureBuffer* newest = state_->Newest();
    CaptureResult result;
    if (newest == nullptr) {
        return result;
    }
    result.width = newest->width;
    result.height = newest->height;
    // All or nothing: a 352x288 picture needs 304128 bytes, and a buffer of 300000 gets none but
    // still learns the size.
    if (buffer != nullptr && newest->bytes.size() <= capacity) {
        std::memcpy(buffer, newest->bytes.data(), newest->bytes.size());
        result.size = static_cast<int32_t>(newest->bytes.size());
    }
    return result;
}

std::size_t Player::GetDecodeBuf(uint8_t* buffer, std::size_t length) {
    std::lock_guard lock(state_->mutex);
    const PictureBuffer* newest = state_->Newest();
    if (newest == nullptr || buffer == nullptr) {
        return 0;
    }
    // Unlike CaptureEx, a short buffer gets the part that fits, beginning with the bottom line.
    const std::size_t n = std::min(length, newest->bytes.size());
    std::memcpy(buffer, newest->bytes.data(), n);
    return n;
}

std::pair<int, int> Player::PictureSize() const {
    std::lock_guard lock(state_->mutex);
    const PictureBuffer* newest = state_->Newest();
    return newest != nullptr ? std::pair{newest->width, newest->height} : std::pair{0, 0};
}

void Player::MDWindowCreate(int index, std::string_view name) {
    {
        std::lock_guard lock(state_->mutex);
        // The back buffer has the size given to Init. Before Init the size counts as 0 x 0, and
        // the windows come out one pixel large.
        const int width = state_->back ? state_->back->width : 0;
        const int height = state_->back ? state_->back->height : 0;
        state_->view.motion.Create(index, name, width, height);
    }
    Sync();
}

void Player::MDWindowCreateByPos(int index, std::string_view name, int x1, int y1, int x2, int y2) {
    {
        std::lock_guard lock(state_->mutex);
        state_->view.motion.CreateAt(index, name, x1, y1, x2, y2);
    }
    Sync();
}

void Player::MDClose() {
    {
        std::lock_guard lock(state_->mutex);
        state_->view.motion.CloseAll();
        // The values are switched off along with the windows, so new windows show none until
        // MDOpenMSD is called again.
        state_->view.motionValuesShown = false;
    }
    Sync();
}

void Player::MDSetPercentage(uint8_t value, const std::array<uint8_t, 3>& values) {
    bool shown = false;
    {
        std::lock_guard lock(state_->mutex);
        state_->view.motion.SetPercentage(value, values);
        shown = state_->view.motionValuesShown;
    }
    // The values are stored in either case, but a repaint is asked for only when they can be seen.
    if (shown) {
        Sync();
    }
}

int Player::MDOpenMSD() {
    {
        std::lock_guard lock(state_->mutex);
        state_->view.motionValuesShown = true;
    }
    Sync();
    return 1;
}

void Player::MDSetMDDName(int index, std::string_view name) {
    {
        std::lock_guard lock(state_->mutex);
        state_->view.motion.SetName(index, name);
    }
    Sync();
}

int Player::MDGetSelMDD() const {
    std::lock_guard lock(state_->mutex);
    return state_->view.motion.Selected();
}

std::string Player::MDGetMDDRect(int mdCount, int per1, int per2, int per3) const {
    std::lock_guard lock(state_->mutex);
    return state_->view.motion.RectText(mdCount, per1, per2, per3);
}

void Player::PTSetLocation(int x, int y) {
    {
        std::lock_guard lock(state_->mutex);
        state_->view.panTiltX = x;
        state_->view.panTiltY = y;
    }
    Sync();
}

void Player::PTSet(int status) {
    {
        std::lock_guard lock(state_->mutex);
        state_->view.panTilt = status != 0;
    }
    Sync();
}

void Player::PTSetUpsideDown(int status) {
    {
        std::lock_guard lock(state_->mutex);
        // Only the painting is turned; captures read the buffer as it was decoded.
        state_->view.upsideDown = status != 0;
    }
    Sync();
}

void Player::PTSetMirrored(int status) {
    {
        std::lock_guard lock(state_->mutex);
        state_->view.mirrored = status != 0;
    }
    Sync();
}

PlayerView Player::View() const {
    std::lock_guard lock(state_->mutex);
    return state_->view;
}

}  // namespace pv::player
