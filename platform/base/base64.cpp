/*
 * Converts between bytes and Base64 text. Both directions share one alphabet: the encoder indexes
 * it directly, and the decoder uses a reverse table built from it at compile time.
 */
#include "pv/base/base64.h"

#include <array>
#include <cstdint>

namespace pv::base {
namespace {

constexpr std::string_view kAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr std::array<int8_t, 256> MakeDecodeTable() {
    std::array<int8_t, 256> table{};
    // Zero is the value of 'A', so characters outside the alphabet need the distinct mark -1.
    for (auto& v : table) {
        v = -1;
    }
    for (size_t i = 0; i < kAlphabet.size(); ++i) {
        table[static_cast<uint8_t>(kAlphabet[i])] = static_cast<int8_t>(i);
    }
    return table;
}
constexpr std::array<int8_t, 256> kDecode = MakeDecodeTable();

}  // namespace

std::string Base64Encode(std::string_view bytes) {
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        uint32_t v = static_cast<uint8_t>(bytes[i]) << 16 |
                     static_cast<uint8_t>(bytes[i + 1]) << 8 | static_cast<uint8_t>(bytes[i + 2]);
        out += kAlphabet[v >> 18 & 63];
        out += kAlphabet[v >> 12 & 63];
        out += kAlphabet[v >> 6 & 63];
        out += kAlphabet[v & 63];
    }
    size_t left = bytes.size() - i;
    // One or two bytes are left over and are padded with zero bits: "M" (77) splits into 19 and
    // 16, giving "TQ==".
    if (left > 0) {
        uint32_t v = static_cast<uint8_t>(bytes[i]) << 16;
        if (left == 2) {
            v |= static_cast<uint8_t>(bytes[i + 1]) << 8;
        }
        out += kAlphabet[v >> 18 & 63];
        out += kAlphabet[v >> 12 & 63];
        out += left == 2 ? kAlphabet[v >> 6 & 63] : '=';
        out += '=';
    }
    return out;
}

std::optional<std::string> Base64Decode(std::string_view text) {
    size_t end = text.find('=');
    if (end == std::string_view::npos) {
        end = text.size();
    }
    std::string out;
    out.reserve(end / 4 * 3 + 2);
    uint32_t acc = 0;
    int bits = 0;
    for (size_t i = 0; i < end; ++i) {
        int8_t v = kDecode[static_cast<uint8_t>(text[i])];
        if (v < 0) {
            return std::nullopt;
        }
        // At most 6 bits wait from before, so 12 are needed at once and the mask only drops bits
        // already output.
        acc = (acc << 6 | static_cast<uint32_t>(v)) & 0xFFFFFF;
        bits += 6;
        // For "TQ", 19 * 64 + 16 = 1232 holds 12 bits; shifted right by 4 it gives 77, "M". Bits
        // left at the end are dropped unchecked.
        if (bits >= 8) {
            bits -= 8;
            out += static_cast<char>(acc >> bits & 0xFF);
        }
    }
    return out;
}

}  // namespace pv::base
