/*
 * Runs CGI requests against a camera, with CGIALLValue serving both as the body of a POST and as
 * the place where a reply is stored. The GET and POST entry points mostly just choose the
 * arguments for RunCgi, which copies the settings, builds the request, runs the exchange and lets
 * Apply store the outcome. HttpPostText bypasses that path and stores nothing. The parameter
 * methods move text between CGIALLValue and the table, joining before a POST and splitting after a
 * GET, with the table work done inside WithParameters.
 */
#include "imagecontrol/http/cgi_session.h"

namespace pv::http {

namespace {
constexpr std::string_view kLineSeparator = "\r\n";
}

CgiSession::CgiSession(SettingsSource settings, std::shared_ptr<std::atomic<int32_t>> longErrCode)
    : settings_(std::move(settings)), longErrCode_(std::move(longErrCode)) {}

// An unset optional leaves the old value in place, so an outcome without a text to store keeps the
// previous CGIALLValue.
void CgiSession::Apply(const CgiOutcome& outcome) {
    if (outcome.longErrCode) {
        *longErrCode_ = *outcome.longErrCode;
    }
    if (outcome.store) {
        texts_.CGIALLValue.set(*outcome.store);
    }
}

int CgiSession::RunCgi(CgiOperation operation, int flag, std::string_view extraAccepted,
                       int defaultLength, std::string* body, const std::string* path) {
    bool post = operation == CgiOperation::PostCgi || operation == CgiOperation::PostCgiEx;
    // The join has to come before postBody is read from CGIALLValue, or the old text would be
    // sent. A refused join returns 0 before anything reaches the network.
    if (post && flag == 1 && !JoinChangedParameters(kLineSeparator)) {
        return 0;
    }
    const HttpSettings settings = settings_();
    Route route = ChooseRoute(settings);
    CgiRequestKind kind = operation == CgiOperation::GetCgi     ? CgiRequestKind::GetCgi
                          : operation == CgiOperation::GetCgiEx ? CgiRequestKind::GetCgiEx
                                                                : CgiRequestKind::PostCgi;
    std::string postBody = post ? texts_.CGIALLValue.get() : std::string();
    std::optional<std::string> request =
        BuildCgiRequest(kind, settings, route.viaProxy, path ? *path : texts_.CGIAPNAME.get(),
                        authorization_->ValueFor(settings.userName, settings.password), postBody);
    if (!request) {
        return 0;  // a text would have added lines of its own to the request
    }
    CgiExchange exchange{operation, std::move(*request), std::string(extraAccepted), defaultLength};
    CgiOutcome outcome = RunCgiExchange(route, settings, exchange);
    Apply(outcome);
    if (body) {
        *body = outcome.body;
    }
    // Apply must have run by now, because the parser reads CGIALLValue and not the outcome.
    if (!post && outcome.result == -1 && flag == 1) {
        ParseReplyParameters(kLineSeparator);
    }
    return outcome.result;
}

int CgiSession::HttpGetCgi(int parseFlag) {
    return RunCgi(CgiOperation::GetCgi, parseFlag, {}, 0);
}

int CgiSession::HttpGetCgiEx(int parseFlag, std::string_view extraAccepted, int defaultLength) {
    return RunCgi(CgiOperation::GetCgiEx, parseFlag, extraAccepted, defaultLength);
}

int CgiSession::HttpGetCgiBytes(std::string& body) {
    return RunCgi(CgiOperation::GetCgi, 0, {}, 0, &body);
}

// The path is stored in CGIAPNAME and also passed on directly, so a change of the field by another
// thread cannot redirect this request.
int CgiSession::HttpGetPath(const std::string& path) {
    texts_.CGIAPNAME.set(path);
    return RunCgi(CgiOperation::GetCgi, 0, {}, 0, nullptr, &path);
}

int CgiSession::HttpPostCgi(int rebuildFlag) {
    return RunCgi(CgiOperation::PostCgi, rebuildFlag, {}, 0);
}

int CgiSession::HttpPostCgiEx(int rebuildFlag, std::string_view extraAccepted) {
    return RunCgi(CgiOperation::PostCgiEx, rebuildFlag, extraAccepted, 0);
}

int CgiSession::HttpPostText(std::string_view path, std::string_view body) {
    const HttpSettings settings = settings_();
    Route route = ChooseRoute(settings);
    std::optional<std::string> request = BuildPostTextRequest(settings, route.viaProxy, path, body);
    if (!request) {
        return 0;
    }
    return RunPostText(route, settings, *request);
}

void CgiSession::ClearParameters() {
    WithParameters([](ParameterTable& t) { t.Clear(); });
}

void CgiSession::SplitReplyParameters(std::string_view separator) {
    std::string text = texts_.CGIALLValue.get();
    WithParameters([&](ParameterTable& t) { t.Split(text, separator); });
}

// Clear and Split share one lock, so no other WithParameters caller sees the emptied table in
// between.
void CgiSession::ParseReplyParameters(std::string_view separator) {
    std::string text = texts_.CGIALLValue.get();
    WithParameters([&](ParameterTable& t) {
        t.Clear();
        t.Split(text, separator);
    });
}

bool CgiSession::JoinChangedParameters(std::string_view separator) {
    std::optional<std::string> joined =
        WithParameters([&](ParameterTable& t) { return t.Join(separator); });
    if (!joined) {
        return false;
    }
    texts_.CGIALLValue.set(*joined);
    return true;
}

// With size 4 the value "Camera" comes back as "Came"; size 0 gives an empty string, which still
// differs from nullopt for a missing name.
std::optional<std::string> CgiSession::FindParameterValue(std::string_view name, size_t size) {
    std::optional<std::string> value =
        WithParameters([&](ParameterTable& t) { return t.Find(name); });
    if (value && value->size() > size) {
        value->resize(size);
    }
    return value;
}

}  // namespace pv::http
