// The bit layouts of the configuration words that cameras of families 0 and
// 1 keep for their address mode and their wireless security, read into the
// values the wizard's pages use. Pure functions; no control is called here.
#pragma once

#include <array>
#include <cstdint>

namespace pv::wizard {

// The WEP flag word (16 bits): key 1's length in the low byte (0, 5 or 13
// bytes), bit 8 keys in HEX, bits 9 and 10 the default key, bit 15 WEP on.
struct WepFlagWord {
    std::int16_t word = 0;

    int Key1Length() const;
    bool HexKeys() const;
    int DefaultKey() const;  // 0 to 3: bit 9 + 2 x bit 10
    bool WepOn() const;
};

// The lengths of WEP keys 2, 3 and 4: bytes 0, 1 and 2 of the key-length word.
std::array<int, 3> OtherKeyLengths(std::int32_t keyLengths);

// The lengths of all four keys: key 1 from the flag word, keys 2 to 4 from
// the key-length word.
std::array<int, 4> FourKeyLengths(WepFlagWord flags, std::int32_t keyLengths);

// The key size of the newer wireless pages: 0 (64-bit) when a key is 5 bytes
// long or no key has a length, else 1 (128-bit).
int NewerPagesKeySize(const std::array<int, 4>& lengths);

// The WPA flag word: bit 0 WEP in use, bit 1 a WPA pre-shared key in use.
struct WpaFlagWord {
    std::int32_t word = 0;

    bool WepInUse() const;
    bool PreSharedKeyInUse() const;
};

// The address mode word: bit 0 a fixed address; bits 1 and 10 both set DHCP.
struct AddressModeWord {
    std::int32_t word = 0;

    bool FixedAddress() const;
    bool Dhcp() const;
};

}  // namespace pv::wizard
