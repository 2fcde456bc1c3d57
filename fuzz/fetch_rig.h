// What an image fetcher of the image control gets from the control, for the
// fuzz targets that run a fetcher against a ReplyPeer: the request settings
// aimed at the peer, a frame sink whose receive buffer is as large as the
// control's and that checks every picture handed over lies inside it, a
// report that only counts, and the end token.
#pragma once

#include <atomic>
#include <cstdlib>
#include <span>
#include <stop_token>
#include <vector>

#include "imagecontrol/fetch/fetch_context.h"
#include "imagecontrol/http/authorization_cache.h"
#include "pv/net/socket_client.h"

namespace pv::fuzzing {

namespace fetch = pv::imagecontrol::fetch;

class FetchRig final : public fetch::RequestSource,
                       public fetch::FrameSink,
                       public fetch::SessionReport {
public:
    FetchRig(int32_t family, uint16_t port) {
        request_.http.remoteHost = "127.0.0.1";
        request_.http.remotePort = port;
        request_.http.userName = "viewer";
        request_.http.password = "secret";
        request_.http.connTimeOut = 2;
        request_.http.timeOut = 2;
        request_.family = family;
        request_.videoPath = "/goform/video2";
        pacing_.displayDelayMs = 0;
        pacing_.timeOutSeconds = 1;
        pacing_.connTimeOutSeconds = 1;
        pacing_.reconnectDelayMs = 0;
    }

    // RequestSource
    fetch::StreamRequest Request() const override { return request_; }
    fetch::StreamPacing Pacing() const override { return pacing_; }

    // FrameSink
    std::span<uint8_t> receiveBuffer() override { return buffer_; }
    void ResetFrameCount() override {}
    void NoteFrameTime() override {}
    bool Deliver(std::size_t start, int32_t length) override {
        if (length < 1 || start > buffer_.size() ||
            static_cast<std::size_t>(length) > buffer_.size() - start) {
            std::abort();  // a picture outside the receive buffer
        }
        ++pictures;
        return true;
    }

    // SessionReport
    void Streaming() override {}
    void FirstConnection(bool) override {}
    void Connected() override {}
    void ConnectionLost() override {}
    void PanTiltPosition(int32_t, int32_t) override {}
    void NoPictures() override {}
    void PictureArriving() override {}
    void Repaint() override {}
    void StreamClosed() override {}

    // Asks the fetcher to end, as Stop does.
    void RequestEnd() { endRun_ = fetch::kEndRunRequested; }

    // The context of one fetcher call.
    fetch::FetchContext Context() {
        return {*this, socket_, *this, fetch::EndToken(endRun_, {}), *this, authorization_};
    }

    int pictures = 0;

private:
    fetch::StreamRequest request_;
    fetch::StreamPacing pacing_;
    // As large as the control's frame buffer; one for every rig of the
    // process, as a fresh one would cost each input its page faults.
    std::span<uint8_t> buffer_ = [] {
        static std::vector<uint8_t> frames(300000);
        return std::span<uint8_t>(frames);
    }();
    net::SocketClient socket_;
    http::AuthorizationCache authorization_;
    std::atomic<int32_t> endRun_{fetch::kEndRunGo};
};

}  // namespace pv::fuzzing
