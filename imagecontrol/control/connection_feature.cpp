// Which camera and how to reach it: the connection and account properties
// over the connection settings (connection_settings.h).
#include "imagecontrol/control/dotted_text.h"
#include "imagecontrol/control/feature.h"
#include "imagecontrol/control/iimage_members.h"

namespace pv::imagecontrol {

namespace {

using dispatch::HRESULT;
using dispatch::S_FALSE;
using dispatch::S_OK;
using dispatch::Variant;

// The handlers below capture the settings by plain reference, not by shared pointer. It is c_ that
// keeps the record alive for them, so this object has to outlive the handlers it registers.
class ConnectionFeature final : public Feature {
public:
    explicit ConnectionFeature(FeatureHost& host) : c_(host.records().connection) {}

    void RegisterMembers(const MemberRegistry& members) override {
        ConnectionSettings& c = *c_;
        // Camera host: a dotted address also keeps its four parts.
        members.textGet(dispid::RemoteHost, c.RemoteHost);
        members.put(dispid::RemoteHost, [&c](const Variant& v) -> HRESULT {
            c.RemoteHost.set(v.text().str());
            const std::string host = c.RemoteHost.get();
            if (!IsDottedNumber(host)) {
                return S_OK;  // a host name is kept as text only
            }
            // The limit is five, not four, so that a text with too many parts can be told apart:
            // "1.2.3.4.5" gives five parts and fails the size test below, where a limit of four
            // would have passed it off as 1.2.3.4.
            const std::vector<uint32_t> parts = DottedParts(host, 5);
            if (HasPartOver255(parts)) {
                return S_FALSE;
            }
            // A number with another count of parts, such as "10.1", is accepted as text and leaves
            // CameraAddress as it was, just as a host name does.
            if (parts.size() == 4) {
                c.CameraAddress.set(
                    {uint8_t(parts[0]), uint8_t(parts[1]), uint8_t(parts[2]), uint8_t(parts[3])});
            }
            return S_OK;
        });
        // Target camera MAC: six decimal parts; missing parts are 0.
        members.textGet(dispid::MACAddress, c.MACAddressText);
        // Parts are read as decimal, so "0.80.194" becomes 0, 80, 194, 0, 0, 0, and a seventh part
        // is never looked at. As with the host, the text stays stored when a part over 255 makes
        // the put return S_FALSE and leaves CameraMac alone.
        members.put(dispid::MACAddress, [&c](const Variant& v) -> HRESULT {
            c.MACAddressText.set(v.text().str());
            std::vector<uint32_t> parts = DottedParts(c.MACAddressText.get(), 6);
            if (HasPartOver255(parts)) {
                return S_FALSE;
            }
            // DottedParts may return fewer than six parts; without this the loop would read past
            // the end of the vector.
            parts.resize(6, 0);
            std::array<uint8_t, 6> mac{};
            for (std::size_t i = 0; i < mac.size(); ++i) {
                mac[i] = static_cast<uint8_t>(parts[i]);
            }
            c.CameraMac.set(mac);
            return S_OK;
        });
        members.textProperty(dispid::UserName, c.UserName);
        members.textProperty(dispid::Password, c.Password);
        members.textProperty(dispid::ProxyServerAddress, c.ProxyServerAddress);
        // Port members refuse a value that is no port number, while the long members take whatever
        // number arrives.
        members.portProperty(dispid::RemotePort, c.RemotePort);
        members.longProperty(dispid::Protocol, c.Protocol);
        members.longProperty(dispid::TimeOut, c.TimeOut);
        members.longProperty(dispid::ConnTimeOut, c.ConnTimeOut);
        members.portProperty(dispid::ProxyPort, c.ProxyPort);
        members.portProperty(dispid::RemoteWebPort, c.RemoteWebPort);
        members.longProperty(dispid::ConnectCameraNoForServer, c.ConnectCameraNoForServer);
        members.longProperty(dispid::DisplayDelay, c.DisplayDelay);
        members.boolProperty(dispid::EnableProxy, c.EnableProxy);
        members.boolProperty(dispid::BypassProxyServer, c.BypassProxyServer);
        members.boolProperty(dispid::LocalCamera, c.LocalCamera);
        // The error code is shared through a pointer with the CGI session, so a read gives the
        // session's latest value. A put succeeds but changes nothing.
        members.longGet(dispid::longErrCode, *c.longErrCode);
        members.ignoredPut(dispid::longErrCode);
    }

private:
    std::shared_ptr<ConnectionSettings> c_;
};

}  // namespace

std::unique_ptr<Feature> MakeConnectionFeature(FeatureHost& host) {
    return std::make_unique<ConnectionFeature>(host);
}

}  // namespace pv::imagecontrol
