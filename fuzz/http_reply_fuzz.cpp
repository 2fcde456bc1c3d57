// fuzz-libs: pictavox_http pictavox_net pv_base
//
// Fuzzes what the image control reads of a camera's HTTP replies: the reply
// and header readers (status, header end, Content-Length by every family's
// dialect, named fields, the command POST's result), the readers of the
// administration pages (configuration head, device information, clock, image
// settings, triggers, the name=value table and the model family's pages), and
// the request layer's exchanges end to end, on a real connection to a
// loopback peer that answers with the input.
//
// Input: byte 0 picks the exchange; the rest holds up to three replies, each
// behind its length in two bytes (one per attempt of the exchange). The pure
// readers read the first reply. Besides crashes and sanitizer reports, a
// finding is a broken promise: a header end or field outside the bytes, a
// body length above the store, a body stored longer than announced.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "check.h"
#include "imagecontrol/http/camera_admin_pages.h"
#include "imagecontrol/http/header_reader.h"
#include "imagecontrol/http/http_exchange.h"
#include "imagecontrol/http/http_reply.h"
#include "imagecontrol/http/parameter_table.h"
#include "imagecontrol/http/ulvond_pages.h"
#include "reply_peer.h"

namespace {

using namespace pv::http;

using pv::fuzzing::Check;

// The Content-Length dialects of the families: the CGI replies, the picture
// streams and the family-4 replies, with and without the whole header.
const LengthDialect kDialects[] = {
    {LengthDialect::Number::kDigits, 0, 0, kReplyStoreChars, false, false, true},
    {LengthDialect::Number::kDigits, 6, 1, 100000, true, false, false},
    {LengthDialect::Number::kLeadingNumber, 0, 1, 100000, false, true, false},
    {LengthDialect::Number::kLeadingNumber, 9, -5, 5, true, true, true},
};

void ReadPure(std::string_view reply) {
    (void)StatusAccepted(reply.substr(0, 12), "");
    (void)StatusAccepted(reply.substr(0, 12), "302");
    if (const auto end = HeaderEnd(reply)) {
        Check(*end >= 4 && *end <= reply.size() && reply.substr(*end - 4, 4) == kHeaderEnd);
    }
    Check(PartialHeaderEnd(reply) <= 3);
    for (const std::size_t most : {std::size_t{0}, std::size_t{100}, kReplyStoreChars}) {
        const BodyLength length = FindBodyLength(reply, most);
        Check(length.kind != BodyLength::Valid || length.value <= most);
    }
    (void)PostTextResult(reply);
    std::size_t from = 0;
    for (int i = 0; i < 8; ++i) {
        const auto field = FindHeaderField(reply, "content-length", from);
        if (!field) {
            break;
        }
        Check(field->valueStart <= field->valueEnd && field->valueEnd <= reply.size());
        Check(field->value == reply.substr(field->valueStart, field->valueEnd - field->valueStart));
        (void)LeadingNumber(field->value);
        from = field->valueEnd;
    }
    for (const LengthDialect& dialect : kDialects) {
        const ContentLength length = ReadContentLength(reply, dialect);
        Check(length.lineEnd <= reply.size());
        Check(length.status != ContentLength::kValid ||
              (length.value >= dialect.minValue && length.value <= dialect.maxValue));
    }

    (void)ParseTriggerReply(reply);
    (void)ParseImageReply(reply);
    (void)ParseClockReply(reply);
    if (const auto head = ParseConfigHead(reply)) {
        Check(head->headerEnd <= reply.size());
    }
    if (const auto head = ParseDevInfoHead(reply)) {
        Check(head->headerEnd <= reply.size());
    }
    if (const auto location = FindLocationValue(reply)) {
        Check(location->size() <= 127);
    }
    for (const std::string_view separator :
         {std::string_view("&"), kPortPageSeparator, std::string_view("\r\n")}) {
        ParameterTable table;
        table.Split(reply, separator);
        Check(table.count() >= 0 &&
              static_cast<std::size_t>(table.count()) <= ParameterTable::kSlots);
        for (const ParameterItem& item : table.items()) {
            Check(item.name.size() <= ParameterTable::kFieldChars &&
                  item.value.size() <= ParameterTable::kFieldChars);
        }
        (void)ReadPortPairs(table.items());
        (void)table.Find("Trigger1");
        (void)table.FindInSection("[", "name");
        (void)table.SetInSection("Net", "IP", "10.0.0.1");
        if (const auto joined = table.Join(separator)) {
            Check(joined->size() <= ParameterTable::kJoinLimit);
        }
    }
}

void RunExchange(uint8_t choice, const HttpSettings& settings) {
    const Route route = ChooseRoute(settings);
    const std::string request = "GET /CGI.CGI HTTP/1.0\r\n\r\n";
    switch (choice % 11) {
        case 0:
        case 1:
        case 2:
        case 3: {
            CgiExchange exchange;
            exchange.operation = static_cast<CgiOperation>(choice % 4);
            exchange.request = request;
            exchange.extraAccepted = (choice & 0x10) != 0 ? "302" : "";
            exchange.defaultLength = (choice & 0x20) != 0 ? 64 : 0;
            const CgiOutcome outcome = RunCgiExchange(route, settings, exchange);
            Check(outcome.result == 0 || outcome.result == -1);
            Check(!outcome.store || outcome.store->size() <= kReplyStoreChars);
            break;
        }
        case 4:
            (void)RunPostText(route, settings, "POST /IOCONTROL.CGI HTTP/1.0\r\n\r\nx");
            break;
        case 5: {
            const ConfigRead read = ReadConfigCgi(settings);
            Check(read.outcome != AdminOutcome::Done || !read.block.empty());
            break;
        }
        case 6:
            if (const auto info = ReadDevInfo(settings)) {
                Check(info->size() <= 228);
            }
            break;
        case 7:
            (void)GetImageConfigCgi(settings);
            break;
        case 8:
            (void)GetTimeCgi(settings);
            break;
        case 9:
            (void)GetTriggersCgi(settings);
            break;
        default:
            (void)SetTriggerCgi(settings, 1, 1);
            break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    static pv::fuzzing::ReplyPeer peer;
    const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    const auto replies = pv::fuzzing::SplitReplies(rest, 3);
    ReadPure(replies.empty() ? rest : replies[0]);

    HttpSettings settings;
    settings.remoteHost = "127.0.0.1";
    settings.remotePort = peer.port();
    settings.userName = "admin";
    settings.password = "secret";
    settings.connTimeOut = 2;
    settings.timeOut = 2;
    peer.Serve(replies, [&] { RunExchange(data[0], settings); });
    return 0;
}
