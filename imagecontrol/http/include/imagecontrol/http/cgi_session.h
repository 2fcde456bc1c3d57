// The HTTP request layer of one image control: the CGI GET and POST
// operations and the command POST, with the texts they keep (CGIAPNAME, the
// page path; CGIALLValue, the reply store), the Basic authorization cache
// (DeviceSerialNo) and the CGI parameter table behind ParameterNum.
//
// The session sees nothing of the control but what it is given: a function
// that copies the request settings as they are now, and the place of the
// last request error (longErrCode). Each operation copies what it needs at
// its start, talks to the camera on a connection of its own, and stores its
// outcome at the end, so requests of one control on different threads never
// hold a lock while they wait for the network. The parameter table has a
// lock of its own.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "imagecontrol/http/authorization_cache.h"
#include "imagecontrol/http/http_exchange.h"
#include "imagecontrol/http/http_request.h"
#include "imagecontrol/http/parameter_table.h"
#include "pv/base/guarded.h"

namespace pv::http {

// The texts of the CGI operations.
struct CgiTexts {
    base::TextField<64> CGIAPNAME{"/goform/serial"};  // path of the CGI page
    base::TextField<10000> CGIALLValue{""};           // reply store and POST body
};

class CgiSession {
public:
    using SettingsSource = std::function<HttpSettings()>;

    // `settings` copies the request settings when an operation starts;
    // `longErrCode` receives each operation's failure detail.
    CgiSession(SettingsSource settings, std::shared_ptr<std::atomic<int32_t>> longErrCode);

    CgiTexts& texts() { return texts_; }
    const std::shared_ptr<AuthorizationCache>& authorization() const { return authorization_; }

    // GET of CGIAPNAME into CGIALLValue; parseFlag 1 also splits the body at
    // CR LF into a fresh parameter list. -1 success, 0 failure.
    int HttpGetCgi(int parseFlag);
    int HttpGetCgiEx(int parseFlag, std::string_view extraAccepted, int defaultLength);
    // HttpGetCgi(0) that also hands over the body as it came (binary pages,
    // whose zero bytes would end the reply store's text).
    int HttpGetCgiBytes(std::string& body);
    // HttpGetCgi(0) of `path`, which also becomes CGIAPNAME; the request
    // goes to `path` even when another thread changes CGIAPNAME meanwhile.
    int HttpGetPath(const std::string& path);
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

    // Runs f(ParameterTable&) under the table's lock; the table's count is
    // the ParameterNum property.
    template <typename F>
    auto WithParameters(F&& f) {
        std::lock_guard lock(tableLock_);
        return f(table_);
    }

private:
    int RunCgi(CgiOperation operation, int flag, std::string_view extraAccepted, int defaultLength,
               std::string* body = nullptr, const std::string* path = nullptr);
    void Apply(const CgiOutcome& outcome);

    SettingsSource settings_;
    std::shared_ptr<std::atomic<int32_t>> longErrCode_;
    CgiTexts texts_;
    std::shared_ptr<AuthorizationCache> authorization_ = std::make_shared<AuthorizationCache>();
    std::mutex tableLock_;
    ParameterTable table_;
};

}  // namespace pv::http
