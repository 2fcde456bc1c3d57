// The control's sound: AudioStart and AudioStop, the repetition of the init
// datagram on timer 4, and the audio channel's start with the stream.
#include "viewercontrol/control/zel_viewer.h"
#include "viewercontrol/control/zelviewer_members.h"

namespace pv::viewercontrol {

using dispatch::Call;
using dispatch::kMethod;
using dispatch::S_OK;
using dispatch::Variant;
using dispatch::VARIANT_TRUE;
using namespace std::chrono_literals;

namespace {

constexpr auto kAudioInitPeriod = 500ms;
// The init goes out on at most this many ticks and one more.
constexpr int kAudioInitTicks = 15;

}  // namespace

void ZelViewer::RegisterAudioMembers() {
    on(dispid::AudioStart, kMethod, [this](Call& call) {
        audioOn_ = true;
        if (audio_) {
            StartAudio();
        }
        call.result() = Variant::Bool(VARIANT_TRUE);
        return S_OK;
    });
    on(dispid::AudioStop, kMethod, [this](Call&) {
        audioOn_ = false;
        if (audio_) {
            if (audio_->initPending()) {
                audio_->SetInitPending(false);
                window_->killTimer(timer::AudioInit);
            }
            // The recorder goes on receiving its copies.
            audio_->SetPlaybackOn(false);
        }
        return S_OK;
    });
}

void ZelViewer::StartAudio() {
    audio_->SetInitPending(true);
    audioInitTicks_ = 0;
    window_->setTimer(timer::AudioInit, kAudioInitPeriod);
    audio_->SetPlaybackOn(true);
}

void ZelViewer::OnAudioInitTick() {
    if (!audio_) {
        window_->killTimer(timer::AudioInit);
        return;
    }
    if (audio_->initPending() && audio_->receiving()) {
        audio_->SendInit(clientCookie_);
        ++audioInitTicks_;
    }
    if (!audio_->initPending() || audioInitTicks_ > kAudioInitTicks) {
        audio_->SetInitPending(false);
        window_->killTimer(timer::AudioInit);
    }
}

void ZelViewer::OnStreamStarted() {
    if (!audio_) {
        return;
    }
    if (!audio_->started()) {
        audio_->Start(cameraAddress_, streamPort_);
    }
    if (audioOn_) {
        StartAudio();
    }
}

void ZelViewer::CloseAudio() {
    if (!audio_) {
        return;
    }
    audio_->Stop();
    recorder_->SetAudioQueue(nullptr);
    audio_.reset();
}

}  // namespace pv::viewercontrol
