/*
 * Packs a user name and password into 20 fixed bytes and mixes them with an 80-byte challenge
 * table. The packed form is what the scrambler takes.
 */
#include "imagecontrol/discovery/credential_scramble.h"

#include <algorithm>

namespace pv::discovery {

namespace {

constexpr std::size_t kRounds = 2;
constexpr std::size_t kSecondHalf = kChallengeTableSize / 2;

// Each half of the key applies only if the lowest bit of the same half of value is set: value 0x01
// with key 0xAB gives 0x0A, the upper half staying 0.
uint8_t MixHalves(uint8_t value, uint8_t key) {
    uint8_t out = value;
    if ((value & 0x01) != 0) {
        out ^= key & 0x0F;
    }
    if ((value & 0x10) != 0) {
        out ^= key & 0xF0;
    }
    return out;
}

}  // namespace

Credentials PackCredentials(std::string_view userName, std::string_view password) {
    Credentials packed{};
    std::copy_n(userName.begin(), std::min(userName.size(), kUserNameBytes), packed.begin());
    // The password starts at byte 12 however short the name is.
    std::copy_n(password.begin(), std::min(password.size(), kPasswordBytes),
                packed.begin() + kUserNameBytes);
    return packed;
}

Credentials ScrambleCredentials(const Credentials& credentials, const ChallengeTable& table) {
    static_assert(kRounds * kCredentialsSize == kSecondHalf);
    Credentials out = credentials;
    for (std::size_t round = 0; round < kRounds; ++round) {
        for (std::size_t i = 0; i < kCredentialsSize; ++i) {
            const std::size_t k = round * kCredentialsSize + i;
            // Round 1 works on the result of round 0, so the rounds cannot be swapped. Byte 5 uses
            // table bytes 5 and 45, then 25 and 65.
            out[i] = MixHalves(static_cast<uint8_t>(out[i] ^ table[k]), table[kSecondHalf + k]);
        }
    }
    return out;
}

}  // namespace pv::discovery
