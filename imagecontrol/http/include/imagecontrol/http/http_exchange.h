// One camera request on a connection of its own: connect (straight or to the
// proxy), send the request, read and judge the reply, close. Nothing is kept
// between calls; the outcome says what the caller stores.
#pragma once

#include <optional>
#include <string>

#include "imagecontrol/http/http_request.h"

namespace pv::http {

enum class CgiOperation { GetCgi, GetCgiEx, PostCgi, PostCgiEx };

// The request layer's failure details (longErrCode).
enum HttpErrorCode : int {
    kPostSendFailed = 14,
    kPostSucceeded = 20,
    kConnectFailed = 22,
    kGetSendFailed = 24,
    kNoReply = 25,
    kStatusRefused = 26,
    kBadHeader = 27,
};

struct CgiExchange {
    CgiOperation operation = CgiOperation::GetCgi;
    std::string request;        // the whole request text
    std::string extraAccepted;  // GetCgiEx, PostCgiEx: also accepted in the status
    int defaultLength = 0;      // GetCgiEx: body length when none is announced
};

struct CgiOutcome {
    int result = 0;                    // -1 success, 0 failure
    std::optional<int> longErrCode;    // the detail to store, when there is one
    std::optional<std::string> store;  // the new reply store text, when it changes
};

CgiOutcome RunCgiExchange(const Route& route, const HttpSettings& settings,
                          const CgiExchange& exchange);

// The command POST: -1 accepted, 400 to 409 the HTTP status, 0 no answer.
int RunPostText(const Route& route, const HttpSettings& settings, const std::string& request);

}  // namespace pv::http
