/*
 * Builds the request texts for the CGI exchanges and the text post. ChooseRoute decides between
 * the camera and the proxy, and that choice must be passed on as viaProxy, since it changes the
 * request line and adds proxy headers. Both builders start from RequestHead, add their own
 * headers, then a blank line and any body. They return nullopt if a checked text contains a line
 * break.
 */
#include "imagecontrol/http/http_request.h"

#include "pv/base/base64.h"

namespace pv::http {
namespace {

constexpr std::string_view kCrLf = "\r\n";
constexpr size_t kAuthorizationCacheField = 260;  // DeviceSerialNo, with its terminator

std::string Credentials(std::string_view userName, std::string_view password) {
    std::string text(userName);
    text += ':';
    text += password;
    return text;
}

void AddLine(std::string& request, std::string_view a, std::string_view b = {}) {
    request += a;
    request += b;
    request += kCrLf;
}

}  // namespace

Route ChooseRoute(const HttpSettings& s) {
    // The proxy is skipped when it is off, or when the camera is local and the bypass is set; one
    // of those two flags alone is not enough.
    bool straight = s.enableProxy == 0 || (s.localCamera != 0 && s.bypassProxyServer != 0);
    if (straight) {
        return Route{false, s.remoteHost, s.remotePort};
    }
    return Route{true, s.proxyServerAddress, s.proxyPort};
}

bool HasLineBreak(std::string_view text) {
    return text.find_first_of("\r\n") != std::string_view::npos;
}

std::optional<std::string> RequestHead(std::string_view method, std::string_view path,
                                       const HttpSettings& s, bool viaProxy, bool addSlash) {
    // A line break would end the request line early and turn the rest into extra header lines. The
    // host is checked only when it is written, which is on the proxy route.
    if (HasLineBreak(path) || (viaProxy && HasLineBreak(s.remoteHost))) {
        return std::nullopt;
    }
    // "cgi/a" becomes "GET /cgi/a HTTP/1.0", while "/cgi/a" gets no second slash.
    std::string slash = addSlash && !path.starts_with('/') ? "/" : "";
    std::string head(method);
    if (viaProxy) {
        head += " HTTP://" + s.remoteHost + ":" + std::to_string(s.remotePort);
    } else {
        head += ' ';
    }
    head += slash;
    head += path;
    AddLine(head, " HTTP/1.0");
    if (viaProxy) {
        AddLine(head, "Proxy-Connection: Keep-Alive");
        AddLine(head, "Host: ", s.remoteHost);
    }
    return head;
}

std::string AuthorizationValue(std::string_view userName, std::string_view password,
                               std::string& deviceSerialNo) {
    std::string credentials = Credentials(userName, password);
    // A non-empty deviceSerialNo is returned as it is, so changed credentials take effect only
    // after it has been emptied. A size below 2 means just the colon, with no user name or
    // password, and gives an empty value.
    if (!deviceSerialNo.empty() || credentials.size() < 2) {
        return deviceSerialNo;
    }
    std::string encoded = base::Base64Encode(credentials);
    // Base64 makes 4 characters from every 3 bytes: 192 bytes of credentials give 256 characters
    // and are cached, 193 give 260 and are only returned.
    if (encoded.size() < kAuthorizationCacheField) {
        deviceSerialNo = encoded;
    }
    return encoded;
}

std::string PlainAuthorizationValue(std::string_view userName, std::string_view password) {
    return base::Base64Encode(Credentials(userName, password));
}

std::optional<std::string> BuildCgiRequest(CgiRequestKind kind, const HttpSettings& s,
                                           bool viaProxy, std::string_view path,
                                           std::string_view authorization, std::string_view body) {
    // Both texts go into header lines below, so they are checked for the same reason as the path.
    if (HasLineBreak(s.userName) || HasLineBreak(authorization)) {
        return std::nullopt;
    }
    std::optional<std::string> request =
        RequestHead(kind == CgiRequestKind::PostCgi ? "POST" : "GET", path, s, viaProxy, true);
    if (!request) {
        return std::nullopt;
    }
    if (kind == CgiRequestKind::PostCgi) {
        AddLine(*request, "Content-Type: text/plain");
    }
    AddLine(*request, "User-Agent: ", s.userName);
    AddLine(*request, "Authorization: Basic ", authorization);
    if (kind == CgiRequestKind::GetCgi) {
        AddLine(*request, "Connection: Keep-Alive");
        AddLine(*request, "Pragma: no-cache");
        AddLine(*request, "Cache-Control: no-cache");
    }
    if (kind == CgiRequestKind::PostCgi) {
        // Counts bytes of the body alone, which follows the blank line with nothing after it.
        AddLine(*request, "Content-Length: ", std::to_string(body.size()));
    }
    *request += kCrLf;
    if (kind == CgiRequestKind::PostCgi) {
        *request += body;
    }
    return request;
}

std::optional<std::string> BuildPostTextRequest(const HttpSettings& s, bool viaProxy,
                                                std::string_view path, std::string_view body) {
    // No slash is added here, so the caller's path is sent exactly as given.
    std::optional<std::string> request = RequestHead("POST", path, s, viaProxy, false);
    if (!request) {
        return std::nullopt;
    }
    AddLine(*request, "Content-Type: text/plain");
    AddLine(*request, "User-Agent: USER");
    AddLine(*request, "Authorization: Basic ", PlainAuthorizationValue(s.userName, s.password));
    // The 4 covers the two line ends sent after the body: "abc" is announced as 7.
    AddLine(*request, "Content-Length: ", std::to_string(body.size() + 4));
    *request += kCrLf;
    *request += body;
    *request += "\r\n\r\n";
    return request;
}

}  // namespace pv::http
