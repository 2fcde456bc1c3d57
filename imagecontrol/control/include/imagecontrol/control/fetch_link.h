// Joins the image fetchers to the control: for each fetcher call it builds
// the narrow context (fetch_context.h) over the control's records: a copy of
// the request settings, the family's socket, the frame pipeline as sink, the
// end flag, and the report that turns what a fetcher tells into the
// control's state and events.
#pragma once

#include <memory>
#include <stop_token>

#include "imagecontrol/control/control_records.h"
#include "imagecontrol/fetch/fetch_context.h"

namespace pv::imagecontrol {

class FetchLink final : private fetch::RequestSource,
                        private fetch::FrameSink,
                        private fetch::SessionReport {
public:
    FetchLink(const ControlRecords& records, const WindowPoster& poster);
    FetchLink(const FetchLink&) = delete;
    FetchLink& operator=(const FetchLink&) = delete;

    // One call of `fetcher` with a context of its own.
    int Run(const fetch::FamilyFetcher& fetcher, std::stop_token stop);
    // SessionReport's, also for the acquisition loop: a pass that found no
    // stream after pictures had come.
    void ConnectionLost() override;

private:
    // RequestSource
    fetch::StreamRequest Request() const override;
    fetch::StreamPacing Pacing() const override;
    // FrameSink
    std::span<uint8_t> receiveBuffer() override;
    void ResetFrameCount() override;
    void NoteFrameTime() override;
    bool Deliver(std::size_t start, int32_t length) override;
    // SessionReport
    void Streaming() override;
    void FirstConnection(bool markStreaming) override;
    void Connected() override;
    void PanTiltPosition(int32_t x, int32_t y) override;
    void NoPictures() override;
    void PictureArriving() override;
    void Repaint() override;
    void StreamClosed() override;

    std::shared_ptr<ConnectionSettings> connection_;
    std::shared_ptr<SessionState> session_;
    std::shared_ptr<frames::PictureState> picture_;
    std::shared_ptr<frames::FramePipeline> frames_;
    std::shared_ptr<PanTiltState> panTilt_;
    std::shared_ptr<http::AuthorizationCache> authorization_;
    WindowPoster poster_;
};

}  // namespace pv::imagecontrol
