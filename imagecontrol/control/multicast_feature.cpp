// The multicast commands of the model family and their local tags:
// CheckPasswordMulticast, SetIPAddressMulticast and DevExtInfoUlvondMulticast
// aimed at the camera with MACAddress at the RemoteHost address, sent for the
// adapter in entry 0 of the local tag table; LUUIDNum, GetLocalUUID and
// SetLocalUUID over that table. All run on the host's thread and block it up
// to 10 s.
//
// The user name and password go into the password request only: no
// diagnostic line carries them.
#include <memory>
#include <string>

#include "imagecontrol/control/feature.h"
#include "imagecontrol/control/iimage_members.h"
#include "imagecontrol/control/member_results.h"
#include "imagecontrol/discovery/multicast_commands.h"
#include "pv/base/debug_log.h"

namespace pv::imagecontrol {

namespace {

using dispatch::Call;
using dispatch::E_INVALIDARG;
using dispatch::HRESULT;
using dispatch::S_OK;
using dispatch::Text;
using dispatch::Variant;
namespace id = dispid;

constexpr const char* kSource = "ImageServer";

class MulticastFeature final : public Feature {
public:
    explicit MulticastFeature(FeatureHost& host)
        : devices_(host.records().devices), connection_(host.records().connection) {}

    void RegisterMembers(const MemberRegistry& on) override {
        discovery::LocalTagTable& tags = devices_->search.localTags;
        on.get(id::LUUIDNum, [&tags] { return Variant::I4(tags.lastWritten()); });
        on.put(id::LUUIDNum, [&tags](const Variant& v) {
            tags.setLastWritten(v.i4());
            return S_OK;
        });
        on.method(id::GetLocalUUID, [&tags](Call& call) {
            call.result() = Variant::BStr(Text(tags.EntryText(call.i4(0))));
            return S_OK;
        });
        on.method(id::SetLocalUUID, [&tags](Call& call) {
            const std::optional<Text> text = call.in(1).toText();
            tags.SetEntryText(call.i4(0), text ? text->str() : std::string());
            return S_OK;
        });
        on.method(id::CheckPasswordMulticast, [this](Call& call) -> HRESULT {
            if (call.text(0).isNull() || call.text(1).isNull()) {
                call.result() = Variant::I4(kFailed);
                return E_INVALIDARG;
            }
            base::DebugLine(kSource, "CheckPasswordMulticast step 1");
            connection_->UserName.set(call.text(0).str());
            connection_->Password.set(call.text(1).str());
            call.result() = Variant::I4(discovery::CheckPasswordMulticast(
                Command(), connection_->UserName.get(), connection_->Password.get()));
            base::DebugLine(kSource, "CheckPasswordMulticast step 2");
            return S_OK;
        });
        on.method(id::SetIPAddressMulticast, [this](Call& call) -> HRESULT {
            if (call.text(0).isNull() || call.text(1).isNull()) {
                call.result() = Variant::I4(kFailed);
                return E_INVALIDARG;
            }
            base::DebugLine(kSource, "SetIPAddressMulticast step 1");
            call.result() = Variant::I4(discovery::SetAddressMulticast(
                Command(),
                {call.text(0).str(), call.text(1).str(), call.text(2).str(), call.i4(3)}));
            return S_OK;
        });
        on.method(id::DevExtInfoUlvondMulticast, [this](Call& call) {
            base::DebugLine(kSource, "DevExtInfoUlvondMulticast step 1");
            call.result() = Variant::I4(WirelessInformation());
            return S_OK;
        });
    }

private:
    // Aimed at MACAddress and the RemoteHost address, for local tag entry 0.
    discovery::MulticastCommand Command() const {
        discovery::MulticastCommand command;
        command.tag = devices_->search.localTags.Entry(0);
        command.target = {connection_->CameraMac.get(), connection_->CameraAddress.get()};
        return command;
    }

    // Keeps the wireless information and the camera's address (in the
    // current-device record) when a reply came.
    int32_t WirelessInformation() {
        const std::optional<discovery::WirelessInfo> info =
            discovery::QueryWirelessMulticast(Command());
        if (!info) {
            return kFailed;
        }
        devices_->Wireless.set(*info);
        discovery::DeviceRecord current = devices_->CurrentDevice.get();
        discovery::SetRecordAddress(current, info->address);
        devices_->CurrentDevice.set(current);
        return kDone;
    }

    std::shared_ptr<FoundDevices> devices_;
    std::shared_ptr<ConnectionSettings> connection_;
};

}  // namespace

std::unique_ptr<Feature> MakeMulticastFeature(FeatureHost& host) {
    return std::make_unique<MulticastFeature>(host);
}

}  // namespace pv::imagecontrol
