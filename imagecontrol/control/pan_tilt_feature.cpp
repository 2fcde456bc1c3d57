// Pan and tilt: PT_CMD runs one command on a worker of its own, which sends
// the family's requests (pan_tilt_requests.h) and posts its result
// (WM_USER+7) for EndPTCmd; the position the stream reports is read here
// too (pan_tilt_state.h).
//
// Commands may overlap: each worker carries its own command and family,
// taken when PT_CMD was called, and PTBusy counts the workers still running,
// so a quick second command neither changes what the first sends nor ends
// the busy state while the first still runs.
#include <thread>

#include "imagecontrol/control/feature.h"
#include "imagecontrol/control/iimage_members.h"
#include "imagecontrol/control/member_results.h"
#include "imagecontrol/http/pan_tilt_requests.h"

namespace pv::imagecontrol {

namespace {

using dispatch::Call;
using dispatch::S_OK;
using dispatch::Variant;

constexpr int32_t kNoThread = 1;

int32_t Send(http::CgiSession& cgi, const http::PanTiltRequest& request) {
    if (request.kind == http::PanTiltRequest::Kind::PageGet) {
        return cgi.HttpGetPath(request.path);
    }
    return cgi.HttpPostText(request.path, request.body);
}

// The worker's whole job for one command: its result.
int32_t RunPanTilt(http::CgiSession& cgi, int32_t family, int32_t command) {
    const http::PanTiltPlan plan = http::PlanPanTilt(family, command);
    if (plan.swingStopFirst) {
        const int32_t stopped = cgi.HttpPostText(http::kPanTiltPath, http::kSwingStopBody);
        if (stopped != kDone) {
            return stopped;
        }
    }
    if (plan.requests.empty()) {
        return plan.resultWithoutRequests;
    }
    int32_t result = kFailed;
    for (const http::PanTiltRequest& request : plan.requests) {
        result = Send(cgi, request);
    }
    std::this_thread::sleep_for(plan.pauseAfter);
    return result;
}

class PanTiltFeature final : public Feature {
public:
    explicit PanTiltFeature(FeatureHost& host)
        : host_(host),
          pt_(host.records().panTilt),
          cgi_(host.records().cgi),
          connection_(host.records().connection) {}

    void RegisterMembers(const MemberRegistry& members) override {
        members.longGet(dispid::PTCoordinatesX, pt_->PTCoordinatesX);
        members.longGet(dispid::PTCoordinatesY, pt_->PTCoordinatesY);
        members.method(dispid::PT_CMD, [this](Call& call) {
            call.result() = Variant::I4(Start(call.i4(0)));
            return S_OK;
        });
    }

    bool HandleMessage(const window::Message& m) override {
        if (m.msg != kMsgPanTiltDone) {
            return false;
        }
        host_.FireEvent(event::EndPTCmd, {Variant::I4(static_cast<int32_t>(m.wParam))});
        return true;
    }

private:
    int32_t Start(int32_t command) {
        const int32_t family = connection_->Protocol.load();
        pt_->PTCommand = command;
        pt_->PTBusy.fetch_add(1);
        const uint32_t worker = host_.StartWorker(
            "pan/tilt",
            [pt = pt_, cgi = cgi_, poster = host_.poster(), family, command](std::stop_token) {
                const int32_t result = RunPanTilt(*cgi, family, command);
                poster.Post(kMsgPanTiltDone, result);
                pt->PTBusy.fetch_sub(1);
            });
        if (worker == 0) {
            pt_->PTBusy.fetch_sub(1);
            return kNoThread;
        }
        return kDone;
    }

    FeatureHost& host_;
    std::shared_ptr<PanTiltState> pt_;
    std::shared_ptr<http::CgiSession> cgi_;
    std::shared_ptr<ConnectionSettings> connection_;
};

}  // namespace

std::unique_ptr<Feature> MakePanTiltFeature(FeatureHost& host) {
    return std::make_unique<PanTiltFeature>(host);
}

}  // namespace pv::imagecontrol
