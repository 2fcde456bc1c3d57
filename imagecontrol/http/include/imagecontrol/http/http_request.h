// The exact bytes of the camera requests: the route (straight to the camera
// or through the proxy), the request line in both forms, the header lines of
// each operation, and the Basic authorization value with its cache.
//
// Requests are built in growable strings, so long user names, paths or
// bodies cannot overflow anything. A text that would carry CR or LF into the
// request line or a header line is refused (the builders return nullopt), so
// no host or camera text can add header lines of its own.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace pv::http {

// The object's fields that one request reads, taken as a copy at its start.
struct HttpSettings {
    std::string remoteHost;
    int remotePort = 0;
    int enableProxy = 0;
    int localCamera = 0;
    int bypassProxyServer = 0;
    std::string proxyServerAddress;
    int proxyPort = 0;
    int connTimeOut = 3;  // seconds
    int timeOut = 3;      // seconds, per wait
    std::string userName;
    std::string password;
};

struct Route {
    bool viaProxy = false;
    std::string host;  // connect target
    int port = 0;
};

// Straight when EnableProxy is 0, or when LocalCamera and BypassProxyServer
// are both nonzero; any nonzero value counts as on.
Route ChooseRoute(const HttpSettings& settings);

bool HasLineBreak(std::string_view text);

// "GET /path HTTP/1.0" straight, or the absolute form through the proxy
// followed by its "Proxy-Connection" and "Host" lines; every line ends with
// CR LF. With addSlash a path without a leading '/' gets one.
std::optional<std::string> RequestHead(std::string_view method, std::string_view path,
                                       const HttpSettings& settings, bool viaProxy, bool addSlash);

// The Basic value of the CGI requests: the cached `deviceSerialNo` when it is
// not empty or the credentials text (user:password) is shorter than 2
// characters; else the Base64 of the credentials, which is also cached in
// `deviceSerialNo` when it is shorter than its 260-byte field.
std::string AuthorizationValue(std::string_view userName, std::string_view password,
                               std::string& deviceSerialNo);

// The Base64 of user:password without the cache.
std::string PlainAuthorizationValue(std::string_view userName, std::string_view password);

enum class CgiRequestKind {
    GetCgi,    // full header set with Keep-Alive and no-cache lines
    GetCgiEx,  // User-Agent and Authorization only
    PostCgi,   // text/plain body with its length
};

std::optional<std::string> BuildCgiRequest(CgiRequestKind kind, const HttpSettings& settings,
                                           bool viaProxy, std::string_view path,
                                           std::string_view authorization,
                                           std::string_view body = {});

// The command POST: fixed User-Agent "USER", the plain Base64 of the
// credentials, a length of the body plus 4, then the body and CR LF CR LF.
// The path is used as given.
std::optional<std::string> BuildPostTextRequest(const HttpSettings& settings, bool viaProxy,
                                                std::string_view path, std::string_view body);

}  // namespace pv::http
