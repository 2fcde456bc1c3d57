/*
 * Turns a value into a marker followed by hex text, and back again. The bytes behind the hex are
 * an eight-byte nonce, the ciphertext and an eight-byte check value. Protecting derives separate
 * stream and check keys from the value key, encrypts under a fresh nonce and computes the check
 * value over nonce and ciphertext. Unprotecting recomputes that check value first and decrypts
 * only when it matches.
 */
#include "pv/ini/value_protection.h"

#include <cstdint>
#include <random>

#include "pv/base/hex.h"
#include "siphash.h"

namespace pv::ini {

namespace {

constexpr std::size_t kNonceSize = 8;
constexpr std::size_t kCheckSize = 8;

// Two keys derived from the value key: one for the key stream, one for the
// check value.
struct DerivedKeys {
    SipKey stream;
    SipKey check;
};

// Each label yields a different 64-bit half from the same value key. Changing a label or the
// constant makes values that are already stored fail their check.
DerivedKeys Derive(std::string_view value_key) {
    constexpr SipKey kDerive{0x5076496e69563150ULL, 0x70726f7465637431ULL};
    const std::string k(value_key);
    return {{SipHash24(kDerive, "stream-a:" + k), SipHash24(kDerive, "stream-b:" + k)},
            {SipHash24(kDerive, "check-a:" + k), SipHash24(kDerive, "check-b:" + k)}};
}

std::string Bytes(std::uint64_t value) {
    std::string out(8, '\0');
    for (std::size_t i = 0; i < 8; ++i) {
        out[i] = static_cast<char>((value >> (8 * i)) & 0xff);
    }
    return out;
}

// XOR undoes itself, so this one function both encrypts and decrypts. Each block number gives
// eight stream bytes: 20 bytes of data use blocks 0, 1 and 2, the last for four bytes only. The
// output is as long as the input.
std::string ApplyKeyStream(const SipKey& key, std::string_view nonce, std::string_view data) {
    std::string out(data);
    std::uint64_t block = 0;
    for (std::size_t i = 0; i < out.size(); i += 8, ++block) {
        const std::string stream = Bytes(SipHash24(key, std::string(nonce) + Bytes(block)));
        for (std::size_t j = 0; j < 8 && i + j < out.size(); ++j) {
            out[i + j] = static_cast<char>(out[i + j] ^ stream[j]);
        }
    }
    return out;
}

std::string CheckValue(const SipKey& key, std::string_view nonce, std::string_view cipher) {
    return Bytes(SipHash24(key, std::string(nonce) + std::string(cipher)));
}

std::string NewNonce() {
    std::random_device random;
    std::string nonce;
    while (nonce.size() < kNonceSize) {
        nonce += Bytes((static_cast<std::uint64_t>(random()) << 32) ^ random());
    }
    nonce.resize(kNonceSize);
    return nonce;
}

}  // namespace

std::string ProtectValue(std::string_view value, std::string_view value_key) {
    const DerivedKeys keys = Derive(value_key);
    const std::string nonce = NewNonce();
    const std::string cipher = ApplyKeyStream(keys.stream, nonce, value);
    return std::string(kProtectedMarker) +
           base::ToHex(nonce + cipher + CheckValue(keys.check, nonce, cipher));
}

bool IsProtectedForm(std::string_view text) {
    if (text.substr(0, kProtectedMarker.size()) != kProtectedMarker) {
        return false;
    }
    const std::string_view hex = text.substr(kProtectedMarker.size());
    // The minimum is 32 hex digits, nonce and check value alone, which is how an empty value looks
    // when protected.
    return hex.size() >= 2 * (kNonceSize + kCheckSize) && base::FromHex(hex).has_value();
}

std::optional<std::string> UnprotectValue(std::string_view text, std::string_view value_key) {
    // Text that is not in the protected form comes back unchanged, so an empty result means only
    // that the check value did not match.
    if (!IsProtectedForm(text)) {
        return std::string(text);
    }
    const std::string raw = *base::FromHex(text.substr(kProtectedMarker.size()));
    const std::string_view all(raw);
    const std::string_view nonce = all.substr(0, kNonceSize);
    // The length test in IsProtectedForm keeps this subtraction from wrapping below zero.
    const std::string_view cipher = all.substr(kNonceSize, all.size() - kNonceSize - kCheckSize);
    const std::string_view check = all.substr(all.size() - kCheckSize);
    const DerivedKeys keys = Derive(value_key);
    if (CheckValue(keys.check, nonce, cipher) != check) {
        return std::nullopt;
    }
    return ApplyKeyStream(keys.stream, nonce, cipher);
}

}  // namespace pv::ini
