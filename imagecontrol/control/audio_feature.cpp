// Camera audio: PlayMode and RunAudio, and the audio thread that plays the
// sound stream of a family-4 camera (fetch/audio_stream.h) through the
// control's sound output (media/wave_render.h) and adds it to an open
// recording.
#include <chrono>
#include <mutex>

#include "imagecontrol/control/feature.h"
#include "imagecontrol/control/iimage_members.h"
#include "imagecontrol/fetch/audio_stream.h"
#include "imagecontrol/media/audio_packet.h"
#include "imagecontrol/media/wave_render.h"
#include "pv/base/debug_log.h"

namespace pv::imagecontrol {

namespace {

using dispatch::Call;
using dispatch::S_OK;
using dispatch::Variant;
using namespace std::chrono_literals;

// RunAudioThread puts this path back when it ends, so a path set by the caller holds for one run.
constexpr const char* kDefaultAudioPath = "/goform/audio2";
// Buffers of one packet each with the sound device.
constexpr int32_t kPacketBuffers = 8;
// How long a new audio thread waits for the last one to be gone.
constexpr auto kLastThreadWait = 5s;

void DebugLine(std::string_view text) {
    base::DebugLine("Pictavox", text);
}

// The sound output and the one audio thread that may use it.
struct SoundOutput {
    // One output is kept for the feature's whole life and shared by successive audio threads, so
    // format and codec settings carry over between runs unless they are reset.
    media::TWaveRender render;
    // Held for the whole stream, not per packet, so two threads can never interleave calls on
    // render. It is a timed mutex so that a new thread can give up after kLastThreadWait instead
    // of hanging.
    std::timed_mutex inUse;
};

// Plays each packet and records what was played.
class PacketPlayer final : public fetch::AudioPacketSink {
public:
    // Holds references only. RunAudioThread keeps the owning shared pointers and the inUse lock
    // for as long as the player exists.
    PacketPlayer(media::TWaveRender& render, AudioState& audio, RecordingState& recording)
        : render_(render), audio_(audio), recording_(recording) {}

    // Parses one packet, sets the output up for it, plays it and then records it. Codec, format
    // and buffer size are set again for each packet, so a camera that changes its sound format in
    // mid-stream is followed without a reconnect. A packet that is dropped or meets a device
    // failure is not recorded.
    fetch::PacketOutcome Packet(std::span<const uint8_t> body) override {
        const media::ParsedAudioPacket parsed = media::ParseAudioPacket(body);
        if (parsed.error != media::AudioPacketError::kNone) {
            DebugLine(std::string("Audio packet dropped: ") +
                      media::AudioPacketErrorText(parsed.error));
            return fetch::PacketOutcome::kDropped;
        }
        const media::AudioPacket& p = parsed.packet;
        // A codec switch that fails costs this packet only: it is reported as dropped, and the
        // format and buffers are left as they were.
        if (!render_.setAdpcm(p.adpcm)) {
            DebugLine("TWaveRender::setAdpcm() IPE");
            return fetch::PacketOutcome::kDropped;
        }
        render_.SetFormat(p.format);
        audio_.PlayerFormat.set(p.format);
        // The buffer length comes from this packet's own payload, after its codec and format are
        // set. The device then queues up to eight packets of this length.
        render_.SetBuffers(render_.Duration(p.payload.size()), kPacketBuffers);
        const int32_t played = render_.Play(p.payload, p.stepIndex, p.predictor);
        // Only a non-zero result makes lastError() count here. Too long a packet is a loss of that
        // packet, while an unopened device or a failed write is reported as kDeviceFailed, so the
        // stream code can tell the two apart. Any other error falls through to the recording step.
        if (played != 0 && render_.lastError() == media::kRenderPacketTooLong) {
            DebugLine("Buffer busy, audio packet drop");
            return fetch::PacketOutcome::kDropped;
        }
        if (played != 0 && (render_.lastError() == media::kRenderDeviceNotOpened ||
                            render_.lastError() == media::kRenderWriteFailed)) {
            return fetch::PacketOutcome::kDeviceFailed;
        }
        // Sound the busy device could not take is still recorded whole.
        recording_.Writer->Sound(render_.playedPcm(), media::SoundFormatOf(p.format));
        return fetch::PacketOutcome::kPlayed;
    }

    // Stops playback before the device is closed, then turns ADPCM off so the next connection
    // starts from the plain setting.
    void ConnectionEnded() override {
        render_.Stop();
        render_.Close();
        render_.setAdpcm(false);
    }

private:
    media::TWaveRender& render_;
    AudioState& audio_;
    RecordingState& recording_;
};

// Reads the request and pacing from the live settings at each call, so a change made while the
// thread runs is seen the next time the stream code asks. The shared pointer keeps the settings
// alive for that time.
class ConnectionRequests final : public fetch::RequestSource {
public:
    explicit ConnectionRequests(std::shared_ptr<ConnectionSettings> connection)
        : connection_(std::move(connection)) {}
    fetch::StreamRequest Request() const override { return connection_->Stream(); }
    fetch::StreamPacing Pacing() const override { return connection_->Pacing(); }

private:
    std::shared_ptr<ConnectionSettings> connection_;
};

// The audio thread's body; AudioRunning is cleared on every way out.
void RunAudioThread(std::stop_token stop, std::shared_ptr<AudioState> audio,
                    std::shared_ptr<ConnectionSettings> connection,
                    std::shared_ptr<RecordingState> recording,
                    std::shared_ptr<http::AuthorizationCache> authorization,
                    std::shared_ptr<SoundOutput> output) {
    DebugLine("Audio Thread Run!!");
    {
        // The lock is taken inside this inner block and so is released before AudioRunning is
        // cleared below. A RunAudio call that sees 0 therefore does not meet this thread still
        // holding the output.
        std::unique_lock lock(output->inUse, std::defer_lock);
        if (lock.try_lock_for(kLastThreadWait)) {
            ConnectionRequests requests(connection);
            PacketPlayer player(output->render, *audio, *recording);
            // The path is read once here, so setting AudioPath later does not alter this run.
            // EndAudio and the worker's stop token are joined into one end signal, which lets both
            // PlayMode and the host end the stream.
            fetch::AudioStreamContext context{requests,
                                              audio->AudioPath.get(),
                                              audio->AudioSocket,
                                              player,
                                              fetch::EndToken(audio->EndAudio, std::move(stop)),
                                              *authorization};
            fetch::RunAudioStream(context);
        } else {
            DebugLine("The last audio thread still holds the sound output");
        }
    }
    DebugLine("Stopaudio");
    // Done before AudioRunning is cleared, so that a path set for a new run, once the flag reads
    // 0, is not overwritten by this thread. This also happens when the sound output could not be
    // had.
    audio->AudioPath.set(kDefaultAudioPath);
    audio->AudioRunning = 0;
    DebugLine("Audio Thread Stop!!");
}

class AudioFeature final : public Feature {
public:
    explicit AudioFeature(FeatureHost& host)
        : host_(host), audio_(host.records().audio), output_(std::make_shared<SoundOutput>()) {}

    void RegisterMembers(const MemberRegistry& members) override {
        AudioState& a = *audio_;
        SessionState& s = *host_.records().session;
        // Video counts 1 and audio counts 2, so both on reads 3 and audio alone reads 2. A switch
        // that holds anything but 1 counts as off.
        members.get(dispid::PlayMode, [&a] {
            return Variant::I4((a.VideoOn.load() == 1 ? 1 : 0) + (a.AudioOn.load() == 1 ? 2 : 0));
        });
        // Turning a stream off also raises its end flag, but turning one on starts nothing: audio
        // needs a RunAudio call afterwards, which clears EndAudio. Values outside 0 to 3 change
        // nothing and still return S_OK.
        members.put(dispid::PlayMode, [&a, &s](const Variant& v) {
            switch (v.i4()) {
                case 0:
                    a.VideoOn = 0;
                    a.AudioOn = 0;
                    s.EndRun = kEndRunRequested;
                    a.EndAudio = 1;
                    break;
                case 1:
                    a.VideoOn = 1;
                    a.AudioOn = 0;
                    a.EndAudio = 1;
                    break;
                case 2:
                    a.VideoOn = 0;
                    s.EndRun = kEndRunRequested;
                    a.AudioOn = 1;
                    break;
                case 3:
                    a.VideoOn = 1;
                    a.AudioOn = 1;
                    break;
                default:
                    break;
            }
            return S_OK;
        });
        members.method(dispid::RunAudio, [this](Call& call) {
            RunAudio(call);
            return S_OK;
        });
    }

    // Closes the socket the audio stream uses, so a thread waiting on it does not hold up shutdown
    // until more data comes.
    void WakeWorkers() override { audio_->AudioSocket.CloseConnection(); }

private:
    void RunAudio(Call& call) {
        AudioState& a = *audio_;
        SessionState& s = *host_.records().session;
        // With audio switched off the call does nothing: no event is fired and the result is left
        // as it was.
        if (a.AudioOn.load() != 1) {
            return;
        }
        // A second call while a thread runs starts no other. It returns the stored ThreadHandle
        // and fires the already-running event.
        if (a.AudioRunning.load() != 0) {
            call.result() = Variant::I4(s.ThreadHandle.load());
            host_.FireEvent(event::GetImageEvent, {Variant::I4(kEventAlreadyRunning)});
            return;
        }
        // Both flags are set before the worker starts. A leftover EndAudio of 1 would end the new
        // stream at once, and setting AudioRunning later could overwrite the 0 of a thread that
        // had already finished.
        a.EndAudio = 0;
        a.AudioRunning = 1;
        const ControlRecords& r = host_.records();
        // The worker gets its own shared pointers and no reference to this feature, so the records
        // and the sound output stay alive until the thread is done.
        const uint32_t id = host_.StartWorker("audio", [audio = audio_, connection = r.connection,
                                                        recording = r.recording,
                                                        authorization = r.cgi->authorization(),
                                                        output = output_](std::stop_token stop) {
            RunAudioThread(std::move(stop), audio, connection, recording, authorization, output);
        });
        // An id of 0 means no thread exists to clear AudioRunning, so it is cleared here.
        // Otherwise each later call would report that audio is already running.
        if (id == 0) {
            a.AudioRunning = 0;
            host_.FireEvent(event::GetImageEvent, {Variant::I4(kEventThreadNotStarted)});
            call.result() = Variant::I4(0);
            return;
        }
        r.picture->SharedFrameSequence = 0;
        host_.FireEvent(event::GetImageEvent, {Variant::I4(kEventThreadStarted)});
        s.ThreadHandle = static_cast<int32_t>(id);
        call.result() = Variant::I4(static_cast<int32_t>(id));
    }

    FeatureHost& host_;
    std::shared_ptr<AudioState> audio_;
    std::shared_ptr<SoundOutput> output_;
};

}  // namespace

std::unique_ptr<Feature> MakeAudioFeature(FeatureHost& host) {
    return std::make_unique<AudioFeature>(host);
}

}  // namespace pv::imagecontrol
