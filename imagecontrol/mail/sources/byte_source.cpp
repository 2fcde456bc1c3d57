/*
 * Turns an origin and an offset into an absolute position for the Seek methods, or -1.
 */
#include "imagecontrol/mail/byte_source.h"

namespace pv::mail {

int64_t SeekTarget(int64_t position, int64_t length, int64_t offset, int origin) {
    int64_t target = 0;
    switch (origin) {
        case kSeekStart:
            target = offset;
            break;
        case kSeekCurrent:
            target = position + offset;
            break;
        case kSeekEnd:
            // With length 100, offset 10 gives 90; offset -1 gives 101, refused below.
            target = length - offset;
            break;
        default:
            return -1;
    }
    return target < 0 || target > length ? -1 : target;
}

}  // namespace pv::mail
