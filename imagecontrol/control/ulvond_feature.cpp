// The Ulvond family: the values its port query and status give, kept in a
// record of the feature's own. The login, port query, tagged packets and the
// wireless list join here with their own code.
#include "imagecontrol/control/feature.h"
#include "imagecontrol/control/iimage_members.h"

namespace pv::imagecontrol {

namespace {

using dispatch::S_OK;
using dispatch::Variant;

struct UlvondState {
    std::atomic<int32_t> UlvondCPort{0}, UlvondSPort{0}, UlvondIPort{0};
    base::TextField<128> UlvondHName{""}, UlvondFWVERSION{""}, UlvondMODEL{""};
    std::atomic<int32_t> PT_Support{0}, Wireless_Support{0};
    std::atomic<int32_t> WiFiAPNum{-1};
};

class UlvondFeature final : public Feature {
public:
    explicit UlvondFeature(FeatureHost& host) : session_(host.records().session) {}

    void RegisterMembers(const MemberRegistry& members) override {
        UlvondState& u = *u_;
        members.textGet(dispid::UlvondHName, u.UlvondHName);
        members.ignoredPut(dispid::UlvondHName);
        members.textGet(dispid::UlvondFWVERSION, u.UlvondFWVERSION);
        members.textGet(dispid::UlvondMODEL, u.UlvondMODEL);
        members.longProperty(dispid::UlvondSPort, u.UlvondSPort);
        members.longProperty(dispid::UlvondCPort, u.UlvondCPort);
        members.longProperty(dispid::UlvondIPort, u.UlvondIPort);
        members.longProperty(dispid::PT_Support, u.PT_Support);
        members.longProperty(dispid::Wireless_Support, u.Wireless_Support);
        members.longProperty(dispid::WiFiAPNum, u.WiFiAPNum);
        // The put stores any value as Status; the get gives nothing.
        members.get(dispid::SetUlvondStatus, [] { return Variant::I4(0); });
        members.put(dispid::SetUlvondStatus, [session = session_](const Variant& v) {
            session->Status = v.i4();
            return S_OK;
        });
    }

private:
    std::shared_ptr<UlvondState> u_ = std::make_shared<UlvondState>();
    std::shared_ptr<SessionState> session_;
};

}  // namespace

std::unique_ptr<Feature> MakeUlvondFeature(FeatureHost& host) {
    return std::make_unique<UlvondFeature>(host);
}

}  // namespace pv::imagecontrol
