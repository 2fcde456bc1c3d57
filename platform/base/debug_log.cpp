#include "pv/base/debug_log.h"

#include <array>
#include <cstdio>
#include <cstdlib>

#include "pv/base/text.h"

namespace pv::base {

namespace {

// Header fields and commands whose whole value is a credential.
constexpr std::array<std::string_view, 5> kSecretHeaders = {
    "Proxy-Authorization:", "Authorization:", "Set-Cookie:", "Cookie:", "AUTH PLAIN"};

// Parts of a field name that mark its value as a credential: passwords
// ("pass", "pw": PW, user_pw, pwd), tokens, cookies and wireless keys
// ("psk": WPAPSK; "key": key, WEPKey1).
constexpr std::array<std::string_view, 7> kSecretNameParts = {"pass",   "pw",  "token", "secret",
                                                              "cookie", "psk", "key"};

// A camera's account entry "User1=name:password": the name stays, the
// password goes.
bool IsAccountEntry(std::string_view name) {
    if (name.size() <= 4 || !StartsWithIgnoreCase(name, "user")) {
        return false;
    }
    for (const char c : name.substr(4)) {
        if (c < '0' || c > '9') {
            return false;
        }
    }
    return true;
}

bool EndsValue(char c) {
    return c == '&' || c == ';' || c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool IsNameChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-' || c == '.' || c == '[' || c == ']';
}

// The header at `at` whose value runs to the line end, if one starts there.
std::size_t SecretHeaderAt(std::string_view text, std::size_t at) {
    for (std::string_view name : kSecretHeaders) {
        if (StartsWithIgnoreCase(text.substr(at), name)) {
            return name.size();
        }
    }
    return 0;
}

}  // namespace

bool DebugOutputOn() {
    const char* value = std::getenv("PV_DEBUG_OUTPUT");
    return value != nullptr && *value != '\0';
}

std::string MaskSecrets(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        if (const std::size_t header = SecretHeaderAt(text, i); header != 0) {
            out.append(text.substr(i, header));
            i += header;
            const std::size_t end = std::min(text.find_first_of("\r\n", i), text.size());
            out += " ***";
            i = end;
            continue;
        }
        if (!IsNameChar(text[i])) {
            out += text[i++];
            continue;
        }
        // A name, then '=' or ':' and a value.
        std::size_t nameEnd = i;
        while (nameEnd < text.size() && IsNameChar(text[nameEnd])) {
            ++nameEnd;
        }
        const std::string_view name = text.substr(i, nameEnd - i);
        out.append(name);
        i = nameEnd;
        if (i >= text.size() || (text[i] != '=' && text[i] != ':')) {
            continue;
        }
        bool secret = false;
        for (std::string_view part : kSecretNameParts) {
            secret = secret || FindIgnoreCase(name, part).has_value();
        }
        const bool account = !secret && IsAccountEntry(name);
        out += text[i++];
        if (!secret && !account) {
            continue;
        }
        while (i < text.size() && text[i] == ' ') {
            out += text[i++];
        }
        std::size_t end = i;
        while (end < text.size() && !EndsValue(text[end])) {
            ++end;
        }
        if (account) {
            // The name up to the colon is kept.
            const std::size_t colon = text.substr(i, end - i).find(':');
            if (colon == std::string_view::npos) {
                continue;
            }
            out.append(text.substr(i, colon + 1));
            i += colon + 1;
        }
        if (end > i) {
            out += "***";
        }
        i = end;
    }
    return out;
}

void DebugLine(std::string_view source, std::string_view text) {
    if (!DebugOutputOn()) {
        return;
    }
    std::string line = "[" + std::string(source) + "] " + MaskSecrets(text) + "\n";
    std::fputs(line.c_str(), stderr);
}

}  // namespace pv::base
