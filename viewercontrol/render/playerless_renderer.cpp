/*
 * Takes each pushed frame without keeping it, watching only for the codec 0 picture that turns the
 * initialised flag on.
 */
#include "viewercontrol/render/playerless_renderer.h"

namespace pv::viewercontrol {

bool OpensSequence(std::span<const uint8_t> picture) {
    // The size test comes first, so shorter pictures are never indexed.
    return picture.size() >= 4 && picture[0] == 0 && picture[1] == 0 && picture[2] == 1 &&
           (picture[3] == 0x00 || picture[3] == 0xB3);
}

bool PlayerlessRenderer::Push(const StreamFrameHeader& header,
                              std::shared_ptr<const VideoBody> body) {
    if (header.codec == 0 && OpensSequence(body->data())) {
        initialised_ = true;
    }
    return true;
}

}  // namespace pv::viewercontrol
