#include "imagecontrol/mail/mail_events.h"

#include <array>
#include <utility>

namespace pv::mail {
namespace {

// Client result → event, in event order 41..57.
constexpr std::array<std::pair<int, int>, 17> kResultEvents = {{
    {100, 41},  // server name not resolved, recipient too short
    {6, 42},    // connect failed, connection lost
    {54, 43},   // EHLO and HELO refused
    {145, 44},
    {1, 45},   // a header field could not be stored
    {79, 46},  // the body could not be stored
    {80, 47},  // the attachment could not be added
    {5, 48},   // the greeting was not 2xx
    {19, 49},
    {106, 50},  // an argument missing
    {81, 51},   // a data source could not be opened
    {35, 52},   // From or Subject too long
    {12, 53},   // login, MAIL FROM or the message refused
    {67, 54},   // RCPT TO refused
    {52, 55},   // DATA refused
    {98, 56},   // aborted
    {22, 57},   // a send failed
}};

}  // namespace

int MailResultEvent(int result) {
    for (const auto& [code, event] : kResultEvents) {
        if (code == result) {
            return event;
        }
    }
    return kMailEventFailed;
}

}  // namespace pv::mail
