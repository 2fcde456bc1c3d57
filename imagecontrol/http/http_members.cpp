/*
 * Connects the control's dispatch ids to handlers that work on one shared CgiSession.
 * RegisterHttpMembers creates the session over the given state and lets the Register functions
 * build lambdas that each hold a share of it, except the Base64 ones, which need no session. Store
 * handlers read and write state fields, request handlers choose an exchange by the current
 * Protocol, and parameter handlers reach the table through WithParameters. Failures mostly show in
 * the call's result, or in its absence, while the HRESULT stays S_OK.
 */
#include "imagecontrol/http/http_members.h"

#include <algorithm>

#include "imagecontrol/control/iimage_members.h"
#include "imagecontrol/http/base64.h"

namespace pv::http {

using dispatch::Call;
using dispatch::E_INVALIDARG;
using dispatch::HRESULT;
using dispatch::S_OK;
using dispatch::Text;
using dispatch::Variant;
namespace id = imagecontrol::dispid;

namespace {

constexpr int32_t kDone = -1;
constexpr int32_t kFailed = 0;
constexpr size_t kPostCmdPathChars = 499;
constexpr std::string_view kNotFound = "ERROR";

Variant TextResult(std::string text) {
    return Variant::BStr(Text(std::move(text)));
}

void OnMethod(const MemberRegistrar& on, dispatch::DispId member,
              std::function<HRESULT(Call&)> handler) {
    on(member, dispatch::kMethod, std::move(handler));
}
// The getter runs on each property read, not at registration, so the caller gets the current
// value.
void OnGet(const MemberRegistrar& on, dispatch::DispId member, std::function<Variant()> get) {
    on(member, dispatch::kPropertyGet, [get = std::move(get)](Call& call) {
        call.result() = get();
        return S_OK;
    });
}
void OnPut(const MemberRegistrar& on, dispatch::DispId member,
           std::function<void(const Variant&)> put) {
    on(member, dispatch::kPropertyPut, [put = std::move(put)](Call& call) {
        // The value being assigned is the last argument; with a single argument that is index 0.
        put(call.in(call.inCount() - 1));
        return S_OK;
    });
}

void RegisterStoreMembers(const MemberRegistrar& on, const std::shared_ptr<CgiSession>& http) {
    OnGet(on, id::CGIAPNAME, [http] { return TextResult(http->state().CGIAPNAME.get()); });
    OnPut(on, id::CGIAPNAME, [http](const Variant& v) {
        imagecontrol::ServerState& s = http->state();
        // A null text keeps the stored name, and the put still returns S_OK.
        if (!v.text().isNull()) {
            s.CGIAPNAME.set(v.text().str());
        }
    });
    OnGet(on, id::CGIALLValue, [http] { return TextResult(http->state().CGIALLValue.get()); });
    OnPut(on, id::CGIALLValue,
          [http](const Variant& v) { http->state().CGIALLValue.set(v.text().str()); });
    OnGet(on, id::DeviceSerialNo,
          [http] { return TextResult(http->state().DeviceSerialNo.get()); });
    OnPut(on, id::DeviceSerialNo, [http](const Variant& v) {
        imagecontrol::ServerState& s = http->state();
        // As with CGIAPNAME, null changes nothing. An empty but non-null text does replace the
        // serial.
        if (!v.text().isNull()) {
            s.DeviceSerialNo.set(v.text().str());
        }
    });
    OnGet(on, id::ParameterNum, [http] {
        return Variant::I4(http->WithParameters([](ParameterTable& t) { return t.count(); }));
    });
    OnPut(on, id::ParameterNum, [http](const Variant& v) {
        http->WithParameters([&](ParameterTable& t) { t.setCount(v.i4()); });
    });
}

void RegisterRequestMembers(const MemberRegistrar& on, const std::shared_ptr<CgiSession>& http) {
    OnMethod(on, id::GetCGIConfig, [http](Call& call) {
        // Protocol is loaded once, so both comparisons see the same value even if it changes
        // meanwhile. For any other family no request is made and the result is left unset.
        int32_t family = http->state().Protocol.load();
        if (family == imagecontrol::kFamilyGoform || family == imagecontrol::kFamilySystemPages) {
            call.result() = Variant::I4(http->HttpGetCgi(call.i4(0)));
        }
        return S_OK;
    });
    OnMethod(on, id::PostCGIConfig, [http](Call& call) {
        int32_t family = http->state().Protocol.load();
        if (family == imagecontrol::kFamilyGoform) {
            call.result() = Variant::I4(http->HttpPostCgi(call.i4(0)));
        } else if (family == imagecontrol::kFamilySystemPages) {
            // The changed parameters have to be joined before the post. If that fails, nothing is
            // sent and the result is 0.
            int32_t result =
                http->JoinChangedParameters("&") ? http->HttpPostCgiEx(0, "302") : kFailed;
            call.result() = Variant::I4(result);
        }
        return S_OK;
    });
    OnMethod(on, id::PostCmd, [http](Call& call) -> HRESULT {
        // Set first so that the early returns below already carry a failure result.
        call.result() = Variant::I4(kFailed);
        if (call.text(0).isNull() || call.text(1).isNull()) {
            return E_INVALIDARG;
        }
        int32_t contentLength = call.i4(2);
        // Must come before the subtraction below: a length of 0 would wrap to a huge size_t and
        // let the whole content through.
        if (contentLength < 1) {
            return S_OK;
        }
        std::string_view path = call.text(0).str();
        std::string_view content = call.text(1).str();
        // The caller's length counts one character more than is sent: "hello" with length 6 goes
        // out whole, with length 5 as "hell". A length beyond the text is harmless, since substr
        // stops at its end.
        content = content.substr(0, static_cast<size_t>(contentLength) - 1);
        // A longer path is cut to this many characters and still sent, not refused.
        path = path.substr(0, kPostCmdPathChars);
        call.result() = Variant::I4(http->HttpPostText(path, content));
        return S_OK;
    });
}

void RegisterParameterMembers(const MemberRegistrar& on, const std::shared_ptr<CgiSession>& http) {
    OnMethod(on, id::GetParameterName, [http](Call& call) {
        std::optional<std::string> name =
            http->WithParameters([&](ParameterTable& t) { return t.Name(call.i4(0)); });
        // If the table has no name for this index, the result stays unset and the call still
        // succeeds.
        if (name) {
            call.result() = TextResult(*name);
        }
        return S_OK;
    });
    OnMethod(on, id::GetParameterValue, [http](Call& call) {
        if (call.text(0).isNull()) {
            return S_OK;
        }
        std::optional<std::string> value =
            http->WithParameters([&](ParameterTable& t) { return t.Find(call.text(0).str()); });
        // An unknown name answers "ERROR", whereas a null name above leaves the result unset.
        call.result() = TextResult(value ? *value : std::string(kNotFound));
        return S_OK;
    });
    OnMethod(on, id::GetParameterValueEx, [http](Call& call) {
        if (call.text(0).isNull() || call.text(1).isNull()) {
            return S_OK;
        }
        std::optional<std::string> value = http->WithParameters([&](ParameterTable& t) {
            return t.FindInSection(call.text(0).str(), call.text(1).str());
        });
        // Unlike GetParameterValue, a miss sets no result here instead of answering "ERROR".
        if (value) {
            call.result() = TextResult(*value);
        }
        return S_OK;
    });
    OnMethod(on, id::SetParameterValue, [http](Call& call) {
        if (call.text(0).isNull()) {
            return S_OK;
        }
        std::optional<std::string> value = ParameterValueText(call.in(1));
        // A value that has no text form stops at the first operand, so the table is not touched
        // and the result is 0. Otherwise the result is -1 or 0 as Set reports.
        bool done = value && http->WithParameters([&](ParameterTable& t) {
            return t.Set(call.text(0).str(), *value);
        });
        call.result() = Variant::I4(done ? kDone : kFailed);
        return S_OK;
    });
    OnMethod(on, id::SetParameterValueEx, [http](Call& call) {
        if (call.text(0).isNull() || call.text(1).isNull()) {
            return S_OK;
        }
        // The value is the third argument here, because two texts come before it and go to
        // SetInSection in call order.
        std::optional<std::string> value = ParameterValueText(call.in(2));
        bool done = value && http->WithParameters([&](ParameterTable& t) {
            return t.SetInSection(call.text(0).str(), call.text(1).str(), *value);
        });
        call.result() = Variant::I4(done ? kDone : kFailed);
        return S_OK;
    });
    // Sets no result, so a caller learns only that the call went through.
    OnMethod(on, id::ClearParameter, [http](Call&) {
        http->ClearParameters();
        return S_OK;
    });
}

void RegisterBase64Members(const MemberRegistrar& on) {
    OnMethod(on, id::Base64En, [](Call& call) {
        call.result() = TextResult(Base64EnMember(call.text(0).str()));
        return S_OK;
    });
    OnMethod(on, id::Base64De, [](Call& call) {
        call.result() = TextResult(Base64DeMember(call.text(0).str()));
        return S_OK;
    });
}

}  // namespace

// Tries the forms in a fixed order, narrowest number first, and the first that fits decides the
// text. Both setters treat nullopt as a failed set.
std::optional<std::string> ParameterValueText(const Variant& value) {
    // Looks through a by-reference VARIANT, so the tests below see the value it refers to.
    const Variant& v = value.deref();
    if (v.isEmpty()) {
        return "0";
    }
    // Strings are returned before any number conversion, which keeps their spelling: "007" stays
    // "007".
    if (v.type() == dispatch::VarType::BStr) {
        return v.text().str();
    }
    // 1200 is settled here, while 70000 does not fit 16 bits and is left to the 32-bit attempt
    // below.
    if (std::optional<int16_t> small = v.toI2()) {
        return std::to_string(*small);
    }
    // A number beyond 16 bits keeps its value rather than wrapping.
    if (std::optional<int32_t> wide = v.toI4()) {
        return std::to_string(*wide);
    }
    // Last attempt, for values that are neither strings nor convertible to the integers above.
    if (std::optional<Text> text = v.toText()) {
        return text->str();
    }
    return std::nullopt;
}

std::shared_ptr<CgiSession> RegisterHttpMembers(const MemberRegistrar& on,
                                                std::shared_ptr<imagecontrol::ServerState> state) {
    // The state is moved into the session, so from here on it has to be reached through http.
    auto http = std::make_shared<CgiSession>(std::move(state));
    RegisterStoreMembers(on, http);
    RegisterRequestMembers(on, http);
    RegisterParameterMembers(on, http);
    RegisterBase64Members(on);
    return http;
}

}  // namespace pv::http
