// The Ulvond family: its web forms (login and logout with the session
// cookie, the port page, the camera name, audio on), its 128-byte tagged
// commands (values, status, user id and password, the wireless access-point
// list), and the values they leave for the host. Every member runs on the
// host's thread; each request and each tagged command uses a connection of
// its own for its whole length.
#include <algorithm>

#include "imagecontrol/control/camera_admin.h"
#include "imagecontrol/control/feature.h"
#include "imagecontrol/control/form_value.h"
#include "imagecontrol/control/iimage_members.h"
#include "imagecontrol/control/member_results.h"
#include "imagecontrol/discovery/ulvond_exchange.h"
#include "imagecontrol/fetch/camera_family.h"
#include "imagecontrol/http/ulvond_pages.h"

namespace pv::imagecontrol {

namespace {

using dispatch::Call;
using dispatch::E_INVALIDARG;
using dispatch::HRESULT;
using dispatch::S_OK;
using dispatch::Text;
using dispatch::Variant;
namespace id = dispid;

// Counts all attempts, not repeats after the first: a page that fails three times in a row ends
// the member with kFailed.
constexpr int kWebTries = 3;
constexpr const char* kPortPage = "/getPort.asp";
constexpr const char* kNamePage = "/web/advanced/adv_video_image.asp";
constexpr int32_t kWholeListSelection = -1;  // WiFiAPNum: the multicast information

// What the camera last reported, kept between calls so that the getters can answer without a
// connection. The fields are atomics or guarded values, and the list and the status block are
// replaced whole. WiFiAPNum holds a zero-based index into AccessPointList or -1, not the number
// the host wrote.
struct UlvondState {
    std::atomic<int32_t> UlvondCPort{0}, UlvondSPort{0}, UlvondIPort{0};
    base::TextField<128> UlvondHName{""}, UlvondFWVERSION{""}, UlvondMODEL{""};
    base::Guarded<discovery::UlvondStatusBlock> status;
    base::Guarded<std::vector<discovery::AccessPoint>> AccessPointList;
    std::atomic<int32_t> WiFiAPNum{kWholeListSelection};
};

// The text of reply bytes: up to the first zero byte.
std::string ReplyText(const discovery::Bytes& data) {
    // Without a zero byte the search ends at data.end() and the whole reply becomes the text. The
    // bytes 'a', 'b', 0, 'c' give "ab".
    const auto end = std::find(data.begin(), data.end(), uint8_t{0});
    return std::string(data.begin(), end);
}

// Web members put the page into the texts of cgi_ and then run the request; tagged members build a
// packet and pass it through Exchange. Both leave their findings in u_ and, for some, in the
// current device of devices_. The handlers capture this, so the object has to live as long as they
// can be called.
class UlvondFeature final : public Feature {
public:
    // The records are shared with the host's other users of them, and admin_ is built over the
    // same ones, so a login or probe through it works on the connection, device and page state
    // that this class reads.
    explicit UlvondFeature(FeatureHost& host)
        : session_(host.records().session),
          connection_(host.records().connection),
          cgi_(host.records().cgi),
          devices_(host.records().devices),
          admin_(std::make_shared<CameraAdmin>(
              AdminRecords{host.records().connection, host.records().config, host.records().devices,
                           host.records().cgi})) {}

    void RegisterMembers(const MemberRegistry& members) override {
        RegisterValues(members);
        RegisterWebMembers(members);
        RegisterTaggedMembers(members);
        RegisterWirelessMembers(members);
    }

private:
    // None of these getters asks the camera. The name is filled by GetUlvondHName; the versions,
    // the model and the ports by GetUlvondPort. UlvondIPort is more than a value for the host:
    // Target uses it as the port of direct tagged commands.
    void RegisterValues(const MemberRegistry& on) {
        on.textGet(id::UlvondHName, u_.UlvondHName);
        on.ignoredPut(id::UlvondHName);
        on.textGet(id::UlvondFWVERSION, u_.UlvondFWVERSION);
        on.textGet(id::UlvondMODEL, u_.UlvondMODEL);
        on.portProperty(id::UlvondSPort, u_.UlvondSPort);
        on.portProperty(id::UlvondCPort, u_.UlvondCPort);
        on.portProperty(id::UlvondIPort, u_.UlvondIPort);
        // The put stores any value as Status; the get gives nothing.
        on.get(id::SetUlvondStatus, [] { return Variant::I4(0); });
        // The handler holds its own shared pointer to the session state and so does not depend on
        // this object.
        on.put(id::SetUlvondStatus, [session = session_](const Variant& v) {
            session->Status = v.i4();
            return S_OK;
        });
    }

    // ---- Web forms and pages.

    void RegisterWebMembers(const MemberRegistry& on) {
        on.method(id::UlvondLogin, [this](Call& call) -> HRESULT {
            // The failure is stored before the arguments are checked, so a return with
            // E_INVALIDARG also carries a result.
            call.result() = Variant::I4(kFailed);
            if (call.text(0).isNull() || call.text(1).isNull()) {
                return E_INVALIDARG;
            }
            // The second text is the session cookie.
            const int32_t login = admin_->LoginModelFamily(call.text(0).str(), call.text(1).str());
            // LoginModelFamily answers with a code; each value other than kDone reaches the host
            // as plain kFailed.
            call.result() = Variant::I4(login == kDone ? kDone : kFailed);
            return S_OK;
        });
        on.method(id::Ulvond_Logout, [this](Call& call) -> HRESULT {
            call.result() = Variant::I4(kFailed);
            if (call.text(0).isNull()) {
                return E_INVALIDARG;
            }
            // The host passes the cookie as a form field, and only its value goes into the
            // request. A text with no such value ends the call with kFailed and S_OK, before a
            // request is made.
            const std::optional<std::string> cookie = FormFieldValue(call.text(0).str());
            if (!cookie) {
                return S_OK;
            }
            // HttpGetCgi gets no page as an argument, so the page with its query has to be in
            // CGIAPNAME before the call. The text is shared by the web members here, which is why
            // each of them sets its own page first.
            cgi_->texts().CGIAPNAME.set("/goform/formLogout?f_CookieValue=" + *cookie);
            call.result() = Variant::I4(cgi_->HttpGetCgi(0) == kDone ? kDone : kFailed);
            return S_OK;
        });
        on.method(id::ProbeCameraUlvond, [this](Call& call) {
            call.result() = Variant::I4(admin_->ProbeModelFamily(false) ? kDone : kFailed);
            return S_OK;
        });
        on.method(id::GetUlvondPort, [this](Call& call) {
            call.result() = Variant::I4(GetUlvondPort());
            return S_OK;
        });
        on.method(id::GetUlvondHName, [this](Call& call) {
            call.result() = Variant::I4(GetUlvondHName());
            return S_OK;
        });
        on.method(id::UlvondAudioON, [this](Call& call) -> HRESULT {
            call.result() = Variant::I4(kFailed);
            if (call.text(0).isNull()) {
                return E_INVALIDARG;
            }
            call.result() = Variant::I4(AudioOn(call.text(0).str()));
            return S_OK;
        });
    }

    // Fetches the port page until one attempt succeeds, then copies its values into u_. When all
    // three attempts fail, the values of an earlier call stay as they were.
    int32_t GetUlvondPort() {
        for (int attempt = 0; attempt < kWebTries; ++attempt) {
            cgi_->texts().CGIAPNAME.set(kPortPage);
            if (cgi_->HttpGetCgiEx(0, "404", 0) != kDone) {
                continue;
            }
            // The reply has to be split into the parameter table before the next statement reads
            // the pairs out of that table.
            cgi_->ParseReplyParameters(http::kPortPageSeparator);
            const http::UlvondPortValues values = http::ReadPortPairs(
                cgi_->WithParameters([](http::ParameterTable& t) { return t.items(); }));
            u_.UlvondCPort = values.controlPort;
            u_.UlvondSPort = values.streamPort;
            u_.UlvondIPort = values.serverPort;
            u_.UlvondFWVERSION.set(values.firmwareVersion);
            u_.UlvondMODEL.set(values.model);
            // UlvondMODEL is overwritten either way, but the current device keeps its model text
            // unless the page really named one.
            if (values.modelNamed) {
                // get hands out a copy to edit; the new model counts for other readers only once
                // set has stored the record.
                discovery::DeviceRecord record = devices_->CurrentDevice.get();
                base::PutTextField(record, 38, 32, values.model);
                devices_->CurrentDevice.set(record);
            }
            return kDone;
        }
        return kFailed;
    }

    // kDone means that the page was fetched, not that a name was found: a page without a location
    // value leaves the earlier UlvondHName in place and is not asked for again.
    int32_t GetUlvondHName() {
        for (int attempt = 0; attempt < kWebTries; ++attempt) {
            cgi_->texts().CGIAPNAME.set(kNamePage);
            if (cgi_->HttpGetCgi(0) != kDone) {
                continue;
            }
            if (const auto name = http::FindLocationValue(cgi_->texts().CGIALLValue.get())) {
                u_.UlvondHName.set(*name);
            }
            return kDone;
        }
        return kFailed;
    }

    int32_t AudioOn(const std::string& cookie) {
        const std::optional<std::string> value = FormFieldValue(cookie);
        if (!value) {
            return kFailed;
        }
        cgi_->texts().CGIAPNAME.set("/goform/Play_Audio_On");
        for (int attempt = 0; attempt < kWebTries; ++attempt) {
            // CGIALLValue carries the form to the camera and afterwards holds the reply, which is
            // searched below. It is therefore filled again for each attempt; set once before the
            // loop, a repeat could post the previous reply.
            cgi_->texts().CGIALLValue.set("f_CookieValue=" + *value);
            if (cgi_->HttpPostCgiEx(0, "302") == kDone) {
                // A completed post is not yet a success. A reply that mentions error.asp counts as
                // a refusal and ends the call with kFailed at once; only posts that did not
                // complete are repeated.
                const bool refused =
                    cgi_->texts().CGIALLValue.get().find("error.asp") != std::string::npos;
                return refused ? kFailed : kDone;
            }
        }
        return kFailed;
    }

    // ---- Tagged commands.

    discovery::UlvondTarget Target() const {
        // Built anew for each command, so a changed address, port or timeout takes effect with the
        // next one. An EnableProxy of 2, for example, still connects directly.
        discovery::UlvondTarget target;
        // Only the exact value 1 sends the packets to the proxy.
        if (connection_->EnableProxy.load() == 1) {
            target.host = connection_->ProxyServerAddress.get();
            target.port = connection_->ProxyPort.load();
        } else {
            target.host = connection_->RemoteHost.get();
            // This port starts at 0 and GetUlvondPort fills it from the port page, so without a
            // proxy the tagged commands depend on it having been set first.
            target.port = u_.UlvondIPort.load();
        }
        target.connTimeOutSeconds = connection_->ConnTimeOut.load();
        target.timeOutSeconds = connection_->TimeOut.load();
        return target;
    }

    // The one way out for tagged commands, so that longErrCode always tells of the latest one: it
    // reads -1 while the exchange runs and the exchange's own code afterwards.
    discovery::UlvondExchangeResult Exchange(const discovery::UlvondPacket& request,
                                             bool accessPoints) {
        *connection_->longErrCode = -1;
        discovery::UlvondExchangeResult result =
            discovery::RunUlvondExchange(Target(), request, accessPoints);
        *connection_->longErrCode = result.errorCode();
        return result;
    }

    // A command other than the access-point list: the reply when the camera
    // answered with the tag and 'Q'.
    std::optional<discovery::UlvondReply> Command(const discovery::UlvondPacket& request) {
        // Three things must hold: the transfer completed, the reply could be read, and it reports
        // done. Callers see the same nullopt for each failure; longErrCode holds only the
        // exchange's code, which is set before the reply is read here.
        const discovery::UlvondExchangeResult result = Exchange(request, false);
        if (result.transfer != discovery::UlvondTransfer::Received) {
            return std::nullopt;
        }
        std::optional<discovery::UlvondReply> reply = discovery::ReadUlvondReply(result.reply);
        if (!reply || !reply->done()) {
            return std::nullopt;
        }
        return reply;
    }

    // The access-point list: the new count, or nullopt when nothing came.
    std::optional<std::size_t> ReadAccessPoints() {
        // Goes to Exchange directly instead of through Command, because this reply is a list with
        // a reader of its own. After a failed transfer the old list stays.
        const discovery::UlvondExchangeResult result =
            Exchange(discovery::UlvondRequest(discovery::kUlvondAccessPointCommand), true);
        if (result.transfer != discovery::UlvondTransfer::Received) {
            return std::nullopt;
        }
        // A reply with a wrong tag empties the list.
        std::vector<discovery::AccessPoint> items =
            discovery::ReadAccessPointList(result.reply)
                .value_or(std::vector<discovery::AccessPoint>{});
        // Counted before the move, after which items can no longer be relied on to hold the
        // entries.
        const std::size_t count = items.size();
        // WiFiAPNum is not adjusted to the new list. A selection of 4 stays 4 when only three
        // items come back; SelectedItem then finds no item for it.
        u_.AccessPointList.set(std::move(items));
        return count;
    }

    // The status command: the status block and the current device refreshed.
    bool ReadStatus() {
        // A failed command returns before anything is stored, so the earlier status block and
        // device record remain.
        const std::optional<discovery::UlvondReply> reply =
            Command(discovery::UlvondRequest(discovery::kUlvondStatusCommand));
        if (!reply) {
            return false;
        }
        const discovery::UlvondStatusBlock block = discovery::StatusBlockFrom(reply->data);
        u_.status.set(block);
        // The status is applied to a copy of the current record, so what the block does not cover
        // is carried over when the record is stored again.
        discovery::DeviceRecord record = devices_->CurrentDevice.get();
        discovery::ApplyStatusToRecord(block, record);
        devices_->CurrentDevice.set(record);
        return true;
    }

    void RegisterTaggedMembers(const MemberRegistry& on) {
        on.method(id::GetUlvondValue, [this](Call& call) {
            call.result() = Variant::BStr(Text(GetUlvondValue(call.i4(0))));
            return S_OK;
        });
        on.method(id::SetUlvondValue, [this](Call& call) {
            const auto command = static_cast<uint32_t>(call.i4(0));
            // The argument may be a reference to the host's variable, hence deref. A value that
            // gives no text is sent as empty data, not rejected.
            const std::optional<Text> value = call.in(1).deref().toText();
            const std::string data = value ? value->str() : std::string();
            const int32_t length = call.i4(2);
            // The counted command carries the length as a number beside its data. For the others
            // it is the size of the data field, where a negative length counts as 0.
            const discovery::UlvondPacket request =
                command == discovery::kUlvondCountedCommand
                    ? discovery::UlvondCountedRequest(command, static_cast<uint32_t>(length), data)
                    : discovery::UlvondBytesRequest(command, data,
                                                    static_cast<std::size_t>(std::max(length, 0)));
            call.result() = Variant::I4(Command(request) ? kDone : kFailed);
            return S_OK;
        });
        on.method(id::SetUlvondIDPWD, [this](Call& call) -> HRESULT {
            call.result() = Variant::I4(kFailed);
            if (call.text(0).isNull()) {
                return E_INVALIDARG;
            }
            // Only the camera is told the new user id and password; the control's own stored
            // account is not changed here.
            const discovery::UlvondPacket request = discovery::UlvondPairRequest(
                discovery::kUlvondSetIdPasswordCommand, call.text(0).str(), call.text(1).str());
            call.result() = Variant::I4(Command(request) ? kDone : kFailed);
            return S_OK;
        });
        // The camera's format carries only the user id here; no login of the
        // control rests on this check (the web-form login decides).
        on.method(id::chkUlvondIDPWD, [this](Call& call) -> HRESULT {
            call.result() = Variant::I4(kFailed);
            if (call.text(0).isNull()) {
                return E_INVALIDARG;
            }
            const std::string& user = call.text(0).str();
            const discovery::UlvondPacket request =
                discovery::UlvondBytesRequest(discovery::kUlvondCheckIdCommand, user, user.size());
            call.result() = Variant::I4(Command(request) ? kDone : kFailed);
            return S_OK;
        });
        on.get(id::PT_Support, [this] {
            // The family is tested first, so for other cameras the property answers 0 without a
            // connection. For this family each read runs a status command on the host's thread and
            // can take as long as the timeouts allow.
            if (connection_->Protocol.load() != kFamilyUlvond || !ReadStatus()) {
                return Variant::I4(0);
            }
            return Variant::I4(discovery::StatusPanTilt(u_.status.get()) ? 1 : 0);
        });
        on.ignoredPut(id::PT_Support);
        // Unlike PT_Support, this reads the stored block and asks nothing. It reflects the last
        // successful status command, so a read of PT_Support or GetUlvondValue with the status
        // code has to come first.
        on.get(id::Wireless_Support,
               [this] { return Variant::I4(discovery::StatusWireless(u_.status.get()) ? 1 : 0); });
        on.ignoredPut(id::Wireless_Support);
    }

    // The text depends on the command: the number of access points, an empty text for a status
    // that was read and stored, or the reply's own text. An empty list gives "0", which differs
    // from the "ERROR" of a failed exchange.
    std::string GetUlvondValue(int32_t command) {
        constexpr const char* kError = "ERROR";
        const auto code = static_cast<uint32_t>(command);
        if (code == discovery::kUlvondAccessPointCommand) {
            const std::optional<std::size_t> count = ReadAccessPoints();
            return count ? std::to_string(*count) : kError;
        }
        if (code == discovery::kUlvondStatusCommand) {
            return ReadStatus() ? std::string() : kError;
        }
        const std::optional<discovery::UlvondReply> reply = Command(discovery::UlvondRequest(code));
        return reply ? ReplyText(reply->data) : kError;
    }

    // ---- The wireless getters.

    void RegisterWirelessMembers(const MemberRegistry& on) {
        // Put and get do not mirror each other: the put takes a number counted from 1, the get
        // returns the stored index. With five items, writing 3 reads back as 2.
        on.get(id::WiFiAPNum, [this] { return Variant::I4(u_.WiFiAPNum.load()); });
        on.put(id::WiFiAPNum, [this](const Variant& v) {
            u_.WiFiAPNum = SelectAccessPoint(v.i4());
            return S_OK;
        });
        // Both helpers run at each property read, so the getters follow a new selection, list or
        // device record without being registered again.
        const auto item = [this] { return SelectedItem(); };
        const auto wireless = [this] { return devices_->Wireless.get(); };
        on.get(id::WLMagic, [item] {
            const auto ap = item();
            return Variant::I4(ap ? static_cast<int32_t>(ap->magic) : 0);
        });
        on.get(id::WLBSSID, [item] {
            const auto ap = item();
            return Variant::BStr(Text(ap ? ap->bssid : std::string()));
        });
        // With no item selected, the SSID, the channel and the signal strength come from the
        // device's wireless record. The magic, BSSID, encryption mode and BSS mode have no such
        // source and give 0 or an empty text.
        on.get(id::WLSSID, [item, wireless] {
            const auto ap = item();
            return Variant::BStr(Text(ap ? ap->ssid : wireless().ssid));
        });
        on.get(id::WLChannel, [item, wireless] {
            const auto ap = item();
            return Variant::I4(ap ? ap->channel : wireless().channel);
        });
        on.get(id::WLEncryptionMode, [item] {
            const auto ap = item();
            return Variant::I4(ap ? ap->encryptionMode : 0);
        });
        on.get(id::WLSignalStrength, [item, wireless] {
            const auto ap = item();
            return Variant::I4(ap ? ap->signalStrength : wireless().signalStrength);
        });
        on.get(id::WLBSSMode, [item] {
            const auto ap = item();
            return Variant::I4(ap ? ap->bssMode : 0);
        });
        // From here on the values come from the wireless record whatever WiFiAPNum selects, as
        // they describe the device's own state and not a list item.
        on.get(id::WLStatus, [wireless] { return Variant::I4(wireless().status); });
        on.get(id::WLConnectStatus, [wireless] { return Variant::I4(wireless().connectStatus); });
        on.get(id::WLCountryCode, [wireless] { return Variant::I4(wireless().countryCode); });
        on.get(id::WLSecurity, [wireless] { return Variant::I4(wireless().security); });
        on.get(id::WLReceivePackets, [wireless] { return Variant::I4(wireless().receivePackets); });
        on.get(id::WLTransmitPackets,
               [wireless] { return Variant::I4(wireless().transmitPackets); });
    }

    // The stored selection for a host's WiFiAPNum: -1 the multicast
    // information; 1 to count item n - 1; 0 or below -1 item 0; above the
    // count the last item; with an empty list every item choice is -1.
    int32_t SelectAccessPoint(int32_t n) const {
        // Has to come before the test for n below 1, which would otherwise turn -1 into item 0.
        if (n == kWholeListSelection) {
            return kWholeListSelection;
        }
        const auto count = static_cast<int32_t>(u_.AccessPointList.get().size());
        if (count == 0) {
            return kWholeListSelection;
        }
        if (n < 1) {
            return 0;
        }
        // Both n and count are at least 1 here, so the result lies between 0 and count - 1. With
        // five items, 3 gives 2 and 9 gives 4.
        return std::min(n, count) - 1;
    }

    // The item the WL getters read, or nullopt for the multicast information.
    std::optional<discovery::AccessPoint> SelectedItem() const {
        const int32_t selected = u_.WiFiAPNum.load();
        // Works on a copy of the list, so the returned item stays valid when a later command
        // replaces the list.
        const std::vector<discovery::AccessPoint> items = u_.AccessPointList.get();
        // The upper bound matters although SelectAccessPoint clamps: the list may have become
        // shorter or empty since the selection was stored.
        if (selected < 0 || static_cast<std::size_t>(selected) >= items.size()) {
            return std::nullopt;
        }
        return items[static_cast<std::size_t>(selected)];
    }

    // Owned by this object alone and gone with it, unlike the shared records below.
    UlvondState u_;
    std::shared_ptr<SessionState> session_;
    std::shared_ptr<ConnectionSettings> connection_;
    std::shared_ptr<http::CgiSession> cgi_;
    std::shared_ptr<FoundDevices> devices_;
    std::shared_ptr<CameraAdmin> admin_;
};

}  // namespace

std::unique_ptr<Feature> MakeUlvondFeature(FeatureHost& host) {
    return std::make_unique<UlvondFeature>(host);
}

}  // namespace pv::imagecontrol
