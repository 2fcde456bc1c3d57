// The IImage members of the HTTP request layer and the CGI parameter table:
// CGIAPNAME, GetCGIConfig, PostCGIConfig, CGIALLValue, DeviceSerialNo,
// ParameterNum, GetParameterName, GetParameterValue(Ex),
// SetParameterValue(Ex), ClearParameter, PostCmd, Base64En and Base64De,
// over the control's CGI session.
#include "imagecontrol/control/cgi_feature.h"

#include "imagecontrol/control/feature.h"
#include "imagecontrol/control/iimage_members.h"
#include "imagecontrol/control/member_results.h"
#include "imagecontrol/http/base64.h"

namespace pv::imagecontrol {

using dispatch::Call;
using dispatch::E_INVALIDARG;
using dispatch::HRESULT;
using dispatch::S_OK;
using dispatch::Text;
using dispatch::Variant;
using http::CgiSession;
using http::ParameterTable;
namespace id = dispid;

namespace {

// Longer paths given to PostCmd are cut to this length without an error.
constexpr size_t kPostCmdPathChars = 499;
// GetParameterValue returns this text for an unknown name, so a script cannot tell it from a
// parameter whose value is that same word.
constexpr std::string_view kNotFound = "ERROR";

Variant TextResult(std::string text) {
    return Variant::BStr(Text(std::move(text)));
}

void RegisterStoreMembers(const MemberRegistry& on, const std::shared_ptr<CgiSession>& http) {
    // The CGIAPNAME setter below captures this plain reference and not the shared pointer. It
    // relies on CgiFeature to keep the session alive for as long as the members are registered.
    http::CgiTexts& texts = http->texts();
    on.textGet(id::CGIAPNAME, texts.CGIAPNAME);
    on.put(id::CGIAPNAME, [&texts](const Variant& v) {
        // A null text is ignored and still reports success, so the former name stays.
        if (!v.text().isNull()) {
            texts.CGIAPNAME.set(v.text().str());
        }
        return S_OK;
    });
    on.textProperty(id::CGIALLValue, texts.CGIALLValue);
    // Reads and writes the session's authorization value, the same store that GetConfig fills from
    // the camera's serial page. Setting this member thus replaces what the camera gave.
    on.get(id::DeviceSerialNo,
           [cache = http->authorization()] { return TextResult(cache->get()); });
    on.put(id::DeviceSerialNo, [cache = http->authorization()](const Variant& v) {
        if (!v.text().isNull()) {
            cache->set(v.text().str());
        }
        return S_OK;
    });
    on.get(id::ParameterNum, [http] {
        return Variant::I4(http->WithParameters([](ParameterTable& t) { return t.count(); }));
    });
    on.put(id::ParameterNum, [http](const Variant& v) {
        http->WithParameters([&](ParameterTable& t) { t.setCount(v.i4()); });
        return S_OK;
    });
}

void RegisterRequestMembers(const MemberRegistry& on, const std::shared_ptr<CgiSession>& http,
                            const std::shared_ptr<ConnectionSettings>& connection) {
    on.method(id::GetCGIConfig, [http, connection](Call& call) {
        // The family is read at each call, so a change of Protocol takes effect without
        // registering again. For the other families no request is made, the result stays unset and
        // the call still returns S_OK.
        const int32_t family = connection->Protocol.load();
        if (family == kFamilyGoform || family == kFamilySystemPages) {
            call.result() = Variant::I4(http->HttpGetCgi(call.i4(0)));
        }
        return S_OK;
    });
    on.method(id::PostCGIConfig, [http, connection](Call& call) {
        const int32_t family = connection->Protocol.load();
        if (family == kFamilyGoform) {
            call.result() = Variant::I4(http->HttpPostCgi(call.i4(0)));
        } else if (family == kFamilySystemPages) {
            // This family ignores the caller's argument and posts the changed parameters joined by
            // "&". If the join fails, kFailed is returned and nothing is posted.
            int32_t result =
                http->JoinChangedParameters("&") ? http->HttpPostCgiEx(0, "302") : kFailed;
            call.result() = Variant::I4(result);
        }
        return S_OK;
    });
    on.method(id::PostCmd, [http](Call& call) -> HRESULT {
        // Set before any check, so each early return below already reports a failure.
        call.result() = Variant::I4(kFailed);
        if (call.text(0).isNull() || call.text(1).isNull()) {
            return E_INVALIDARG;
        }
        int32_t contentLength = call.i4(2);
        if (contentLength < 1) {
            return S_OK;
        }
        std::string_view path = call.text(0).str();
        std::string_view content = call.text(1).str();
        // The length counts one more than the characters sent: 6 with "Hello World" posts "Hello",
        // and 1 posts an empty content. A length beyond the text is harmless because substr stops
        // at its end, so 100 posts all of it.
        content = content.substr(0, static_cast<size_t>(contentLength) - 1);
        path = path.substr(0, kPostCmdPathChars);
        call.result() = Variant::I4(http->HttpPostText(path, content));
        return S_OK;
    });
}

void RegisterParameterMembers(const MemberRegistry& on, const std::shared_ptr<CgiSession>& http) {
    on.method(id::GetParameterName, [http](Call& call) {
        // The lookup runs inside WithParameters and hands out its own copy of the name, so the
        // result does not depend on the table afterwards. When there is no name for the index, the
        // result is left unset.
        std::optional<std::string> name =
            http->WithParameters([&](ParameterTable& t) { return t.Name(call.i4(0)); });
        if (name) {
            call.result() = TextResult(*name);
        }
        return S_OK;
    });
    on.method(id::GetParameterValue, [http](Call& call) {
        if (call.text(0).isNull()) {
            return S_OK;
        }
        std::optional<std::string> value =
            http->WithParameters([&](ParameterTable& t) { return t.Find(call.text(0).str()); });
        call.result() = TextResult(value ? *value : std::string(kNotFound));
        return S_OK;
    });
    on.method(id::GetParameterValueEx, [http](Call& call) {
        if (call.text(0).isNull() || call.text(1).isNull()) {
            return S_OK;
        }
        std::optional<std::string> value = http->WithParameters([&](ParameterTable& t) {
            return t.FindInSection(call.text(0).str(), call.text(1).str());
        });
        // Unlike GetParameterValue, a missing entry leaves the result unset and does not return
        // "ERROR".
        if (value) {
            call.result() = TextResult(*value);
        }
        return S_OK;
    });
    on.method(id::SetParameterValue, [http](Call& call) {
        if (call.text(0).isNull()) {
            return S_OK;
        }
        // The value is converted before the table is entered. If it has no text form the table is
        // not touched and the result is kFailed, while a null name returns earlier with no result
        // at all.
        std::optional<std::string> value = ParameterValueText(call.in(1));
        bool done = value && http->WithParameters([&](ParameterTable& t) {
            return t.Set(call.text(0).str(), *value);
        });
        call.result() = Variant::I4(done ? kDone : kFailed);
        return S_OK;
    });
    on.method(id::SetParameterValueEx, [http](Call& call) {
        if (call.text(0).isNull() || call.text(1).isNull()) {
            return S_OK;
        }
        std::optional<std::string> value = ParameterValueText(call.in(2));
        // The name is looked up within the given section, so equal names in different sections
        // stay separate.
        bool done = value && http->WithParameters([&](ParameterTable& t) {
            return t.SetInSection(call.text(0).str(), call.text(1).str(), *value);
        });
        call.result() = Variant::I4(done ? kDone : kFailed);
        return S_OK;
    });
    on.method(id::ClearParameter, [http](Call&) {
        http->ClearParameters();
        return S_OK;
    });
}

void RegisterBase64Members(const MemberRegistry& on) {
    on.method(id::Base64En, [](Call& call) {
        call.result() = TextResult(http::Base64EnMember(call.text(0).str()));
        return S_OK;
    });
    on.method(id::Base64De, [](Call& call) {
        call.result() = TextResult(http::Base64DeMember(call.text(0).str()));
        return S_OK;
    });
}

}  // namespace

// Turns a script value into the text stored in the parameter table. The order of the tests
// matters: text is taken as it stands before any number conversion, so "007" keeps its zeros, and
// the general text conversion is tried last.
std::optional<std::string> ParameterValueText(const Variant& value) {
    // Scripts may pass a variable by reference, so the tests below look at the value behind it.
    const Variant& v = value.deref();
    // An argument that was never given a value is stored as "0", not as empty text or a failure.
    if (v.isEmpty()) {
        return "0";
    }
    if (v.type() == dispatch::VarType::BStr) {
        return v.text().str();
    }
    // The 16-bit form is tried first and the 32-bit form catches what does not fit, so 70000 fails
    // here and is returned as "70000" by the next test.
    if (std::optional<int16_t> small = v.toI2()) {
        return std::to_string(*small);
    }
    // A number beyond 16 bits keeps its value rather than wrapping.
    if (std::optional<int32_t> wide = v.toI4()) {
        return std::to_string(*wide);
    }
    if (std::optional<Text> text = v.toText()) {
        return text->str();
    }
    // No conversion worked. Both setters turn this into kFailed.
    return std::nullopt;
}

namespace {

// Registers the four groups of members over one shared session. A request's reply can therefore be
// read through the parameter members, and changed parameters are there for the next post.
class CgiFeature final : public Feature {
public:
    explicit CgiFeature(FeatureHost& host)
        : http_(host.records().cgi), connection_(host.records().connection) {}

    void RegisterMembers(const MemberRegistry& members) override {
        RegisterStoreMembers(members, http_);
        RegisterRequestMembers(members, http_, connection_);
        RegisterParameterMembers(members, http_);
        RegisterBase64Members(members);
    }

private:
    // Keeps the session alive for the handlers that hold only a reference into it.
    std::shared_ptr<CgiSession> http_;
    std::shared_ptr<ConnectionSettings> connection_;
};

}  // namespace

std::unique_ptr<Feature> MakeCgiFeature(FeatureHost& host) {
    return std::make_unique<CgiFeature>(host);
}

}  // namespace pv::imagecontrol
