/*
 * Runs a short session with a camera over a connected socket, to read its trigger states or set
 * one trigger. OpenSession reads the greeting, answers a challenge with scrambled credentials if
 * one is sent, and leaves the stream just after the greeting's tail. The command functions then
 * send a code, read the answer and finish with the end code. The stream is read by known lengths,
 * so each block has to be consumed in full and in order. ReadExact and SendBytes report an end
 * requested through the link separately from a failure.
 */
#include "imagecontrol/discovery/proprietary_session.h"

#include <algorithm>
#include <string>

namespace pv::discovery {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Upper bound for one wait in ReadExact, so a requested end is noticed within about 100 ms even
// when the time-out is long.
constexpr milliseconds kEndCheckStep{100};

// The callback is optional; a link without one is never seen as ended.
bool Ended(const SessionLink& link) {
    return link.ended && link.ended();
}

std::string_view AsText(std::span<const uint8_t> bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

}  // namespace

Greeting ClassifyGreeting(std::string_view code) {
    if (code == "0200" || code == "0201" || code == "0202") {
        return Greeting::kAccepted;
    }
    if (code == "0301") {
        return Greeting::kChallenge;
    }
    if (code == "0501") {
        return Greeting::kShortAccepted;
    }
    return Greeting::kUnknown;
}

// Number of bytes that follow the code for each kind of greeting. For a challenge this leaves out
// the table, which OpenSession reads first. The largest value, 126, must fit into
// kGreetingTailSize because OpenSession takes that many bytes from the front of tail.
std::size_t GreetingTail(Greeting greeting) {
    switch (greeting) {
        case Greeting::kAccepted:
            return 126;
        case Greeting::kChallenge:
            return 46;
        case Greeting::kShortAccepted:
            return 30;
        case Greeting::kUnknown:
            break;
    }
    return 0;
}

// The credentials are scrambled with the table from the camera's own challenge, so a message has
// to be built anew for each challenge.
std::array<uint8_t, kCodeSize + kCredentialsSize> CredentialsMessage(std::string_view userName,
                                                                     std::string_view password,
                                                                     const ChallengeTable& table) {
    std::array<uint8_t, kCodeSize + kCredentialsSize> message{};
    std::copy(kCodeCredentials.begin(), kCodeCredentials.end(), message.begin());
    const Credentials scrambled = ScrambleCredentials(PackCredentials(userName, password), table);
    std::copy(scrambled.begin(), scrambled.end(), message.begin() + kCodeSize);
    return message;
}

// Lowest byte first: 10 27 00 00 in hex is 0x2710, or 10000. The bytes are widened before
// shifting, since a uint8_t would be promoted to a signed int and a high bit shifted by 24 would
// land in its sign.
uint32_t PictureLength(std::span<const uint8_t, 4> bytes) {
    return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
           static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

bool UsablePictureLength(uint32_t length) {
    return length >= 1 && length <= kMaxProprietaryPicture;
}

// The states are the bytes at 8 and 9, hence the minimum of ten. They are read as signed values,
// so 0xFF becomes -1.
std::optional<TriggerStates> ParseTriggerStates(std::span<const uint8_t> answer) {
    if (answer.size() < 10) {
        return std::nullopt;
    }
    return TriggerStates{static_cast<int8_t>(answer[8]), static_cast<int8_t>(answer[9])};
}

// Index and value are cut to their low byte, so -1 is sent as 0xFF.
std::array<uint8_t, kCodeSize + 2> SetTriggerMessage(int32_t index, int32_t value) {
    std::array<uint8_t, kCodeSize + 2> message{};
    std::copy(kCodeSetTrigger.begin(), kCodeSetTrigger.end(), message.begin());
    message[kCodeSize] = static_cast<uint8_t>(index & 0xFF);
    message[kCodeSize + 1] = static_cast<uint8_t>(value & 0xFF);
    return message;
}

SetTriggerReply ClassifySetTriggerReply(std::string_view code) {
    if (code == "0210") {
        return SetTriggerReply::kDone;
    }
    if (code == "0502") {
        return SetTriggerReply::kShortForm;
    }
    return SetTriggerReply::kOther;
}

// Fills the whole span or reports why not. The deadline covers the block as a whole and is not
// extended when a piece arrives, so a slow sender cannot stretch the wait. After a failure part of
// the block may already have been consumed, and the stream can no longer be read in step.
StepResult ReadExact(const SessionLink& link, std::span<uint8_t> into, milliseconds wait) {
    net::SocketClient& socket = link.socket;
    const Clock::time_point deadline = Clock::now() + wait;
    std::size_t held = 0;
    while (held < into.size()) {
        if (Ended(link)) {
            return StepResult::kEnded;
        }
        // The handle is tested on each round because the socket may be closed by another thread
        // while this one waits.
        if (socket.GetSocketHandle() < 0) {
            return StepResult::kFailed;
        }
        const Clock::time_point now = Clock::now();
        if (now >= deadline) {
            return StepResult::kFailed;
        }
        // The wait is the smaller of the step and the time left: with 250 ms to go and no data, it
        // waits 100, 100 and then 50 ms.
        const auto step = std::chrono::duration_cast<std::chrono::microseconds>(
            std::min<Clock::duration>(kEndCheckStep, deadline - now));
        if (socket.WaitForReceive(0, static_cast<long>(step.count())) != 0) {
            continue;  // nothing yet
        }
        // Offers just the missing part of the span, so bytes of the next block stay in the socket.
        std::span<char> rest(reinterpret_cast<char*>(into.data() + held), into.size() - held);
        const int n = socket.Receive(rest, static_cast<int>(rest.size()), 0);
        if (n <= 0) {
            // Closed by the camera, or by a stop from another thread.
            return Ended(link) ? StepResult::kEnded : StepResult::kFailed;
        }
        held += static_cast<std::size_t>(n);
    }
    // An end requested while the last piece came in outweighs the complete block, so callers do
    // not go on to the next step.
    return Ended(link) ? StepResult::kEnded : StepResult::kDone;
}

StepResult SendBytes(const SessionLink& link, std::span<const uint8_t> bytes) {
    const int length = static_cast<int>(bytes.size());
    // Anything but the full length counts as not sent. A failed send is reported as ended when the
    // link was ended, since closing the socket can be what made it fail.
    if (link.socket.SendAll(reinterpret_cast<const char*>(bytes.data()), length) != length) {
        return Ended(link) ? StepResult::kEnded : StepResult::kFailed;
    }
    return Ended(link) ? StepResult::kEnded : StepResult::kDone;
}

StepResult SendCode(const SessionLink& link, std::string_view code) {
    return SendBytes(link, std::span(reinterpret_cast<const uint8_t*>(code.data()), code.size()));
}

// A direct acceptance is code and tail. A challenge is code, table and 46 bytes, then the
// credentials go out and a second code and tail follow. kRefused means the camera answered the
// credentials with something other than an acceptance; time-outs, broken connections and unknown
// first codes give kFailed.
OpenResult OpenSession(const SessionLink& link, std::string_view userName,
                       std::string_view password, std::span<uint8_t, kGreetingTailSize> tail) {
    const auto wait = std::chrono::duration_cast<milliseconds>(link.timeOut);
    const auto read = [&](std::span<uint8_t> into) { return ReadExact(link, into, wait); };
    const auto opened = [](StepResult r) {
        return r == StepResult::kEnded ? OpenResult::kEnded : OpenResult::kFailed;
    };
    std::array<uint8_t, kCodeSize> code{};
    if (const StepResult r = read(code); r != StepResult::kDone) {
        return opened(r);
    }
    Greeting greeting = ClassifyGreeting(AsText(code));
    if (greeting == Greeting::kUnknown) {
        return OpenResult::kFailed;
    }
    if (greeting == Greeting::kChallenge) {
        ChallengeTable table{};
        if (const StepResult r = read(table); r != StepResult::kDone) {
            return opened(r);
        }
        // These bytes have to be taken off the stream, or the next read of a code would return
        // them. The tail read at the end overwrites them.
        if (const StepResult r = read(tail.first(GreetingTail(greeting))); r != StepResult::kDone) {
            return opened(r);
        }
        const auto message = CredentialsMessage(userName, password, table);
        if (const StepResult r = SendBytes(link, message); r != StepResult::kDone) {
            return opened(r);
        }
        if (const StepResult r = read(code); r != StepResult::kDone) {
            return opened(r);
        }
        greeting = ClassifyGreeting(AsText(code));
        // After the credentials the short acceptance does not count either; like a second
        // challenge or an unknown code it is treated as a refusal.
        if (greeting != Greeting::kAccepted) {
            return OpenResult::kRefused;
        }
    }
    // Reads 126 bytes, or 30 for the short acceptance, in which case the rest of tail keeps what
    // the caller put there.
    if (const StepResult r = read(tail.first(GreetingTail(greeting))); r != StepResult::kDone) {
        return opened(r);
    }
    return OpenResult::kOpen;
}

std::optional<TriggerStates> ReadProprietaryTriggers(const SessionLink& link,
                                                     std::string_view userName,
                                                     std::string_view password) {
    std::array<uint8_t, kGreetingTailSize> tail{};
    if (OpenSession(link, userName, password, tail) != OpenResult::kOpen ||
        SendCode(link, kCodeTriggerStates) != StepResult::kDone) {
        return std::nullopt;
    }
    // The answer is one block of up to 70 bytes; it may come in pieces, and
    // only its first 10 bytes matter.
    std::array<uint8_t, kTriggerAnswerSize> answer{};
    const auto wait = std::chrono::duration_cast<milliseconds>(link.timeOut);
    // Waiting for the full 70 bytes could run into the time-out when the answer is shorter. Bytes
    // after the tenth may therefore be left unread, so no further answer can be read in step on
    // this connection.
    if (ReadExact(link, std::span(answer).first(10), wait) != StepResult::kDone) {
        return std::nullopt;
    }
    const std::optional<TriggerStates> states = ParseTriggerStates(std::span(answer).first(10));
    // States already read are discarded when the end code cannot be sent.
    if (!states || SendCode(link, kCodeEndSession) != StepResult::kDone) {
        return std::nullopt;
    }
    return states;
}

// True when the camera answered "0210", the rest of its answer arrived and the end code was sent.
bool SetProprietaryTrigger(const SessionLink& link, std::string_view userName,
                           std::string_view password, int32_t index, int32_t value) {
    std::array<uint8_t, kGreetingTailSize> tail{};
    if (OpenSession(link, userName, password, tail) != OpenResult::kOpen ||
        SendBytes(link, SetTriggerMessage(index, value)) != StepResult::kDone) {
        return false;
    }
    const auto wait = std::chrono::duration_cast<milliseconds>(link.timeOut);
    std::array<uint8_t, kCodeSize> code{};
    if (ReadExact(link, code, wait) != StepResult::kDone) {
        return false;
    }
    const SetTriggerReply reply = ClassifySetTriggerReply(AsText(code));
    std::array<uint8_t, kSetTriggerTailSize> rest{};
    // An unknown code fails at once, without waiting for further bytes whose number is not known.
    if (reply == SetTriggerReply::kOther || ReadExact(link, rest, wait) != StepResult::kDone) {
        return false;
    }
    // The short form has the same number of bytes read after it, yet counts as not set, and no end
    // code is sent for it.
    return reply == SetTriggerReply::kDone && SendCode(link, kCodeEndSession) == StepResult::kDone;
}

}  // namespace pv::discovery
