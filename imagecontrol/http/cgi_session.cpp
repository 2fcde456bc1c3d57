#include "imagecontrol/http/cgi_session.h"

namespace pv::http {

namespace {
constexpr std::string_view kLineSeparator = "\r\n";
}

HttpSettings RequestSettings(const imagecontrol::ServerState& s) {
    HttpSettings settings;
    settings.remoteHost = s.RemoteHost.get();
    settings.remotePort = s.RemotePort.load();
    settings.enableProxy = s.EnableProxy.load();
    settings.localCamera = s.LocalCamera.load();
    settings.bypassProxyServer = s.BypassProxyServer.load();
    settings.proxyServerAddress = s.ProxyServerAddress.get();
    settings.proxyPort = s.ProxyPort.load();
    settings.connTimeOut = s.ConnTimeOut.load();
    settings.timeOut = s.TimeOut.load();
    settings.userName = s.UserName.get();
    settings.password = s.Password.get();
    return settings;
}

CgiSession::CgiSession(std::shared_ptr<imagecontrol::ServerState> state)
    : state_(std::move(state)) {}

HttpSettings CgiSession::Settings() const {
    return RequestSettings(*state_);
}

std::string CgiSession::AuthorizationValue() {
    std::lock_guard lock(authLock_);
    std::string cache = state_->DeviceSerialNo.get();
    std::string value =
        pv::http::AuthorizationValue(state_->UserName.get(), state_->Password.get(), cache);
    state_->DeviceSerialNo.set(cache);
    return value;
}

void CgiSession::Apply(const CgiOutcome& outcome) {
    if (outcome.longErrCode) {
        state_->longErrCode = *outcome.longErrCode;
    }
    if (outcome.store) {
        state_->CGIALLValue.set(*outcome.store);
    }
}

int CgiSession::RunCgi(CgiOperation operation, int flag, std::string_view extraAccepted,
                       int defaultLength) {
    bool post = operation == CgiOperation::PostCgi || operation == CgiOperation::PostCgiEx;
    if (post && flag == 1 && !JoinChangedParameters(kLineSeparator)) {
        return 0;
    }
    HttpSettings settings = Settings();
    Route route = ChooseRoute(settings);
    CgiRequestKind kind = operation == CgiOperation::GetCgi     ? CgiRequestKind::GetCgi
                          : operation == CgiOperation::GetCgiEx ? CgiRequestKind::GetCgiEx
                                                                : CgiRequestKind::PostCgi;
    std::string body = post ? state_->CGIALLValue.get() : std::string();
    std::optional<std::string> request = BuildCgiRequest(
        kind, settings, route.viaProxy, state_->CGIAPNAME.get(), AuthorizationValue(), body);
    if (!request) {
        return 0;  // a text would have added lines of its own to the request
    }
    CgiExchange exchange{operation, std::move(*request), std::string(extraAccepted), defaultLength};
    CgiOutcome outcome = RunCgiExchange(route, settings, exchange);
    Apply(outcome);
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

int CgiSession::HttpPostCgi(int rebuildFlag) {
    return RunCgi(CgiOperation::PostCgi, rebuildFlag, {}, 0);
}

int CgiSession::HttpPostCgiEx(int rebuildFlag, std::string_view extraAccepted) {
    return RunCgi(CgiOperation::PostCgiEx, rebuildFlag, extraAccepted, 0);
}

int CgiSession::HttpPostText(std::string_view path, std::string_view body) {
    HttpSettings settings = Settings();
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
    std::string text = state_->CGIALLValue.get();
    WithParameters([&](ParameterTable& t) { t.Split(text, separator); });
}

void CgiSession::ParseReplyParameters(std::string_view separator) {
    std::string text = state_->CGIALLValue.get();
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
    state_->CGIALLValue.set(*joined);
    return true;
}

std::optional<std::string> CgiSession::FindParameterValue(std::string_view name, size_t size) {
    std::optional<std::string> value =
        WithParameters([&](ParameterTable& t) { return t.Find(name); });
    if (value && value->size() > size) {
        value->resize(size);
    }
    return value;
}

}  // namespace pv::http
