// The devices found and what acts on one of them: FoundIndex and the Found
// getters of the selected record, FoundProtocol, the extended information
// (DevExtInfBroadcast by UDP broadcast, GetDevExtInfo over HTTP, FoundString,
// FoundVariant), and SetIPAddress, which gives the camera with MACAddress a
// new address by UDP broadcast. All run on the host's thread.
#include <memory>
#include <string>

#include "imagecontrol/control/feature.h"
#include "imagecontrol/control/iimage_members.h"
#include "imagecontrol/control/member_results.h"
#include "imagecontrol/discovery/device_list.h"
#include "imagecontrol/discovery/extended_info.h"
#include "imagecontrol/discovery/found_protocol.h"
#include "imagecontrol/discovery/set_address_broadcast.h"
#include "imagecontrol/net/port_number.h"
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

Variant TextResult(std::string text) {
    return Variant::BStr(Text(std::move(text)));
}

// Serves the Found members from state it shares with the other features through shared pointers.
// Most callbacks capture this, so the feature must outlive the members it registers.
class FoundDeviceFeature final : public Feature {
public:
    explicit FoundDeviceFeature(FeatureHost& host)
        : devices_(host.records().devices),
          connection_(host.records().connection),
          cgi_(host.records().cgi) {}

    void RegisterMembers(const MemberRegistry& members) override {
        RegisterSelection(members);
        RegisterExtendedInfo(members);
        members.method(id::SetIPAddress, [this](Call& call) -> HRESULT {
            // The first two texts are required; when one is null, nothing is sent and the caller
            // gets both a failed result and the error code.
            if (call.text(0).isNull() || call.text(1).isNull()) {
                call.result() = Variant::I4(kFailed);
                return E_INVALIDARG;
            }
            base::DebugLine(kSource, "SetIPAddress step 1");
            // The camera to change is picked by CameraMac, not by FoundIndex: selecting a found
            // record does not by itself aim this call at it.
            call.result() = Variant::I4(discovery::SetAddressByBroadcast(
                devices_->search.udpSequence, connection_->CameraMac.get(),
                {call.text(0).str(), call.text(1).str(), call.text(2).str()}));
            return S_OK;
        });
    }

private:
    // Built anew for each read, so a getter follows the FoundIndex and device list of that moment.
    // A host that wants several fields of one camera must leave FoundIndex alone between the
    // reads.
    discovery::FoundView Selected() const {
        return discovery::FoundView(discovery::SelectRecord(
            devices_->FoundIndex, devices_->search.devices, devices_->CurrentDevice.get()));
    }

    void RegisterSelection(const MemberRegistry& on) {
        on.put(id::FoundIndex, [d = devices_](const Variant& v) {
            // Any index is stored without a range check; choosing the record is left to
            // SelectRecord at each later read.
            d->FoundIndex = v.i4();
            return S_OK;
        });
        const auto text = [&](dispatch::DispId member,
                              std::string (discovery::FoundView::*read)() const) {
            // The inner callback copies the member pointer because it lives on after this
            // function; the helper around it may capture by reference, being used only during the
            // registration.
            on.get(member, [this, read] { return TextResult((Selected().*read)()); });
        };
        text(id::FoundMACAddress, &discovery::FoundView::MacAddress);
        text(id::FoundIPAddress, &discovery::FoundView::IpAddress);
        text(id::FoundSubMask, &discovery::FoundView::SubMask);
        text(id::FoundDefGateway, &discovery::FoundView::DefGateway);
        text(id::FoundDeviceName, &discovery::FoundView::DeviceName);
        text(id::FoundServerModel, &discovery::FoundView::ServerModel);
        text(id::FoundLocation, &discovery::FoundView::Location);
        text(id::FoundFWVersion, &discovery::FoundView::FwVersion);
        text(id::FoundROMVersion, &discovery::FoundView::RomVersion);
        text(id::FoundHWVersion, &discovery::FoundView::HwVersion);
        on.get(id::FoundProp, [this] { return Variant::I4(Selected().Prop()); });
        on.get(id::FoundDevServerStatus,
               [this] { return Variant::I2(Selected().DevServerStatus()); });
        on.get(id::FoundWLANChanne, [this] { return Variant::I4(Selected().WlanChannel()); });
        on.get(id::FoundWebPort, [this] {
            return Variant::I4(discovery::FoundWebPort(
                devices_->FoundIndex, devices_->search.devices, connection_->RemoteWebPort));
        });
        on.get(id::FoundMinChannel, [] { return Variant::I4(0); });
        // Answers without a value.
        on.on(id::FoundMaxChannel, dispatch::kPropertyGet, [](Call&) { return S_OK; });
        on.get(id::FoundProtocol, [this] { return Variant::I4(FoundProtocol()); });
    }

    // Reading this property can do network work and change state. FoundProtocolOf gets three
    // callbacks, and those it calls may overwrite the target MAC, RemoteWebPort, Protocol and the
    // page texts.
    int32_t FoundProtocol() {
        discovery::FamilyQueries queries;
        queries.extendedInfo = [this](const discovery::MacAddress& mac) -> std::optional<int32_t> {
            // The text and the binary form of the MAC are set together so that they agree, and
            // before the broadcast, which reads CameraMac. The earlier target is not put back
            // afterwards.
            connection_->MACAddressText.set(discovery::FormatMac(mac));
            connection_->CameraMac.set(mac);
            if (DevExtInfBroadcast() != kDone) {
                return std::nullopt;
            }
            // The successful broadcast has just stored the family from its reply, so this is the
            // answer of the camera asked and not an older Protocol.
            return connection_->Protocol.load();
        };
        // The page's path and body stay behind in CGIAPNAME and CGIALLValue, replacing what an
        // earlier request left there.
        queries.pageAnswers = [this](const char* path) { return GetPage(path, 0); };
        queries.setRemoteWebPort = [this](int32_t port) { StoreWebPort(port); };
        return discovery::FoundProtocolOf(devices_->FoundIndex, devices_->search.devices,
                                          devices_->CurrentDevice.get(), queries);
    }

    void RegisterExtendedInfo(const MemberRegistry& on) {
        on.method(id::DevExtInfBroadcast, [this](Call& call) {
            call.result() = Variant::I4(DevExtInfBroadcast());
            return S_OK;
        });
        on.method(id::GetDevExtInfo, [this](Call& call) {
            // For a family without such a page the result stays unset while the call still
            // succeeds; the host must tell this from a failed request, which gives kFailed.
            if (const std::optional<int32_t> result = GetDevExtInfo()) {
                call.result() = Variant::I4(*result);
            }
            return S_OK;
        });
        on.method(id::FoundString, [this](Call& call) {
            const int32_t index = call.i4(0);
            // Another index leaves the result unset, unlike FoundVariant, which then answers with
            // the text "EMPTY".
            if (index == 0 || index == 1) {
                call.result() =
                    TextResult(discovery::ExtendedText(devices_->ExtendedInfo.get(), index));
            }
            return S_OK;
        });
        on.method(id::FoundVariant, [this](Call& call) {
            const discovery::ExtendedInfo info = devices_->ExtendedInfo.get();
            // The type of the result depends on the argument: a number for 0 and 1, a text for
            // everything else.
            switch (call.i4(0)) {
                case 0:
                    call.result() = Variant::I4(discovery::ExtendedDeviceType(info));
                    break;
                case 1:
                    call.result() = Variant::I4(discovery::ExtendedSecondVariant(info));
                    break;
                default:
                    call.result() = TextResult("EMPTY");
            }
            return S_OK;
        });
    }

    // The extended information of the camera with MACAddress by broadcast:
    // -1 when a valid reply came (it is kept, and sets RemoteWebPort and
    // Protocol), else 0 with longErrCode telling why.
    int32_t DevExtInfBroadcast() {
        base::DebugLine(kSource, "DevExtInfBroadcast step 1");
        discovery::ExtendedInfoQuery query;
        query.mac = connection_->CameraMac.get();
        query.address = connection_->CameraAddress.get();
        const discovery::ExtendedInfoAnswer answer =
            discovery::QueryExtendedInfo(devices_->search.udpSequence, query);
        // An answer without a code leaves longErrCode as it was, so a value found there may come
        // from an earlier call; the return value is what tells success.
        if (answer.errorCode) {
            *connection_->longErrCode = *answer.errorCode;
        }
        if (!answer.info) {
            return kFailed;
        }
        // Reached only with a valid reply: after a failed query the information, port and family
        // of the last good one remain.
        devices_->ExtendedInfo.set(*answer.info);
        StoreWebPort(discovery::ExtendedWebPort(*answer.info));
        // Set even when StoreWebPort has refused the port, so Protocol can be new while
        // RemoteWebPort is still the earlier one.
        connection_->Protocol = discovery::ExtendedFamily(*answer.info);
        return kDone;
    }

    // RemoteWebPort from a camera's reply: a port outside 1 to 65535 (0
    // included) is not taken.
    void StoreWebPort(int64_t port) {
        // The check sees the 64-bit value before the narrowing cast, so an oversized number cannot
        // turn into a valid port on the way.
        if (net::IsPortNumber(port)) {
            connection_->RemoteWebPort = static_cast<int32_t>(port);
        }
    }

    // GET of a page into CGIALLValue; true on success.
    bool GetPage(const char* path, int parseFlag) {
        // HttpGetCgi takes no path, so the page has to be named in CGIAPNAME before the call.
        cgi_->texts().CGIAPNAME.set(path);
        return cgi_->HttpGetCgi(parseFlag) == kDone;
    }

    // The little-endian 16-bit value at `offset` of the last page body, when
    // the body is that long.
    std::optional<int32_t> BodyWord(std::size_t offset) const {
        const std::string body = cgi_->texts().CGIALLValue.get();
        // Both bytes must be present: offset 262 needs a body of at least 264 bytes.
        if (body.size() < offset + 2) {
            return std::nullopt;
        }
        // The casts to uint8_t keep bytes from 0x80 up from being sign-extended. The bytes 0x90
        // 0x1F give 0x1F90, which is 8080.
        return static_cast<uint8_t>(body[offset]) | (static_cast<uint8_t>(body[offset + 1]) << 8);
    }

    // The extended information over HTTP for families 3, 4 and 5; nullopt
    // (no result) for another family.
    std::optional<int32_t> GetDevExtInfo() {
        // Read once, so that the page names and offsets below all belong to one family even if
        // Protocol changes during the requests.
        const int32_t family = connection_->Protocol;
        if (family == kFamilyUlvond) {
            if (!GetPage("/getInfo.asp", 1)) {
                return kFailed;
            }
            // A body too short for the port is no failure: RemoteWebPort keeps its value and the
            // call still reports success.
            if (const std::optional<int32_t> port = BodyWord(262)) {
                StoreWebPort(*port);
            }
            return kDone;
        }
        if (family != kFamilyGoform && family != kFamilySystemPages) {
            return std::nullopt;
        }
        const bool cgiNames = family == kFamilySystemPages;
        // The serial page goes first because its body becomes the authorization value, and it must
        // be taken before the next GetPage replaces CGIALLValue. If it fails, the second request
        // still goes out with the authorization held so far.
        if (GetPage(cgiNames ? "/goform/serial.cgi" : "/goform/serial", 0)) {
            cgi_->authorization()->set(cgi_->texts().CGIALLValue.get());
        }
        if (!GetPage(cgiNames ? "/goform/devextinfo.cgi" : "/goform/devextinfo", 0)) {
            return kFailed;
        }
        // The port sits one byte earlier here than in the getInfo.asp body, so the two offsets are
        // not interchangeable.
        if (const std::optional<int32_t> port = BodyWord(261)) {
            StoreWebPort(*port);
        }
        return kDone;
    }

    std::shared_ptr<FoundDevices> devices_;
    std::shared_ptr<ConnectionSettings> connection_;
    std::shared_ptr<http::CgiSession> cgi_;
};

}  // namespace

std::unique_ptr<Feature> MakeFoundDeviceFeature(FeatureHost& host) {
    return std::make_unique<FoundDeviceFeature>(host);
}

}  // namespace pv::imagecontrol
