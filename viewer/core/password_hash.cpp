/*
 * Makes and checks salted password hashes through the system's crypt library. A hash carries its
 * method, cost and salt in its own text, so checking a password means hashing it again with the
 * stored hash as the setting and comparing the two results.
 */
#include "pv/viewer/core/password_hash.h"

#include <crypt.h>

#include <cstring>
#include <memory>

namespace pv::viewer {

namespace {

// yescrypt, the default method of the system's crypt.
constexpr std::string_view kMethodPrefix = "$y$";

bool HasNul(std::string_view text) {
    return text.find('\0') != std::string_view::npos;
}

}  // namespace

std::optional<std::string> HashPassword(std::string_view password) {
    // crypt_r takes a C string and would stop at the first NUL, so without this test "ab", NUL,
    // "cd" would hash like "ab".
    if (HasNul(password)) {
        return std::nullopt;
    }
    char salt[CRYPT_GENSALT_OUTPUT_SIZE];
    // A null random source makes crypt_gensalt take its salt from the
    // system's random generator.
    if (crypt_gensalt_rn(kMethodPrefix.data(), 0, nullptr, 0, salt, sizeof salt) == nullptr) {
        return std::nullopt;
    }
    // crypt_data is large, so it lives on the heap. The result of crypt_r points into it and is
    // copied before it is freed.
    auto data = std::make_unique<crypt_data>();
    const std::string text(password);
    const char* hash = crypt_r(text.c_str(), salt, data.get());
    // crypt reports failure by a null pointer or by a text that starts with '*'.
    if (hash == nullptr || hash[0] == '*') {
        return std::nullopt;
    }
    return std::string(hash);
}

bool IsPasswordHash(std::string_view text) {
    return text.starts_with(kMethodPrefix) && !HasNul(text) &&
           text.find_first_of(" \t\r\n") == std::string_view::npos && text.size() > 20;
}

bool VerifyPassword(std::string_view password, std::string_view hash) {
    if (!IsPasswordHash(hash) || HasNul(password)) {
        return false;
    }
    auto data = std::make_unique<crypt_data>();
    const std::string text(password);
    const std::string setting(hash);
    const char* made = crypt_r(text.c_str(), setting.c_str(), data.get());
    // Equal lengths are needed before the loop, which reads both texts by the same index.
    if (made == nullptr || made[0] == '*' || std::strlen(made) != hash.size()) {
        return false;
    }
    unsigned char difference = 0;
    for (std::size_t i = 0; i < hash.size(); ++i) {
        difference |= static_cast<unsigned char>(made[i] ^ hash[i]);
    }
    return difference == 0;
}

}  // namespace pv::viewer
