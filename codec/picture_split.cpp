#include "codec/picture_split.h"

#include <cstring>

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
    const uint8_t* base = stream.data();
    size_t i = 0;
    while (i + 3 < size) {
        // Start codes end in a 1 byte, which is rare in coded data: look for
        // the next one with memchr, then check the two zeros before it.
        const auto* one = static_cast<const uint8_t*>(std::memchr(base + i + 2, 1, size - i - 3));
        if (one == nullptr) {
            break;
        }
        const auto at = static_cast<size_t>(one - base) - 2;
        if (base[at] != 0 || base[at + 1] != 0) {
            i = at + 1;
            continue;
        }
        i = at;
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
