// The computer's own network: SearchLocalIP reads the local adapters (no
// loopback) into four tables, GetLocalIP, GetLocalMask, GetLocalMAC and
// GetLocalGW read an entry (the empty text outside the entries read),
// IsLocalIP tells whether an address lies on a local subnet, and CheckIP
// whether a TCP port answers within 2 s. All run on the host's thread.
#include <memory>

#include "imagecontrol/control/feature.h"
#include "imagecontrol/control/iimage_members.h"
#include "imagecontrol/discovery/local_adapters.h"
#include "imagecontrol/discovery/reachability.h"
#include "imagecontrol/net/port_number.h"

namespace pv::imagecontrol {

namespace {

using dispatch::Call;
using dispatch::E_INVALIDARG;
using dispatch::HRESULT;
using dispatch::S_FALSE;
using dispatch::S_OK;
using dispatch::Text;
using dispatch::Variant;
namespace id = dispid;

class LocalAdaptersFeature final : public Feature {
public:
    explicit LocalAdaptersFeature(FeatureHost&) {}

    void RegisterMembers(const MemberRegistry& on) override {
        on.method(id::SearchLocalIP, [this](Call& call) {
            call.result() = Variant::I4(adapters_.Refresh(Reader()));
            return S_OK;
        });
        const auto entry = [&](dispatch::DispId member,
                               std::string (discovery::LocalAdapterTable::*read)(int32_t) const) {
            on.method(member, [this, read](Call& call) {
                call.result() = Variant::BStr(Text((adapters_.*read)(call.i4(0))));
                return S_OK;
            });
        };
        entry(id::GetLocalIP, &discovery::LocalAdapterTable::AddressText);
        entry(id::GetLocalMask, &discovery::LocalAdapterTable::MaskText);
        entry(id::GetLocalMAC, &discovery::LocalAdapterTable::MacText);
        entry(id::GetLocalGW, &discovery::LocalAdapterTable::GatewayText);
        on.method(id::IsLocalIP, [this](Call& call) -> HRESULT {
            switch (discovery::CheckLocalAddress(call.text(0).str(), adapters_, Reader())) {
                case discovery::LocalCheck::BadAddress:
                    return S_FALSE;
                case discovery::LocalCheck::Local:
                    call.result() = Variant::Bool(1);
                    return S_OK;
                case discovery::LocalCheck::NotLocal:
                    call.result() = Variant::Bool(0);
                    return S_OK;
            }
            return S_OK;
        });
        on.method(id::CheckIP, [](Call& call) -> dispatch::HRESULT {
            call.result() = Variant::I4(0);
            if (!net::IsPortNumber(call.i4(1))) {
                return dispatch::E_INVALIDARG;  // a port outside 1 to 65535
            }
            call.result() =
                Variant::I4(discovery::TcpPortAnswers(call.text(0).str(), call.i4(1)) ? -1 : 0);
            return S_OK;
        });
    }

private:
    static discovery::LocalAddressReader Reader() {
        return [] { return discovery::ReadLocalAddresses(); };
    }

    discovery::LocalAdapterTable adapters_;
};

}  // namespace

std::unique_ptr<Feature> MakeLocalAdaptersFeature(FeatureHost& host) {
    return std::make_unique<LocalAdaptersFeature>(host);
}

}  // namespace pv::imagecontrol
