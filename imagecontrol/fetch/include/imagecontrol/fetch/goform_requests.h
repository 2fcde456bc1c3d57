// What the family-4 streams (pictures and sound) share: the keep-alive GET
// they send again and again on one connection, and the pacing that keeps up
// to 16 of them in flight at the camera's own pace.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "imagecontrol/http/authorization_cache.h"
#include "imagecontrol/http/http_request.h"

namespace pv::imagecontrol::fetch {

inline constexpr int kMaxOutstandingRequests = 16;
// Connection attempts in a row before a stream gives up.
inline constexpr int kStreamConnectAttempts = 4;

// True when the account as the family-4 streams send it (the user name's
// first 12 characters and the authorization value) would add header lines.
bool GoformAccountHasLineBreak(const http::HttpSettings& settings,
                               http::AuthorizationCache& authorization);

// The request for `path` by the route rule: the account's first 12 and the
// password's first 8 characters in the Basic authorization. Nothing when a
// text would add header lines.
std::optional<std::string> GoformStreamRequest(const http::HttpSettings& settings,
                                               std::string_view path,
                                               http::AuthorizationCache& authorization);

// The extra delay between requests in milliseconds (negative shortens the
// base interval), from the requests outstanding and the measured time of the
// last answer.
int64_t RequestExtraDelay(int outstanding, int64_t measuredMs);

}  // namespace pv::imagecontrol::fetch
