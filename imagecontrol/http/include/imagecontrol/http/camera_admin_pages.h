// The administration pages of the camera families 1 and 2, each asked on a
// connection of its own: the configuration block ("/CONFIG.CGI", read and
// written whole), the image settings, clock, reset and factory reset
// ("/IOCONTROL.CGI?CGIQUaere=<query>") and the device information
// ("/DevInfo.CGI") that the family probe reads.
//
// The request builders are pure and refuse (nullopt) a text that would
// carry a line break into a line; the replies are judged by pure functions.
// The exchanges bound every wait and never copy more than their own buffers
// hold, whatever length a camera announces.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "imagecontrol/http/http_request.h"

namespace pv::http {

inline constexpr std::size_t kConfigCgiBlockBytes = 4786;
inline constexpr std::size_t kConfigCgiImageBytes = 8192;
inline constexpr std::string_view kAdminUserAgent = "agent name";
inline constexpr std::string_view kNoContentReply = "HTTP/1.0 204 No Content";

// ---- Requests.

// "GET /CONFIG.CGI" (or "/DevInfo.CGI") with the user name as User-Agent and
// the Basic credentials.
std::optional<std::string> IdentifiedGetRequest(std::string_view path, const HttpSettings& settings,
                                                bool viaProxy);
// "POST /CONFIG.CGI" with the 8192-byte image after the header (through the
// proxy with "Content-Length: 8192" after the request line).
std::optional<std::string> ConfigPostRequest(const HttpSettings& settings, bool viaProxy,
                                             std::span<const uint8_t> image);

struct IoControlExtras {
    std::string lengthAfterAgent;  // a header line after User-Agent, or empty
    std::string lineBeforeAuth;    // a header line before Authorization, or empty
    std::string body;              // after the empty line
};
// "<method> /IOCONTROL.CGI?CGIQUaere=<query> HTTP/1.0", "User-Agent: agent
// name", the extras and the Basic credentials.
std::optional<std::string> IoControlRequest(std::string_view method, std::string_view query,
                                            const HttpSettings& settings, bool viaProxy,
                                            const IoControlExtras& extras = {});

// The output trigger page "/IOCONTROL.CGI": a GET with "Content-length:0"
// before the credentials; a POST whose body switches trigger 1 or 2 (any
// other index sends no body).
std::optional<std::string> TriggerReadRequest(const HttpSettings& settings, bool viaProxy);
std::optional<std::string> TriggerSetRequest(const HttpSettings& settings, bool viaProxy,
                                             int32_t index, int32_t value);

// ---- Replies.

struct TriggerValues {
    int32_t trigger1 = 0;
    int32_t trigger2 = 0;
};
// The trigger page: the OK status, a header end and a second one behind it,
// and in the body "Trigger1=", "&Trigger2=" and "&ImageUpload=" in that
// order with something between each; nullopt otherwise, and for a number
// that is negative or not a number.
std::optional<TriggerValues> ParseTriggerReply(std::string_view reply);

using ImageValues = std::array<int16_t, 7>;
using ClockValues = std::array<int16_t, 7>;  // second, minute, hour, day, month, date, year

// The family-1 image-settings reply: nullopt unless it holds the status line
// and all seven numbers.
std::optional<ImageValues> ParseImageReply(std::string_view reply);

enum class ClockReplyKind { Incomplete, Refused, Read };
struct ClockReply {
    ClockReplyKind kind = ClockReplyKind::Incomplete;
    // Year, month, day, hour, minute, second.
    std::array<int16_t, 6> values{};
};
// The clock reply as far as it has come.
ClockReply ParseClockReply(std::string_view reply);

// The head of a CONFIG.CGI or DevInfo.CGI reply: the body's announced length
// when the head is complete and acceptable.
struct PageHead {
    std::size_t headerEnd = 0;
    std::size_t contentLength = 0;
};
std::optional<PageHead> ParseConfigHead(std::string_view head);
std::optional<PageHead> ParseDevInfoHead(std::string_view reply);

// ---- Exchanges.

enum class AdminOutcome { Done, Failed, Refused };

struct ConfigRead {
    AdminOutcome outcome = AdminOutcome::Failed;
    std::string block;  // kConfigCgiBlockBytes bytes when Done
};
// Up to 3 attempts; a reply shorter than the block is a failed attempt; a
// "Password Error" ends the read as Refused.
ConfigRead ReadConfigCgi(const HttpSettings& settings);
// Up to 2 attempts; Done on "HTTP/1.0 204 No Content".
AdminOutcome WriteConfigCgi(const HttpSettings& settings, std::span<const uint8_t> image);

// The first 228 body bytes of "/DevInfo.CGI" (up to 3 attempts), nullopt
// when no attempt was accepted.
std::optional<std::string> ReadDevInfo(const HttpSettings& settings);

AdminOutcome SetImageConfigCgi(const HttpSettings& settings, const ImageValues& values);
std::optional<ImageValues> GetImageConfigCgi(const HttpSettings& settings);
struct ClockRead {
    AdminOutcome outcome = AdminOutcome::Failed;
    std::array<int16_t, 6> values{};  // year, month, day, hour, minute, second
};
ClockRead GetTimeCgi(const HttpSettings& settings);
AdminOutcome SetTimeCgi(const HttpSettings& settings, const ClockValues& clock);
// Family 1's reboot (through the proxy whenever EnableProxy is set) and
// return to the factory settings.
AdminOutcome ResetCgi(const HttpSettings& settings);
// The trigger states (up to 3 attempts) and a trigger switched (up to 2,
// Done only on "HTTP/1.0 204 No Content"); a "Password Error" ends either
// as Refused.
struct TriggerRead {
    AdminOutcome outcome = AdminOutcome::Failed;
    TriggerValues values;
};
TriggerRead GetTriggersCgi(const HttpSettings& settings);
AdminOutcome SetTriggerCgi(const HttpSettings& settings, int32_t index, int32_t value);
AdminOutcome FactoryResetCgi(const HttpSettings& settings);

}  // namespace pv::http
