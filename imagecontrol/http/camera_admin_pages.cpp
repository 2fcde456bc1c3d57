/*
 * Reads and writes a camera's settings through short HTTP exchanges. An exchange chooses its route
 * and builds its request once, then connects, sends and reads on a new socket for each try until
 * the reply is accepted or the tries are used up. A request that cannot be built ends the call
 * before anything is sent. The parsers work only on the text they are given, so they can be run
 * again on a reply that is still growing. The calls block through their pauses and waits and keep
 * nothing from one call to the next.
 */
#include "imagecontrol/http/camera_admin_pages.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <thread>
#include <vector>

#include "imagecontrol/net/socket_client.h"

namespace pv::http {

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr std::string_view kCrLf = "\r\n";
constexpr std::string_view kHeadEnd = "\r\n\r\n";
constexpr std::size_t kDevInfoBodyBytes = 228;
constexpr std::size_t kDevInfoMinimum = 256;
constexpr std::size_t kDevInfoBuffer = 3000;
// The most that is read while looking for the end of the configuration reply's head; the start of
// the body may be among these bytes.
constexpr std::size_t kConfigHeadBytes = 200;
constexpr int kConfigReadTries = 3;
constexpr int kConfigWriteTries = 2;
constexpr int kDevInfoTries = 3;

bool Has(std::string_view text, std::string_view what) {
    return text.find(what) != std::string_view::npos;
}

// Ends its own line only. The request builders add one more CR LF to close the head.
std::string AuthLine(const HttpSettings& s) {
    return "Authorization: Basic " + PlainAuthorizationValue(s.userName, s.password) + "\r\n";
}

// The decimal number of `text` from `at` up to the first character that is
// not a digit; nullopt for none or a value above `limit`.
std::optional<long> NumberAt(std::string_view text, std::size_t at, long limit,
                             std::size_t* end = nullptr) {
    long value = 0;
    std::size_t i = at;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
        value = value * 10 + (text[i] - '0');
        // Tested after each digit, so a long number is given up early: with the limit 32767 the
        // text "40000" fails at its fifth digit.
        if (value > limit) {
            return std::nullopt;
        }
        ++i;
    }
    // No digit at all is a failure and not a zero, so "-5" and an empty value both give nullopt.
    if (i == at) {
        return std::nullopt;
    }
    if (end) {
        *end = i;
    }
    return value;
}

// The number after `name` up to `delimiter`.
std::optional<long> Field(std::string_view text, std::size_t& pos, std::string_view name,
                          std::string_view delimiter, long limit) {
    // The search starts at pos, which lets calls walk through a reply in order. An empty name is
    // found at pos itself, so the number must then begin exactly there; ParseClockReply relies on
    // this.
    const std::size_t at = text.find(name, pos);
    if (at == std::string_view::npos) {
        return std::nullopt;
    }
    std::size_t end = 0;
    const std::optional<long> value = NumberAt(text, at + name.size(), limit, &end);
    // The delimiter must follow the digits directly. This also rejects a number whose end has not
    // arrived yet, such as "12" cut from "125&".
    if (!value || text.substr(end, delimiter.size()) != delimiter) {
        return std::nullopt;
    }
    // Moves only on success: after "Compress=3&" the next search begins behind the "&".
    pos = end + delimiter.size();
    return value;
}

// A connection to the route; nullopt when the connect failed.
bool Open(net::SocketClient& socket, const Route& route, const HttpSettings& s) {
    if (socket.Connect(route.port, route.host.c_str(), s.connTimeOut) != 0) {
        return false;
    }
    socket.ClearReceiveBuffer();
    return true;
}

// A send that takes only part of the request counts as failed.
bool SendWhole(net::SocketClient& socket, const std::string& request) {
    return socket.SendAll(request.data(), static_cast<int>(request.size())) ==
           static_cast<int>(request.size());
}

// Appends what arrives to `reply` until `done` holds, `limit` bytes are
// held, the peer closes, or `quiet` passes without data.
void ReadUntil(net::SocketClient& socket, std::string& reply, std::size_t limit,
               std::chrono::milliseconds quiet,
               const std::function<bool(std::string_view)>& done = {}) {
    std::vector<char> piece(1024);
    // The reply is tested before the first wait, so text that already satisfies the condition or
    // fills the limit costs no time. The quiet time applies to each single wait, so a peer that
    // keeps sending can hold the loop for longer than that.
    while (reply.size() < limit && !(done && done(reply))) {
        const auto seconds = quiet.count() / 1000;
        // The wait is passed as seconds and microseconds: 2500 ms becomes 2 and 500,000.
        const auto micro = (quiet.count() % 1000) * 1000;
        if (socket.WaitForReceive(static_cast<long>(seconds), static_cast<long>(micro)) != 0) {
            return;
        }
        // Asks for no more than the room left, so the reply never grows past the limit.
        const int want = static_cast<int>(std::min(piece.size(), limit - reply.size()));
        const int got = socket.Receive(piece, want, 0);
        if (got <= 0) {
            return;
        }
        reply.append(piece.data(), static_cast<std::size_t>(got));
    }
}

// With the flag set, an enabled proxy is used whatever ChooseRoute decided; without it the
// decision of ChooseRoute stands.
Route IoRoute(const HttpSettings& s, bool proxyWheneverEnabled) {
    Route route = ChooseRoute(s);
    if (proxyWheneverEnabled && s.enableProxy != 0) {
        route = {true, s.proxyServerAddress, s.proxyPort};
    }
    return route;
}

}  // namespace

// ---- Requests.

std::optional<std::string> IdentifiedGetRequest(std::string_view path, const HttpSettings& s,
                                                bool viaProxy) {
    std::optional<std::string> head = RequestHead("GET", path, s, viaProxy, false);
    // The user name is also written into the User-Agent line, where a line break would begin a
    // header line of its own. Such a name gives no request.
    if (!head || HasLineBreak(s.userName)) {
        return std::nullopt;
    }
    *head += "User-Agent: " + s.userName + "\r\n" + AuthLine(s) + "\r\n";
    return head;
}

std::optional<std::string> ConfigPostRequest(const HttpSettings& s, bool viaProxy,
                                             std::span<const uint8_t> image) {
    // The remote host enters the text only on the proxy route, so it is tested only there.
    if (viaProxy && HasLineBreak(s.remoteHost)) {
        return std::nullopt;
    }
    std::string request;
    if (viaProxy) {
        // The proxy needs the full address in the request line and also gets the length and host
        // lines; the direct form is the bare request line.
        request =
            "POST HTTP://" + s.remoteHost + ":" + std::to_string(s.remotePort) +
            "/CONFIG.CGI HTTP/1.0\r\nContent-Length: " + std::to_string(kConfigCgiImageBytes) +
            "\r\nProxy-Connection: Keep-Alive\r\nHost: " + s.remoteHost + "\r\n";
    } else {
        request = "POST /CONFIG.CGI HTTP/1.0\r\n";
    }
    request += "User-Agent: " + std::string(kAdminUserAgent) + "\r\n";
    request += AuthLine(s) + "\r\n";
    request.append(image.begin(), image.end());
    // Fills a short image with zero bytes up to the fixed size: 100 bytes are followed by
    // kConfigCgiImageBytes - 100 zeros. The inner minimum keeps the subtraction from wrapping when
    // the image is longer.
    request.resize(
        request.size() + (kConfigCgiImageBytes - std::min(image.size(), kConfigCgiImageBytes)),
        '\0');
    return request;
}

namespace {

// A request of the I/O control page at `path` with the fixed User-Agent.
std::optional<std::string> IoPageRequest(std::string_view method, const std::string& path,
                                         const HttpSettings& s, bool viaProxy,
                                         const IoControlExtras& extras) {
    // The order is the common head, User-Agent, the optional lines, Authorization, the blank line
    // and then the body. An empty extra adds no line, because an empty line would end the head
    // before the Authorization line.
    std::optional<std::string> request = RequestHead(method, path, s, viaProxy, false);
    if (!request) {
        return std::nullopt;
    }
    *request += "User-Agent: " + std::string(kAdminUserAgent) + "\r\n";
    if (!extras.lengthAfterAgent.empty()) {
        *request += extras.lengthAfterAgent + "\r\n";
    }
    if (!extras.lineBeforeAuth.empty()) {
        *request += extras.lineBeforeAuth + "\r\n";
    }
    *request += AuthLine(s) + "\r\n";
    *request += extras.body;
    return request;
}

constexpr std::string_view kTriggerPage = "/IOCONTROL.CGI";

}  // namespace

// The query is appended as given, without any escaping: "Image" asks for
// /IOCONTROL.CGI?CGIQUaere=Image.
std::optional<std::string> IoControlRequest(std::string_view method, std::string_view query,
                                            const HttpSettings& s, bool viaProxy,
                                            const IoControlExtras& extras) {
    return IoPageRequest(method, "/IOCONTROL.CGI?CGIQUaere=" + std::string(query), s, viaProxy,
                         extras);
}

std::optional<std::string> TriggerReadRequest(const HttpSettings& s, bool viaProxy) {
    IoControlExtras extras;
    extras.lengthAfterAgent = "Content-length:0";
    return IoPageRequest("GET", std::string(kTriggerPage), s, viaProxy, extras);
}

std::optional<std::string> TriggerSetRequest(const HttpSettings& s, bool viaProxy, int32_t index,
                                             int32_t value) {
    IoControlExtras extras;
    // Index 2 with value 1 gives the body "Trigger2=1" and a blank line. Any other index leaves
    // the body empty, and a request is still built.
    if (index == 1 || index == 2) {
        extras.body = "Trigger" + std::to_string(index) + "=" + std::to_string(value) + "\r\n\r\n";
    }
    return IoPageRequest("POST", std::string(kTriggerPage), s, viaProxy, extras);
}

// ---- Replies.

std::optional<ImageValues> ParseImageReply(std::string_view reply) {
    const std::size_t status = reply.find("HTTP/1.0 200 OK\r\n");
    if (status == std::string_view::npos) {
        return std::nullopt;
    }
    // The end of the head is searched from the status line on, so text received before that line
    // does not matter.
    const std::size_t headEnd = reply.find(kHeadEnd, status);
    if (headEnd == std::string_view::npos) {
        return std::nullopt;
    }
    constexpr std::string_view kNames[] = {
        "Video_Mode=",    "Compress=", "Frame_Rate=", "Bright_cntl=",
        "Contrast_cntl=", "Hue_cntl=", "Light_Freq="};
    ImageValues values{};
    std::size_t pos = headEnd + kHeadEnd.size();
    // The names must appear in this order, because each search goes on where the last value ended.
    // The last value is closed by CR LF and the others by "&", so a reply cut inside the list
    // gives nullopt.
    for (std::size_t i = 0; i < 7; ++i) {
        const std::optional<long> value =
            Field(reply, pos, kNames[i], i + 1 < 7 ? std::string_view("&") : kCrLf, 32767);
        if (!value) {
            return std::nullopt;
        }
        // The limit of 32767 given to Field makes the value fit the 16-bit result.
        values[i] = static_cast<int16_t>(*value);
    }
    return values;
}

std::optional<TriggerValues> ParseTriggerReply(std::string_view reply) {
    if (!Has(reply, "HTTP/1.0 200 OK\r\n")) {
        return std::nullopt;
    }
    const std::size_t headEnd = reply.find(kHeadEnd);
    // A second blank line must follow the one that ends the head. It closes the body, so a reply
    // still on its way is not taken as complete.
    if (headEnd == std::string_view::npos ||
        reply.find(kHeadEnd, headEnd + kHeadEnd.size()) == std::string_view::npos) {
        return std::nullopt;
    }
    const std::string_view body = reply.substr(headEnd + kHeadEnd.size());
    constexpr std::string_view kFirst = "Trigger1=";
    constexpr std::string_view kSecond = "&Trigger2=";
    constexpr std::string_view kUpload = "&ImageUpload=";
    const std::size_t first = body.find(kFirst);
    // The search begins one character past the name, which leaves room for at least one digit. A
    // name that is not found passes its npos on, so the single test of the last one covers all
    // three.
    const std::size_t second =
        first == std::string_view::npos ? first : body.find(kSecond, first + kFirst.size() + 1);
    const std::size_t upload =
        second == std::string_view::npos ? second : body.find(kUpload, second + kSecond.size() + 1);
    if (upload == std::string_view::npos) {
        return std::nullopt;
    }
    // A sign or any other text where the number belongs fails the read.
    constexpr long kLimit = 2147483647L;
    // "Trigger1=1&Trigger2=0&ImageUpload=0" gives 1 and 0. The upload field has to be present, but
    // its value is not read.
    const std::optional<long> trigger1 = NumberAt(body, first + kFirst.size(), kLimit);
    const std::optional<long> trigger2 = NumberAt(body, second + kSecond.size(), kLimit);
    if (!trigger1 || !trigger2) {
        return std::nullopt;
    }
    return TriggerValues{static_cast<int32_t>(*trigger1), static_cast<int32_t>(*trigger2)};
}

ClockReply ParseClockReply(std::string_view reply) {
    ClockReply out;
    // The codes are looked for only near the start, where the status line has them at 9 to 11, so
    // the same digits in a later value do not count as a refusal. The password text counts
    // anywhere.
    const std::string_view first = reply.substr(0, std::min<std::size_t>(reply.size(), 20));
    if (Has(reply, "Password Error") || Has(first, "401") || Has(first, "407")) {
        out.kind = ClockReplyKind::Refused;
        return out;
    }
    // Without the OK text the result keeps its starting kind, and GetTimeCgi goes on reading.
    if (!Has(reply, "200 OK")) {
        return out;
    }
    std::size_t pos = 0;
    // Each part starts where the one before it ended and is read only if that one succeeded, so
    // testing the second is enough for all six. "8:30:15" and CR LF give 8, 30 and 15. The numbers
    // are held to 32767 but not checked as a calendar date or a time of day.
    const std::optional<long> year = Field(reply, pos, "Date_manual=", "-", 32767);
    const std::optional<long> month = year ? Field(reply, pos, "", "-", 32767) : std::nullopt;
    const std::optional<long> day =
        month ? Field(reply, pos, "", "&Time_manual=", 32767) : std::nullopt;
    const std::optional<long> hour = day ? Field(reply, pos, "", ":", 32767) : std::nullopt;
    const std::optional<long> minute = hour ? Field(reply, pos, "", ":", 32767) : std::nullopt;
    const std::optional<long> second = minute ? Field(reply, pos, "", kCrLf, 32767) : std::nullopt;
    if (!second) {
        return out;
    }
    out.kind = ClockReplyKind::Read;
    out.values = {static_cast<int16_t>(*year),   static_cast<int16_t>(*month),
                  static_cast<int16_t>(*day),    static_cast<int16_t>(*hour),
                  static_cast<int16_t>(*minute), static_cast<int16_t>(*second)};
    return out;
}

namespace {

// The name is matched in this exact spelling, blanks behind the colon are skipped, and no digits
// or more than maxDigits of them give nullopt.
std::optional<std::size_t> ContentLengthOf(std::string_view head, std::size_t maxDigits) {
    const std::size_t at = head.find("Content-Length:");
    if (at == std::string_view::npos) {
        return std::nullopt;
    }
    std::size_t i = at + std::string_view("Content-Length:").size();
    while (i < head.size() && head[i] == ' ') {
        ++i;
    }
    std::size_t end = i;
    while (end < head.size() && head[end] >= '0' && head[end] <= '9') {
        ++end;
    }
    if (end == i || end - i > maxDigits) {
        return std::nullopt;
    }
    // At most 20 digits: the value is kept saturated, never wrapped.
    std::size_t value = 0;
    for (std::size_t k = i; k < end; ++k) {
        value = std::min<std::size_t>(value * 10 + static_cast<std::size_t>(head[k] - '0'),
                                      std::size_t{1} << 40);
    }
    return value;
}

}  // namespace

std::optional<PageHead> ParseConfigHead(std::string_view head) {
    const std::size_t end = head.find(kHeadEnd);
    if (!Has(head, " 200 ") || end == std::string_view::npos) {
        return std::nullopt;
    }
    // Only the head is searched, so the same words in the body cannot supply the length.
    const std::optional<std::size_t> length = ContentLengthOf(head.substr(0, end), 20);
    if (!length) {
        return std::nullopt;
    }
    // The first number is the offset of the body: a blank line found at 120 gives 124.
    return PageHead{end + kHeadEnd.size(), *length};
}

std::optional<PageHead> ParseDevInfoHead(std::string_view reply) {
    const std::size_t end = reply.find(kHeadEnd);
    // A reply below 256 bytes is rejected even when its head is complete; ReadDevInfo therefore
    // reads at least that far before it parses.
    if (reply.size() < kDevInfoMinimum || !Has(reply, "HTTP/1.0 200 OK\r\n") ||
        end == std::string_view::npos) {
        return std::nullopt;
    }
    const std::optional<std::size_t> length = ContentLengthOf(reply.substr(0, end), 20);
    // An announced length outside 1 to 1000 makes the whole reply unusable.
    if (!length || *length < 1 || *length > 1000) {
        return std::nullopt;
    }
    return PageHead{end + kHeadEnd.size(), *length};
}

// ---- Exchanges.

namespace {

enum class Attempt { Done, Failed, Refused };

Attempt ConfigReadAttempt(const HttpSettings& s, const Route& route, const std::string& request,
                          std::string& block) {
    net::SocketClient socket;
    if (!Open(socket, route, s) || !SendWhole(socket, request)) {
        return Attempt::Failed;
    }
    std::this_thread::sleep_for(500ms);
    std::string head;
    int quietRounds = 0;
    // Ends at 200 bytes, at the blank line, at one of the two texts or after 11 rounds without
    // data, about 5.5 seconds in all. Rounds that bring data do not set the count back.
    while (head.size() < kConfigHeadBytes && quietRounds <= 10 && !Has(head, kHeadEnd) &&
           !Has(head, "0502") && !Has(head, "405")) {
        const std::size_t before = head.size();
        ReadUntil(socket, head, kConfigHeadBytes, 500ms);
        if (head.size() == before) {
            ++quietRounds;
            // A closed connection can bring nothing more, so the remaining rounds are skipped.
            if (!socket.IsConnected()) {
                break;
            }
        }
    }
    // Tested before the head is parsed, because a refusal ends all tries while an unreadable head
    // only fails this one.
    if (Has(head, "Password Error")) {
        return Attempt::Refused;
    }
    const std::optional<PageHead> parsed = ParseConfigHead(head);
    if (!parsed) {
        return Attempt::Failed;
    }
    // The body is read no further than the block needs, whatever length
    // the camera announces; a body shorter than the block fails the attempt.
    std::string body = head.substr(parsed->headerEnd);
    const std::size_t wanted = std::min(parsed->contentLength, kConfigCgiBlockBytes);
    // The waiting time is at least one second, even for a setting of zero or less. The deadline is
    // looked at only between two reads.
    const auto deadline = Clock::now() + std::chrono::seconds(std::max(s.timeOut, 1));
    while (body.size() < wanted && Clock::now() < deadline) {
        const std::size_t before = body.size();
        ReadUntil(socket, body, wanted, std::chrono::seconds(std::max(s.timeOut, 1)));
        if (body.size() == before) {
            break;
        }
    }
    if (body.size() < kConfigCgiBlockBytes) {
        return Attempt::Failed;
    }
    // The caller's block is written only on success, and is then exactly kConfigCgiBlockBytes
    // long.
    block = body.substr(0, kConfigCgiBlockBytes);
    return Attempt::Done;
}

// Sends `request` on a new connection and reads up to `limit` bytes after
// `pause`, each wait `quiet`: nullopt when the connect or the send failed.
struct Sent {
    bool connected = false;
    bool sent = false;
    std::string reply;
};
Sent SendAndRead(const HttpSettings& s, const Route& route, const std::string& request,
                 std::chrono::milliseconds pause, std::size_t limit,
                 std::chrono::milliseconds quiet,
                 const std::function<bool(std::string_view)>& done = {}) {
    // The two flags show how far the exchange came, and ResetRequest decides by them whether to
    // try again. The reply can be empty although both are set.
    Sent out;
    net::SocketClient socket;
    if (!Open(socket, route, s)) {
        return out;
    }
    out.connected = true;
    if (!SendWhole(socket, request)) {
        return out;
    }
    out.sent = true;
    // Gives the camera time to answer before the first wait begins.
    std::this_thread::sleep_for(pause);
    ReadUntil(socket, out.reply, limit, quiet, done);
    return out;
}

bool NoContent(std::string_view reply) {
    return Has(reply, kNoContentReply);
}

}  // namespace

ConfigRead ReadConfigCgi(const HttpSettings& s) {
    ConfigRead out;
    const Route route = ChooseRoute(s);
    const std::optional<std::string> request =
        IdentifiedGetRequest("/CONFIG.CGI", s, route.viaProxy);
    if (!request) {
        return out;
    }
    for (int attempt = 0; attempt < kConfigReadTries; ++attempt) {
        switch (ConfigReadAttempt(s, route, *request, out.block)) {
            case Attempt::Done:
                out.outcome = AdminOutcome::Done;
                return out;
            case Attempt::Refused:
                out.outcome = AdminOutcome::Refused;
                out.block.clear();
                return out;
            case Attempt::Failed:
                // Leaves the switch only; the loop goes on with the next try.
                break;
        }
    }
    out.block.clear();
    return out;
}

AdminOutcome WriteConfigCgi(const HttpSettings& s, std::span<const uint8_t> image) {
    const Route route = ChooseRoute(s);
    const std::optional<std::string> request = ConfigPostRequest(s, route.viaProxy, image);
    if (!request) {
        return AdminOutcome::Failed;
    }
    for (int attempt = 0; attempt < kConfigWriteTries; ++attempt) {
        // 25 bytes are enough here because only the success text is looked for. A failed connect
        // or send leaves the reply empty and uses up a try like a wrong answer, and the next try
        // sends the whole image again.
        const Sent sent = SendAndRead(s, route, *request, 100ms, 25, 1000ms);
        if (NoContent(sent.reply)) {
            return AdminOutcome::Done;
        }
    }
    return AdminOutcome::Failed;
}

std::optional<std::string> ReadDevInfo(const HttpSettings& s) {
    const Route route = ChooseRoute(s);
    const std::optional<std::string> request =
        IdentifiedGetRequest("/DevInfo.CGI", s, route.viaProxy);
    if (!request) {
        return std::nullopt;
    }
    for (int attempt = 0; attempt < kDevInfoTries; ++attempt) {
        // This exchange has its own loop because it pauses before the send as well as after it and
        // reads in two steps, the second depending on the length found in the first.
        net::SocketClient socket;
        if (!Open(socket, route, s)) {
            continue;
        }
        std::this_thread::sleep_for(100ms);
        if (!SendWhole(socket, *request)) {
            continue;
        }
        std::this_thread::sleep_for(300ms);
        std::string reply;
        // Reading ends at 256 bytes or after 50 quiet polls of 50 ms; the
        // buffer is bounded.
        ReadUntil(socket, reply, kDevInfoBuffer, 2500ms,
                  [](std::string_view r) { return r.size() >= kDevInfoMinimum; });
        const std::optional<PageHead> head = ParseDevInfoHead(reply);
        if (!head) {
            if (reply.size() < kDevInfoMinimum) {
                // Together with the loop's own step a short reply costs two of the three tries, so
                // at most two short replies are read.
                ++attempt;  // the quiet polls use up one more attempt
            }
            continue;
        }
        // The rest of the announced body, at most what the record takes.
        const std::size_t wanted =
            head->headerEnd + std::min(head->contentLength, kDevInfoBodyBytes);
        // Continues the same reply. With the body starting at 150 and an announced length of 300,
        // reading stops at 150 + 228 = 378 bytes; if that much is already held, it returns at
        // once.
        ReadUntil(socket, reply, std::min(wanted, kDevInfoBuffer), 1000ms);
        const std::string body = reply.substr(std::min(head->headerEnd, reply.size()));
        // A longer body is cut to the record's size, but one that stopped early is returned as it
        // is, so the caller must check the length.
        return body.substr(0, std::min(body.size(), kDevInfoBodyBytes));
    }
    return std::nullopt;
}

// The seven values are taken in the order in which ParseImageReply returns them.
AdminOutcome SetImageConfigCgi(const HttpSettings& s, const ImageValues& v) {
    const Route route = ChooseRoute(s);
    IoControlExtras extras;
    extras.body = "Video_Mode=" + std::to_string(v[0]) + "&Compress=" + std::to_string(v[1]) +
                  "&Frame_Rate=" + std::to_string(v[2]) + "&Bright_cntl=" + std::to_string(v[3]) +
                  "&Contrast_cntl=" + std::to_string(v[4]) + "&Hue_cntl=" + std::to_string(v[5]) +
                  "&Light_Fraq=" + std::to_string(v[6]) + "\r\n\r\n";
    const std::optional<std::string> request =
        IoControlRequest("POST", "Image", s, route.viaProxy, extras);
    if (!request) {
        return AdminOutcome::Failed;
    }
    for (int attempt = 0; attempt < 2; ++attempt) {
        const Sent sent = SendAndRead(s, route, *request, 0ms, 30, 1200ms);
        if (NoContent(sent.reply)) {
            return AdminOutcome::Done;
        }
    }
    return AdminOutcome::Failed;
}

std::optional<ImageValues> GetImageConfigCgi(const HttpSettings& s) {
    const Route route = ChooseRoute(s);
    const std::optional<std::string> request = IoControlRequest("GET", "Image", s, route.viaProxy);
    if (!request) {
        return std::nullopt;
    }
    const auto wait = std::chrono::seconds(std::max(s.timeOut, 1));
    for (int attempt = 0; attempt < 4; ++attempt) {
        // At most 220 bytes are kept, so the head and all seven values must end within them. No
        // end condition is given: reading stops at that limit, when the peer closes or after a
        // quiet wait.
        const Sent sent = SendAndRead(s, route, *request, 0ms, 220, wait);
        // A refusal ends the tries at once, but the caller gets nullopt just as for a reply that
        // could not be read.
        if (Has(sent.reply, "Password Error")) {
            return std::nullopt;
        }
        if (const std::optional<ImageValues> values = ParseImageReply(sent.reply)) {
            return values;
        }
    }
    return std::nullopt;
}

ClockRead GetTimeCgi(const HttpSettings& s) {
    ClockRead out;
    const Route route = ChooseRoute(s);
    IoControlExtras extras;
    extras.lineBeforeAuth = "Content-length:0";
    const std::optional<std::string> request =
        IoControlRequest("GET", "Datetime", s, route.viaProxy, extras);
    if (!request) {
        return out;
    }
    for (int attempt = 0; attempt < 5; ++attempt) {
        // A new result for each try, so that nothing from an earlier reply is carried over.
        ClockReply parsed;
        // The end condition parses the reply after each piece and keeps what it found. Reading
        // therefore stops as soon as the clock or a refusal is recognised, instead of waiting out
        // the 7.5 seconds.
        SendAndRead(s, route, *request, 200ms, 500, 7500ms, [&parsed](std::string_view reply) {
            parsed = ParseClockReply(reply);
            return parsed.kind != ClockReplyKind::Incomplete;
        });
        if (parsed.kind == ClockReplyKind::Refused) {
            out.outcome = AdminOutcome::Refused;
            return out;
        }
        if (parsed.kind == ClockReplyKind::Read) {
            out.outcome = AdminOutcome::Done;
            out.values = parsed.values;
            return out;
        }
    }
    return out;
}

AdminOutcome SetTimeCgi(const HttpSettings& s, const ClockValues& c) {
    const Route route = ChooseRoute(s);
    IoControlExtras extras;
    // The order differs from the one ParseClockReply fills, which runs from year to second: here
    // c[6], c[4] and c[3] form the date and c[2], c[1] and c[0] the time. c[5] is not sent.
    extras.body = "Date_manual=" + std::to_string(c[6]) + "-" + std::to_string(c[4]) + "-" +
                  std::to_string(c[3]) + "&Time_manual=" + std::to_string(c[2]) + ":" +
                  std::to_string(c[1]) + ":" + std::to_string(c[0]) + "\r\n\r\n";
    // The four characters of the two closing CR LF pairs are not counted: a body of 44 characters
    // is announced as 40.
    extras.lengthAfterAgent = "Content-Length:" + std::to_string(extras.body.size() - 4);
    const std::optional<std::string> request =
        IoControlRequest("POST", "Datetime", s, route.viaProxy, extras);
    if (!request) {
        return AdminOutcome::Failed;
    }
    for (int attempt = 0; attempt < 2; ++attempt) {
        // With NoContent as the end condition, a confirmed setting returns without waiting out the
        // 10 seconds.
        const Sent sent = SendAndRead(s, route, *request, 200ms, 300, 10000ms, NoContent);
        if (NoContent(sent.reply)) {
            return AdminOutcome::Done;
        }
    }
    return AdminOutcome::Failed;
}

namespace {

AdminOutcome ResetRequest(const HttpSettings& s, std::string_view query, bool factory) {
    // The flag is reversed: a plain reset goes through the proxy whenever one is enabled, a
    // factory reset follows ChooseRoute.
    const Route route = IoRoute(s, !factory);
    const std::optional<std::string> request = IoControlRequest("POST", query, s, route.viaProxy);
    if (!request) {
        return AdminOutcome::Failed;
    }
    for (int attempt = 0; attempt < 3; ++attempt) {
        const Sent sent = SendAndRead(s, route, *request, 100ms, 25, 1000ms);
        // Reset: a failed connect ends at once; FactoryReset: a failed send.
        if ((!factory && !sent.connected) || (factory && sent.connected && !sent.sent)) {
            // The opposite cases are tried again: a plain reset after a failed send, a factory
            // reset after a failed connect.
            return AdminOutcome::Failed;
        }
        // Besides the usual success text, the digits 200 anywhere in the 25 bytes read are
        // accepted.
        if (NoContent(sent.reply) || Has(sent.reply, "200")) {
            return AdminOutcome::Done;
        }
    }
    return AdminOutcome::Failed;
}

}  // namespace

TriggerRead GetTriggersCgi(const HttpSettings& s) {
    TriggerRead out;
    const Route route = ChooseRoute(s);
    const std::optional<std::string> request = TriggerReadRequest(s, route.viaProxy);
    if (!request) {
        return out;
    }
    const auto wait = std::chrono::seconds(std::max(s.timeOut, 1));
    for (int attempt = 0; attempt < 3; ++attempt) {
        const Sent sent = SendAndRead(s, route, *request, 0ms, 200, wait);
        // A refusal is told apart from failure here and ends the tries; a reply that does not
        // parse leads to the next one.
        if (Has(sent.reply, "Password Error")) {
            out.outcome = AdminOutcome::Refused;
            return out;
        }
        if (const std::optional<TriggerValues> values = ParseTriggerReply(sent.reply)) {
            out.outcome = AdminOutcome::Done;
            // The values are filled in only together with the outcome Done.
            out.values = *values;
            return out;
        }
    }
    return out;
}

AdminOutcome SetTriggerCgi(const HttpSettings& s, int32_t index, int32_t value) {
    const Route route = ChooseRoute(s);
    const std::optional<std::string> request = TriggerSetRequest(s, route.viaProxy, index, value);
    if (!request) {
        return AdminOutcome::Failed;
    }
    const auto wait = std::chrono::seconds(std::max(s.timeOut, 1));
    for (int attempt = 0; attempt < 2; ++attempt) {
        const Sent sent = SendAndRead(s, route, *request, 100ms, 100, wait);
        // A refusal is looked for first and stops the call, since sending the same credentials
        // again would not change the answer.
        if (Has(sent.reply, "Password Error")) {
            return AdminOutcome::Refused;
        }
        if (NoContent(sent.reply)) {
            return AdminOutcome::Done;
        }
    }
    return AdminOutcome::Failed;
}

AdminOutcome ResetCgi(const HttpSettings& s) {
    return ResetRequest(s, "Reset", false);
}

AdminOutcome FactoryResetCgi(const HttpSettings& s) {
    return ResetRequest(s, "Factory", true);
}

}  // namespace pv::http
