// The debug output of the suite's libraries: diagnostics for a developer,
// one line per call on the standard error stream, written only when the
// environment variable PV_DEBUG_OUTPUT is set to a non-empty value.
//
// Every line passes through MaskSecrets first, so a password, an
// authorization value or a cookie that a camera page or a request holds never
// reaches the output.
#pragma once

#include <string>
#include <string_view>

namespace pv::base {

// True while PV_DEBUG_OUTPUT is set to a non-empty value.
bool DebugOutputOn();

// Writes "[source] text" when debug output is on; masks secrets.
void DebugLine(std::string_view source, std::string_view text);

// The text with the values of credentials replaced by "***":
// - the rest of the line behind the header names Authorization,
//   Proxy-Authorization, Cookie and Set-Cookie and the SMTP command
//   AUTH PLAIN;
// - the value of every name=value or name: value pair whose name contains
//   "pass", "pw", "token", "secret", "cookie", "psk" or "key" (PW=,
//   user_pw=, psk=, key=, WEPKey1=, WPAPSK=), up to the next '&', ';',
//   blank or line end;
// - the password of an account entry "User1=name:password" (the name stays).
// Names match regardless of letter case.
std::string MaskSecrets(std::string_view text);

}  // namespace pv::base
