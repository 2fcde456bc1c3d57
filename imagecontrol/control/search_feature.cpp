// The LAN search: the found devices (found_devices.h), the end of a threaded
// search (WM_USER+3), and the address check of the local-subnet test. The
// search threads and the Found getters join here with their own code.
#include "imagecontrol/control/dotted_text.h"
#include "imagecontrol/control/feature.h"
#include "imagecontrol/control/iimage_members.h"

namespace pv::imagecontrol {

namespace {

using dispatch::Call;
using dispatch::HRESULT;
using dispatch::S_FALSE;
using dispatch::S_OK;
using dispatch::Variant;

class SearchFeature final : public Feature {
public:
    explicit SearchFeature(FeatureHost& host) : host_(host), d_(host.records().devices) {}

    void RegisterMembers(const MemberRegistry& members) override {
        members.put(dispid::FoundIndex, [d = d_](const Variant& v) {
            d->FoundIndex = v.i4();
            return S_OK;
        });
        members.method(dispid::IsLocalIP, [](Call& call) -> HRESULT {
            // A text with an at sign names its host after the last one.
            std::string_view address = call.text(0).str();
            if (const auto at = address.rfind('@'); at != std::string_view::npos) {
                address.remove_prefix(at + 1);
            }
            if (IsDottedNumber(address) && HasPartOver255(DottedParts(address, 4))) {
                return S_FALSE;
            }
            // The test itself comes with the local adapters.
            return dispatch::E_NOTIMPL;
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

    void WakeWorkers() override { d_->SearchSocket.CloseConnection(); }

private:
    FeatureHost& host_;
    std::shared_ptr<FoundDevices> d_;
};

}  // namespace

std::unique_ptr<Feature> MakeSearchFeature(FeatureHost& host) {
    return std::make_unique<SearchFeature>(host);
}

}  // namespace pv::imagecontrol
