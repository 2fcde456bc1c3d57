// The LAN search: SearchDevice (both searches at once on two workers, or one
// after the other on the host's thread), SearchCameraMulticast, StopSearch
// and SearchCount, over the found-device list (found_devices.h). The
// searches report each find as image event 27 and the end of a threaded
// search as WM_USER+3, which fires EndSearchDevice here on the window thread.
#include <memory>
#include <string>

#include "imagecontrol/control/feature.h"
#include "imagecontrol/control/iimage_members.h"
#include "imagecontrol/discovery/lan_search.h"
#include "pv/base/debug_log.h"

namespace pv::imagecontrol {

namespace {

using dispatch::Call;
using dispatch::HRESULT;
using dispatch::S_OK;
using dispatch::Variant;

constexpr const char* kSource = "ImageServer";

class SearchFeature final : public Feature {
public:
    explicit SearchFeature(FeatureHost& host)
        : host_(host),
          devices_(host.records().devices),
          search_(std::shared_ptr<discovery::SearchRecords>(devices_, &devices_->search),
                  Reports(host.poster()),
                  [&host](std::string name, std::function<void(std::stop_token)> body) {
                      return host.StartWorker(std::move(name), std::move(body)) != 0;
                  }) {}

    void RegisterMembers(const MemberRegistry& members) override {
        members.method(dispid::SearchDevice, [this](Call& call) -> HRESULT {
            base::DebugLine(kSource, "SearchDevice step 1");
            const std::optional<int32_t> result =
                search_.SearchDevice(call.i4(0), call.text(1).str());
            if (result) {
                call.result() = Variant::I4(*result);
            }
            return S_OK;
        });
        members.method(dispid::SearchCameraMulticast, [this](Call& call) {
            call.result() = Variant::I4(search_.SearchCameraMulticast());
            return S_OK;
        });
        members.method(dispid::StopSearch, [this](Call& call) {
            base::DebugLine(kSource, "StopSearch step 1");
            call.result() = Variant::I4(search_.StopSearch());
            return S_OK;
        });
        members.get(dispid::SearchCount, [d = devices_] {
            return Variant::I4(static_cast<int32_t>(d->search.devices.Count()));
        });
    }

    bool HandleMessage(const window::Message& message) override {
        if (message.msg != kMsgSearchDone) {
            return false;
        }
        host_.FireEvent(event::EndSearchDevice,
                        {Variant::I4(static_cast<int32_t>(message.wParam))});
        return true;
    }

    void WakeWorkers() override { search_.StopRunning(); }

private:
    // Workers report by posting to the control's window, never by calling
    // the host.
    static discovery::SearchReports Reports(const WindowPoster& poster) {
        return {[poster](std::size_t listSize) {
                    poster.PostImageEvent(kEventDeviceFound, static_cast<int64_t>(listSize));
                },
                [poster](int32_t status) { poster.Post(kMsgSearchDone, status); }};
    }

    FeatureHost& host_;
    std::shared_ptr<FoundDevices> devices_;
    discovery::LanSearch search_;
};

}  // namespace

std::unique_ptr<Feature> MakeSearchFeature(FeatureHost& host) {
    return std::make_unique<SearchFeature>(host);
}

}  // namespace pv::imagecontrol
