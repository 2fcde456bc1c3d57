// The HTTP request layer of one image control: the CGI GET and POST
// operations and the command POST over the control's shared fields (host,
// proxy, account, DeviceSerialNo, CGIAPNAME, CGIALLValue, longErrCode), and
// the CGI parameter table behind ParameterNum.
//
// Each operation copies the fields it needs at its start, talks to the camera
// on a connection of its own, and stores its outcome at the end, so requests
// of one control on different threads never hold a lock while they wait for
// the network. The parameter table has a lock of its own.
#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "imagecontrol/control/server_state.h"
#include "imagecontrol/http/http_exchange.h"
#include "imagecontrol/http/http_request.h"
#include "imagecontrol/http/parameter_table.h"

namespace pv::http {

// The fields of a control that route and build a request, as they are now.
HttpSettings RequestSettings(const imagecontrol::ServerState& s);

class CgiSession {
public:
    explicit CgiSession(std::shared_ptr<imagecontrol::ServerState> state);

    imagecontrol::ServerState& state() { return *state_; }

    // The fields that route and build a request, as they are now.
    HttpSettings Settings() const;
    // The Basic value of the CGI requests, filling the DeviceSerialNo cache.
    std::string AuthorizationValue();

    // GET of CGIAPNAME into CGIALLValue; parseFlag 1 also splits the body at
    // CR LF into a fresh parameter list. -1 success, 0 failure.
    int HttpGetCgi(int parseFlag);
    int HttpGetCgiEx(int parseFlag, std::string_view extraAccepted, int defaultLength);
    // POST of CGIALLValue; rebuildFlag 1 first joins the changed parameters
    // with CR LF into it. -1 success (longErrCode 20), 0 failure.
    int HttpPostCgi(int rebuildFlag);
    int HttpPostCgiEx(int rebuildFlag, std::string_view extraAccepted);
    // The command POST: -1 accepted, 400 to 409 the HTTP status, 0 no answer.
    int HttpPostText(std::string_view path, std::string_view body);

    // Parameter table operations.
    void ClearParameters();
    void SplitReplyParameters(std::string_view separator);  // over CGIALLValue
    void ParseReplyParameters(std::string_view separator);  // Clear, then Split
    // Joins the changed items into CGIALLValue; false (CGIALLValue as it was)
    // when the joined text is refused (see ParameterTable::Join).
    bool JoinChangedParameters(std::string_view separator);
    // The value of the first ordinary item named `name`, cut to `size`
    // characters; nullopt when there is none.
    std::optional<std::string> FindParameterValue(std::string_view name, size_t size);

    // Runs f(ParameterTable&) under the table's lock, with the count that
    // ParameterNum holds, and stores the count back afterwards.
    template <typename F>
    auto WithParameters(F&& f) {
        std::lock_guard lock(tableLock_);
        table_.setCount(state_->ParameterNum.load());
        struct StoreCount {
            CgiSession& s;
            ~StoreCount() { s.state_->ParameterNum = s.table_.count(); }
        } store{*this};
        return f(table_);
    }

private:
    int RunCgi(CgiOperation operation, int flag, std::string_view extraAccepted, int defaultLength);
    void Apply(const CgiOutcome& outcome);

    std::shared_ptr<imagecontrol::ServerState> state_;
    std::mutex authLock_;
    std::mutex tableLock_;
    ParameterTable table_;
};

}  // namespace pv::http
