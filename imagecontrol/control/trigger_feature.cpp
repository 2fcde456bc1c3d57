// The output triggers: GetOutputTriggerValue reads both states and
// SetOutputTriggerValue switches one. Family 0 speaks its own short session
// on the camera port for each call, families 1 and 2 use the camera's
// "/IOCONTROL.CGI" page; other families are not served (success without a
// result). The calls run on the caller's thread, so every connect and wait
// is bounded by ConnTimeOut and TimeOut.
#include <algorithm>
#include <chrono>
#include <optional>

#include "imagecontrol/control/feature.h"
#include "imagecontrol/control/iimage_members.h"
#include "imagecontrol/control/member_results.h"
#include "imagecontrol/discovery/proprietary_session.h"
#include "imagecontrol/fetch/camera_family.h"
#include "imagecontrol/http/camera_admin_pages.h"

namespace pv::imagecontrol {

namespace {

using dispatch::Call;
using dispatch::S_OK;
using dispatch::Variant;

class TriggerFeature final : public Feature {
public:
    explicit TriggerFeature(FeatureHost& host) : connection_(host.records().connection) {}

    void RegisterMembers(const MemberRegistry& members) override {
        members.method(dispid::GetOutputTriggerValue, [this](Call& call) {
            if (!Served()) {
                return S_OK;
            }
            const std::optional<discovery::TriggerStates> states = Read();
            if (states) {
                call.out(0) = Variant::I4(states->trigger1);
                call.out(1) = Variant::I4(states->trigger2);
            }
            call.result() = Variant::I4(states ? kDone : kFailed);
            return S_OK;
        });
        members.method(dispid::SetOutputTriggerValue, [this](Call& call) {
            if (!Served()) {
                return S_OK;
            }
            call.result() = Variant::I4(Set(call.i4(0), call.i4(1)) ? kDone : kFailed);
            return S_OK;
        });
    }

private:
    bool Served() const {
        const int32_t family = connection_->Protocol.load();
        return family == kFamilyProprietary || family == kFamilyHttpJpeg ||
               family == kFamilyHttpMjpeg;
    }
    bool Proprietary() const { return connection_->Protocol.load() == kFamilyProprietary; }
    // One connection to the camera port, closed when the call ends. The
    // connect has ConnTimeOut, as every family-0 connection.
    template <typename Dialogue>
    auto OnSession(Dialogue dialogue) {
        const http::HttpSettings camera = connection_->Http();
        net::SocketClient socket;
        const discovery::SessionLink link{
            socket, {}, std::chrono::seconds(std::max(camera.timeOut, 1))};
        const bool connected =
            socket.Connect(camera.remotePort, camera.remoteHost.c_str(), camera.connTimeOut) == 0;
        auto result = connected ? dialogue(link, camera) : decltype(dialogue(link, camera)){};
        socket.CloseConnection();
        return result;
    }
    std::optional<discovery::TriggerStates> Read() {
        if (!Proprietary()) {
            const http::TriggerRead read = http::GetTriggersCgi(connection_->Http());
            if (read.outcome != http::AdminOutcome::Done) {
                return std::nullopt;
            }
            return discovery::TriggerStates{read.values.trigger1, read.values.trigger2};
        }
        return OnSession([](const discovery::SessionLink& link, const http::HttpSettings& c) {
            return discovery::ReadProprietaryTriggers(link, c.userName, c.password);
        });
    }
    bool Set(int32_t index, int32_t value) {
        if (!Proprietary()) {
            return http::SetTriggerCgi(connection_->Http(), index, value) ==
                   http::AdminOutcome::Done;
        }
        return OnSession([&](const discovery::SessionLink& link, const http::HttpSettings& c) {
            return discovery::SetProprietaryTrigger(link, c.userName, c.password, index, value);
        });
    }

    std::shared_ptr<const ConnectionSettings> connection_;
};

}  // namespace

std::unique_ptr<Feature> MakeTriggerFeature(FeatureHost& host) {
    return std::make_unique<TriggerFeature>(host);
}

}  // namespace pv::imagecontrol
