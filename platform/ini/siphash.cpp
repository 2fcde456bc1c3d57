/*
 * Hashes a byte string under a 128-bit key by running it through a state of four 64-bit words.
 * SipHash24 seeds the state from the key, absorbs the input in eight-byte little-endian words,
 * then a last word that carries the leftover bytes and the length, and mixes four more rounds
 * before folding the state into one value.
 */
#include "siphash.h"

#include <bit>

namespace pv::ini {

namespace {

struct SipState {
    std::uint64_t v0, v1, v2, v3;

    void Round() {
        v0 += v1;
        v1 = std::rotl(v1, 13);
        v1 ^= v0;
        v0 = std::rotl(v0, 32);
        v2 += v3;
        v3 = std::rotl(v3, 16);
        v3 ^= v2;
        v0 += v3;
        v3 = std::rotl(v3, 21);
        v3 ^= v0;
        v2 += v1;
        v1 = std::rotl(v1, 17);
        v1 ^= v2;
        v2 = std::rotl(v2, 32);
    }

    void Absorb(std::uint64_t m) {
        v3 ^= m;
        Round();
        Round();
        v0 ^= m;
    }
};

std::uint64_t LoadLittleEndian(std::string_view bytes) {
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < bytes.size() && i < 8; ++i) {
        // The unsigned cast keeps a byte such as 0x80 from sign-extending over the higher ones.
        value |= static_cast<std::uint64_t>(static_cast<unsigned char>(bytes[i])) << (8 * i);
    }
    return value;
}

}  // namespace

std::uint64_t SipHash24(const SipKey& key, std::string_view data) {
    SipState s{key[0] ^ 0x736f6d6570736575ULL, key[1] ^ 0x646f72616e646f6dULL,
               key[0] ^ 0x6c7967656e657261ULL, key[1] ^ 0x7465646279746573ULL};
    const std::size_t whole = data.size() / 8 * 8;
    for (std::size_t i = 0; i < whole; i += 8) {
        s.Absorb(LoadLittleEndian(data.substr(i, 8)));
    }
    // The tail holds at most seven bytes, so the length byte on top never overlaps it: 19 bytes
    // give two whole words and a tail of three.
    std::uint64_t last = static_cast<std::uint64_t>(data.size() & 0xff) << 56;
    last |= LoadLittleEndian(data.substr(whole));
    s.Absorb(last);
    s.v2 ^= 0xff;
    for (int i = 0; i < 4; ++i) {
        s.Round();
    }
    return s.v0 ^ s.v1 ^ s.v2 ^ s.v3;
}

}  // namespace pv::ini
