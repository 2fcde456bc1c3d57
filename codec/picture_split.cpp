#include "codec/picture_split.h"

namespace pv::codec {
namespace {

constexpr uint8_t kVopCode = 0xB6;
constexpr uint8_t kSequenceEndCode = 0xB1;

}  // namespace

std::vector<PictureSpan> SplitPictures(std::span<const uint8_t> stream) {
    std::vector<PictureSpan> pictures;
    size_t pictureStart = 0;
    bool vopSeen = false;         // the current picture has its VOP start code
    bool nextStartKnown = false;  // a start code after that VOP was met
    size_t nextStart = 0;
    size_t end = stream.size();
    for (size_t i = 0; i + 3 < stream.size(); ++i) {
        if (stream[i] != 0 || stream[i + 1] != 0 || stream[i + 2] != 1) {
            continue;
        }
        const uint8_t code = stream[i + 3];
        if (vopSeen && !nextStartKnown) {
            nextStartKnown = true;
            nextStart = i;
        }
        if (code == kSequenceEndCode) {
            end = i;
            break;
        }
        if (code == kVopCode) {
            if (vopSeen) {
                pictures.push_back({pictureStart, nextStart - pictureStart});
                pictureStart = nextStart;
            }
            vopSeen = true;
            nextStartKnown = false;
        }
        i += 2;
    }
    if (vopSeen && end > pictureStart) {
        pictures.push_back({pictureStart, end - pictureStart});
    }
    return pictures;
}

}  // namespace pv::codec
