/*
 * Wraps the Base64 coder with fixed size limits and answers text that cannot be decoded, or
 * decodes too long, with a fixed word.
 */
#include "imagecontrol/http/base64.h"

#include "pv/base/base64.h"

namespace pv::http {
namespace {

constexpr size_t kMemberInputLimit = 1023;
constexpr size_t kMemberEncodingLimit = 1024;
constexpr size_t kMemberDecodedLimit = 1023;
constexpr std::string_view kDecodeError = "ERROR";

}  // namespace

std::string Base64EnMember(std::string_view text) {
    std::string encoded = base::Base64Encode(text.substr(0, kMemberInputLimit));
    // 1023 input bytes encode to 1364 characters; the cut to 1024 keeps the encoding of the first
    // 768.
    if (encoded.size() > kMemberEncodingLimit) {
        encoded.resize(kMemberEncodingLimit);
    }
    return encoded;
}

std::string Base64DeMember(std::string_view text) {
    std::optional<std::string> decoded = base::Base64Decode(text);
    if (!decoded || decoded->size() > kMemberDecodedLimit) {
        return std::string(kDecodeError);
    }
    // The result ends before the first zero byte, as a C string would.
    size_t zero = decoded->find('\0');
    if (zero != std::string::npos) {
        decoded->resize(zero);
    }
    return *decoded;
}

}  // namespace pv::http
