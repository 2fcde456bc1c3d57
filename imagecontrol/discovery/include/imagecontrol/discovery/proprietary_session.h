// The family-0 TCP session on the camera port: four-character ASCII codes in
// both directions. The camera greets (session accepted, in a long or a short
// form, or credentials wanted with an 80-byte challenge table); the control
// answers a challenge with the scrambled credentials; then it asks for
// pictures ("0110", answered by a 32-bit little-endian length and the JPEG),
// for the output trigger states ("0111") or switches a trigger ("0002"), and
// ends the session with "1111".
//
// The parsing and the messages are pure functions; the dialogue helpers run
// over a connected socket with bounded waits and never log what they carry.
#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string_view>

#include "imagecontrol/discovery/credential_scramble.h"
#include "pv/net/socket_client.h"

namespace pv::discovery {

inline constexpr std::size_t kCodeSize = 4;
inline constexpr std::string_view kCodeCredentials = "0001";
inline constexpr std::string_view kCodeNextPicture = "0110";
inline constexpr std::string_view kCodeTriggerStates = "0111";
inline constexpr std::string_view kCodeSetTrigger = "0002";
inline constexpr std::string_view kCodeEndSession = "1111";
// The greeting's trailing bytes are kept here; they are not interpreted.
inline constexpr std::size_t kGreetingTailSize = 129;
// The longest picture a camera may announce.
inline constexpr uint32_t kMaxProprietaryPicture = 100000;
// The trigger states' answer: up to 70 bytes; the states are bytes 8 and 9.
inline constexpr std::size_t kTriggerAnswerSize = 70;
inline constexpr std::size_t kSetTriggerTailSize = 30;

enum class Greeting {
    kAccepted,       // "0200", "0201", "0202": 126 bytes follow
    kChallenge,      // "0301": the 80-byte table and 46 bytes follow
    kShortAccepted,  // "0501": 30 bytes follow
    kUnknown,
};
Greeting ClassifyGreeting(std::string_view code);
// The bytes that follow a greeting's code (for a challenge: behind the table).
std::size_t GreetingTail(Greeting greeting);

// "0001" and the 20 credential bytes scrambled by the table: one write.
std::array<uint8_t, kCodeSize + kCredentialsSize> CredentialsMessage(std::string_view userName,
                                                                     std::string_view password,
                                                                     const ChallengeTable& table);

// The picture length that answers "0110".
uint32_t PictureLength(std::span<const uint8_t, 4> bytes);
// A length the control takes: 1 to 100,000.
bool UsablePictureLength(uint32_t length);

struct TriggerStates {
    int32_t trigger1 = 0;
    int32_t trigger2 = 0;
};
// The answer to "0111": bytes 8 and 9 as signed bytes; none when the answer
// is shorter than 10 bytes.
std::optional<TriggerStates> ParseTriggerStates(std::span<const uint8_t> answer);

// "0002", the trigger number and the new value (their low bytes).
std::array<uint8_t, kCodeSize + 2> SetTriggerMessage(int32_t index, int32_t value);

enum class SetTriggerReply {
    kDone,       // "0210"
    kShortForm,  // "0502": read, but the set counts as failed
    kOther,
};
SetTriggerReply ClassifySetTriggerReply(std::string_view code);

// The dialogue over a connected socket. `ended` is asked after every step
// (an empty one never ends the dialogue).
struct SessionLink {
    net::SocketClient& socket;
    std::function<bool()> ended;
    std::chrono::seconds timeOut{3};  // every read of the greeting and login
};

enum class StepResult { kDone, kFailed, kEnded };

// Reads exactly into.size() bytes within `wait`: kFailed on a short read, a
// time-out, a closed connection or an error; kEnded when the end was asked
// for (checked when the read is over, and while it waits).
StepResult ReadExact(const SessionLink& link, std::span<uint8_t> into,
                     std::chrono::milliseconds wait);
// Sends the bytes whole: kFailed when they did not all go.
StepResult SendBytes(const SessionLink& link, std::span<const uint8_t> bytes);
StepResult SendCode(const SessionLink& link, std::string_view code);

enum class OpenResult {
    kOpen,     // the camera accepted the session
    kRefused,  // the credentials were refused
    kFailed,   // an unknown first code, a read or a send failed
    kEnded,    // the end was asked for
};
// The greeting and, when the camera asks, the login. The greeting's trailing
// bytes go to `tail`.
OpenResult OpenSession(const SessionLink& link, std::string_view userName,
                       std::string_view password, std::span<uint8_t, kGreetingTailSize> tail);

// The output triggers, each on a session of its own that the caller has
// connected: the greeting and login, then "0111" and the states (ended by
// "1111"), or "0002" and the camera's answer ("1111" only after "0210").
// nullopt / false on any failure; the caller closes the connection.
std::optional<TriggerStates> ReadProprietaryTriggers(const SessionLink& link,
                                                     std::string_view userName,
                                                     std::string_view password);
bool SetProprietaryTrigger(const SessionLink& link, std::string_view userName,
                           std::string_view password, int32_t index, int32_t value);

}  // namespace pv::discovery
