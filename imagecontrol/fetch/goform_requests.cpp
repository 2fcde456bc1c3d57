/*
 * Builds the GET that a family-4 stream repeats and computes how far to stretch or shorten the gap
 * between repeats. The line-break check and the request cut the account through the same helpers,
 * so the text tested is the text sent.
 */
#include "imagecontrol/fetch/goform_requests.h"

#include <algorithm>

namespace pv::imagecontrol::fetch {

namespace {

std::string StreamUser(const http::HttpSettings& settings) {
    return settings.userName.substr(0, 12);
}

std::string StreamAuthorization(const http::HttpSettings& settings,
                                http::AuthorizationCache& authorization) {
    return authorization.ValueFor(StreamUser(settings), settings.password.substr(0, 8));
}

}  // namespace

bool GoformAccountHasLineBreak(const http::HttpSettings& settings,
                               http::AuthorizationCache& authorization) {
    return http::HasLineBreak(StreamUser(settings)) ||
           http::HasLineBreak(StreamAuthorization(settings, authorization));
}

std::optional<std::string> GoformStreamRequest(const http::HttpSettings& settings,
                                               std::string_view path,
                                               http::AuthorizationCache& authorization) {
    const http::Route route = http::ChooseRoute(settings);
    const std::string user = StreamUser(settings);
    std::optional<std::string> head =
        http::RequestHead("GET", path, settings, route.viaProxy, true);
    if (!head || GoformAccountHasLineBreak(settings, authorization)) {
        return std::nullopt;
    }
    const std::string value = StreamAuthorization(settings, authorization);
    return *head + "User-Agent: " + user + "\r\n" + "Authorization: Basic " + value + "\r\n" +
           "Connection: Keep-Alive\r\n" + "Pragma: no-cache\r\n" +
           "Cache-Control: no-cache\r\n\r\n";
}

// Four outstanding requests are the balance point and give 0; with m = 40, n = 2 gives -80 and n =
// 6 gives 160.
int64_t RequestExtraDelay(int n, int64_t m) {
    if (n > 10) {
        // The excess counts squared: n = 12 with m = 200 gives 2 * 2 * 1000 = 4000.
        const int64_t over = n - 10;
        return over * over * std::max<int64_t>(m, 1000);
    }
    if (n >= 9) {
        return (n - 8) * std::max<int64_t>(m, 30);
    }
    if (n >= 5) {
        // Below 10 ms the measurement is replaced by a flat 10 per request, so n = 6 with m = 0
        // still gives 20.
        return m < 10 ? (n - 4) * 10 : (n - 4) * 2 * m;
    }
    return m < 10 ? (n - 4) * 10 : (n - 4) * m;
}

}  // namespace pv::imagecontrol::fetch
