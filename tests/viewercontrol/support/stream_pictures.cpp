/*
 * Makes a pattern stream with ffmpeg on first use, keeps it for the rest of the program, and hands
 * out the whole or a copied beginning of it, beside a set of short channel timings.
 */
#include "stream_pictures.h"

#include <stdexcept>

namespace pv::viewercontrol::testing {

const std::vector<testkit::Mpeg4Picture>& TenSecondStream() {
    // A throw leaves the static unset, so the next call tries again.
    static const std::vector<testkit::Mpeg4Picture> pictures = [] {
        auto made = testkit::PatternMpeg4Pictures(250, 176, 144, 25);
        if (made.size() != 250) {
            throw std::runtime_error("ffmpeg did not make the ten-second stream");
        }
        return made;
    }();
    return pictures;
}

ChannelTimings QuickTimings() {
    using namespace std::chrono_literals;
    ChannelTimings t;
    t.connectTimeout = 5s;
    t.idleLimit = 30;
    t.rendererWait = 1s;
    t.lateReconnectDelay = 200ms;
    t.rendererNotReadyDelay = 100ms;
    t.streamStartFailedDelay = 200ms;
    t.keepAlivePeriod = 200ms;
    return t;
}

std::vector<testkit::Mpeg4Picture> FirstPictures(std::size_t count) {
    const auto& all = TenSecondStream();
    // A count above 250 gives the whole stream.
    return {all.begin(), all.begin() + static_cast<std::ptrdiff_t>(std::min(count, all.size()))};
}

}  // namespace pv::viewercontrol::testing
