/*
 * Sends one request over a new socket and turns the reply into a result. RunCgiExchange connects,
 * sends, pauses for the GET operations and hands the socket to a ReplyReader, which takes the
 * status bytes, the header and then, for GETs, the body, in that order. These stages share one
 * buffer and its fill count, so each continues where the last one stopped. RunPostText is a
 * shorter path that judges just the first few reply bytes. Once connected, both close the socket
 * before returning.
 */
#include "imagecontrol/http/http_exchange.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <span>
#include <string_view>
#include <thread>
#include <vector>

#include "imagecontrol/http/http_reply.h"
#include "pv/base/debug_log.h"
#include "pv/net/socket_client.h"

namespace pv::http {
namespace {

using namespace std::chrono_literals;

constexpr size_t kWorkBuffer = 10000;
constexpr int kStatusBytes = 16;
constexpr int kHeaderLimit = 1024;
constexpr int kUnsizedBodyRead = 1024;
constexpr int kPostCgiExStatusWait = 50;  // seconds
constexpr int kPostTextReplyBytes = 25;
constexpr int kPostTextReplyWait = 1;  // seconds

bool IsGet(CgiOperation op) {
    return op == CgiOperation::GetCgi || op == CgiOperation::GetCgiEx;
}
bool IsEx(CgiOperation op) {
    return op == CgiOperation::GetCgiEx || op == CgiOperation::PostCgiEx;
}

// A failed outcome has 0 as its result, the given code, and no store text or body.
CgiOutcome Fail(int code) {
    return CgiOutcome{0, code, std::nullopt, {}};
}

// The reply store is a text: it ends at the first zero byte.
std::string AsText(std::string_view bytes) {
    return std::string(bytes.substr(0, std::min(bytes.find('\0'), bytes.size())));
}

// A partly sent request counts as failed, and both callers then close the connection instead of
// waiting for a reply.
bool SendWhole(net::SocketClient& socket, const std::string& request) {
    int sent = socket.SendAll(request.data(), static_cast<int>(request.size()));
    return sent == static_cast<int>(request.size());
}

// Serves a single Read, which expects used_ to start at 0. It holds references to the socket,
// settings and exchange, so all three must outlive it.
class ReplyReader {
public:
    ReplyReader(net::SocketClient& socket, const HttpSettings& settings,
                const CgiExchange& exchange)
        : socket_(socket), settings_(settings), ex_(exchange), work_(kWorkBuffer) {}

    CgiOutcome Read();

private:
    std::string_view held() const { return {work_.data(), used_}; }
    // The free part of the buffer behind the bytes already held. A read into it counts only after
    // used_ has been raised by the number received.
    std::span<char> room() { return std::span<char>(work_).subspan(used_); }
    // Reads the rest of the header behind the status bytes; false when
    // nothing came.
    bool ReadHeader();
    // headerEnd is the offset just behind the header terminator, where the body starts.
    CgiOutcome ReadBody(size_t headerEnd);

    net::SocketClient& socket_;
    const HttpSettings& settings_;
    const CgiExchange& ex_;
    std::vector<char> work_;
    size_t used_ = 0;
};

CgiOutcome ReplyReader::Read() {
    CgiOperation op = ex_.operation;
    int statusWait = op == CgiOperation::PostCgiEx ? kPostCgiExStatusWait : settings_.timeOut;
    while (used_ < kStatusBytes) {
        // Asks only for what is missing: after 10 bytes the next call wants 6. Taking more could
        // swallow header bytes that ReadHeader needs to see.
        int got = socket_.ReceiveFull(room(), kStatusBytes - static_cast<int>(used_), statusWait);
        if (got <= 0) {
            return Fail(kNoReply);
        }
        used_ += static_cast<size_t>(got);
    }
    std::string_view status = held().substr(0, kStatusBytes);
    // The extra accepted text applies to the Ex operations only. On a refusal the status bytes
    // themselves become the store text.
    if (!StatusAccepted(status, IsEx(op) ? ex_.extraAccepted : std::string_view())) {
        socket_.ClearReceiveBuffer();
        return CgiOutcome{0, kStatusRefused, AsText(status), {}};
    }
    // Comes on top of the 1000 ms that RunCgiExchange waits after sending, so a GetCgi pauses 1.5
    // seconds in all.
    if (op == CgiOperation::GetCgi) {
        std::this_thread::sleep_for(500ms);
    }
    if (!ReadHeader()) {
        return Fail(kNoReply);
    }
    // ReadHeader reports only that bytes came, so the terminator has to be looked for again before
    // any offset is taken from it.
    std::optional<size_t> headerEnd = HeaderEnd(held());
    if (!headerEnd) {
        return Fail(kBadHeader);
    }
    // A POST ends here without its body being read. The status test also accepts codes such as
    // 204; a PostCgiEx reply without "200" or the extra text still succeeds but leaves the store
    // unset.
    if (!IsGet(op)) {
        CgiOutcome out{-1, kPostSucceeded, std::nullopt, {}};
        if (op == CgiOperation::PostCgiEx) {
            if (Contains(held(), "200") ||
                (!ex_.extraAccepted.empty() && Contains(held(), ex_.extraAccepted))) {
                out.store = AsText(held());
            } else {
                base::DebugLine("Pictavox", "allocimage error 4");
            }
        }
        return out;
    }
    if (Contains(held(), "Data follows")) {
        return CgiOutcome{};
    }
    return ReadBody(*headerEnd);
}

bool ReplyReader::ReadHeader() {
    // If the terminator is already held, another read would wait for or consume body bytes.
    if (HeaderEnd(held())) {
        return true;
    }
    // A terminator that began inside the status bytes is finished byte by
    // byte: the header reader only finds one that lies wholly in its own
    // bytes.
    size_t partial = PartialHeaderEnd(held());
    // With a CRLF CRLF terminator, "HTTP/1.0 200 OK\r" fills the 16 status bytes and leaves a
    // partial match of 1. The next byte "\n" makes it 2, and a letter after that makes it 0, which
    // ends the loop and leaves the rest to ReadHttpHeader.
    while (partial > 0 && partial < kHeaderEnd.size()) {
        if (socket_.ReceiveFull(room(), 1, settings_.timeOut) <= 0) {
            return false;
        }
        ++used_;
        partial = PartialHeaderEnd(held());
        if (HeaderEnd(held())) {
            return true;
        }
    }
    int limit = static_cast<int>(std::min<size_t>(kHeaderLimit, work_.size() - used_));
    int got = socket_.ReadHttpHeader(room(), limit, settings_.timeOut, 1);
    if (got <= 0) {
        return false;
    }
    used_ += static_cast<size_t>(got);
    return true;
}

CgiOutcome ReplyReader::ReadBody(size_t headerEnd) {
    // Only the header part is searched, so similar text in body bytes that are already held cannot
    // set the length.
    BodyLength announced = FindBodyLength(held().substr(0, headerEnd));
    if (announced.kind == BodyLength::Unusable) {
        return Fail(kBadHeader);
    }
    size_t length = 0;
    if (announced.kind == BodyLength::Valid) {
        length = announced.value;
    } else if (ex_.operation == CgiOperation::GetCgiEx) {
        // Without an announced length, GetCgiEx uses the caller's default: a negative one becomes
        // 0 and one above kReplyStoreChars is cut to it. For GetCgi the length stays 0.
        length = static_cast<size_t>(
            std::clamp(ex_.defaultLength, 0, static_cast<int>(kReplyStoreChars)));
    }
    size_t already = used_ - headerEnd;
    // A length of 0, announced or not, means taking whatever came along with the header. If
    // nothing did, the last branch below makes one read of up to 1024 bytes.
    if (length == 0) {
        length = already;
    }
    std::string body;
    if (already < length) {
        // Moves the body to the front, over the header, so that the next read appends to it. With
        // headerEnd 200, used_ 260 and length 500, 60 bytes move and 440 are requested. The ranges
        // can overlap, hence memmove.
        std::memmove(work_.data(), work_.data() + headerEnd, already);
        used_ = already;
        int got =
            socket_.ReceiveFull(room(), static_cast<int>(length - already), settings_.timeOut);
        if (got <= 0) {
            return Fail(kNoReply);
        }
        used_ += static_cast<size_t>(got);
        // A read that brings some bytes but fewer than requested is accepted, so the body can be
        // shorter than length.
        body.assign(work_.data(), used_);
    } else if (already != 0) {
        // Held bytes beyond the announced length are dropped.
        body.assign(work_.data() + headerEnd, length);
    } else {
        used_ = 0;
        int got = socket_.ReceiveFull(room(), kUnsizedBodyRead, settings_.timeOut);
        // A failed read gives an empty body here, not a failed outcome.
        body.assign(work_.data(), static_cast<size_t>(std::max(got, 0)));
    }
    if (ex_.operation == CgiOperation::GetCgiEx) {
        base::DebugLine("Pictavox", std::to_string(length));
        base::DebugLine("Pictavox", body);
    }
    // The body goes out twice: as text cut at its first zero byte, and with all its bytes.
    return CgiOutcome{-1, std::nullopt, AsText(body), body};
}

}  // namespace

CgiOutcome RunCgiExchange(const Route& route, const HttpSettings& settings,
                          const CgiExchange& exchange) {
    net::SocketClient socket;
    if (socket.Connect(route.port, route.host.c_str(), settings.connTimeOut) != 0) {
        return Fail(kConnectFailed);
    }
    // Done before sending, so that earlier bytes are not taken for the start of this reply.
    socket.ClearReceiveBuffer();
    if (!SendWhole(socket, exchange.request)) {
        socket.CloseConnection();
        return Fail(IsGet(exchange.operation) ? kGetSendFailed : kPostSendFailed);
    }
    if (exchange.operation == CgiOperation::GetCgi) {
        std::this_thread::sleep_for(1000ms);
    } else if (exchange.operation == CgiOperation::GetCgiEx) {
        std::this_thread::sleep_for(100ms);
    }
    CgiOutcome outcome = ReplyReader(socket, settings, exchange).Read();
    socket.CloseConnection();
    return outcome;
}

int RunPostText(const Route& route, const HttpSettings& settings, const std::string& request) {
    net::SocketClient socket;
    if (socket.Connect(route.port, route.host.c_str(), settings.connTimeOut) != 0) {
        return 0;
    }
    socket.ClearReceiveBuffer();
    if (!SendWhole(socket, request)) {
        socket.CloseConnection();
        return 0;
    }
    std::this_thread::sleep_for(100ms);
    std::array<char, kPostTextReplyBytes> reply{};
    // 25 bytes hold "HTTP/1.0 204 No Content" with its line end exactly. A shorter read is still
    // judged by what arrived.
    int got = socket.ReceiveFull(reply, kPostTextReplyBytes, kPostTextReplyWait);
    socket.CloseConnection();
    if (got <= 0) {
        return 0;
    }
    return PostTextResult(std::string_view(reply.data(), static_cast<size_t>(got)));
}

}  // namespace pv::http
