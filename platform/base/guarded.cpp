#include "pv/base/guarded.h"

#include <algorithm>

namespace pv::base {

std::string CutToField(std::string_view text, std::size_t fieldSize) {
    if (fieldSize == 0) {
        return {};
    }
    const std::size_t nul = text.find('\0');
    if (nul != std::string_view::npos) {
        text = text.substr(0, nul);
    }
    std::size_t length = std::min(text.size(), fieldSize - 1);
    // Step back over UTF-8 continuation bytes so that a cut never leaves half
    // a character behind.
    if (length < text.size()) {
        while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80) {
            --length;
        }
    }
    return std::string(text.substr(0, length));
}

}  // namespace pv::base
