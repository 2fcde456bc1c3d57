#include "codec/picture_split.h"

#include "codec/start_code.h"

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
    const size_t size = stream.size();
    size_t i = 0;
    for (;;) {
        i = FindStartCode(stream, i);
        if (i + 3 >= size) {
            break;  // no start code with its code byte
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
        i += 3;
    }
    if (vopSeen && end > pictureStart) {
        pictures.push_back({pictureStart, end - pictureStart});
    }
    return pictures;
}

}  // namespace pv::codec
