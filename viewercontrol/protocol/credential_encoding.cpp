#include "viewercontrol/protocol/credential_encoding.h"

#include <array>
#include <cstdint>

namespace pv::viewercontrol {

namespace {

// One signed offset per position of the cycle of six; the cameras read the
// login with the same table.
constexpr std::array<int8_t, 6> kScramblerOffsets = {11, -3, 7, -9, 5, -1};

}  // namespace

std::string JoinCredentials(std::string_view user, std::string_view password,
                            std::string_view newPassword) {
    if (password.empty()) {
        return newPassword.empty() ? std::string(user) : std::string();
    }
    std::string joined = std::string(user) + ":" + std::string(password);
    if (!newPassword.empty()) {
        joined += ":" + std::string(newPassword);
    }
    return joined;
}

std::string ScrambleCredentials(std::string_view joined) {
    std::string out;
    out.reserve(joined.size());
    int position = 0;
    for (const char c : joined) {
        position = (position + 1) % 6;
        const int code = static_cast<int8_t>(c) + kScramblerOffsets[position] + position;
        out.push_back(static_cast<char>(static_cast<uint8_t>(code & 0xFF)));
    }
    return out;
}

}  // namespace pv::viewercontrol
