// The plain and stored-only members of IImage: each reads or writes a field
// of the shared state and has no other effect (beyond the few named here).
#include "imagecontrol/control/dotted_text.h"
#include "imagecontrol/control/iimage_members.h"
#include "imagecontrol/control/image_server.h"

namespace pv::imagecontrol {

using dispatch::Call;
using dispatch::DispId;
using dispatch::HRESULT;
using dispatch::S_FALSE;
using dispatch::S_OK;
using dispatch::Variant;
using dispatch::VariantBool;

namespace {

// The version text of the control.
constexpr const char* kVersionText = "1.00.05";

}  // namespace

// Binds member ids to fields of the shared state through small helpers: a get loads the field, a
// put stores it and returns S_OK. Members that need a check or a repaint get callbacks of their
// own.
void ImageServer::RegisterProperties() {
    // The callbacks capture the state object and its fields by reference. They stay valid after
    // this function returns only as long as state_ keeps this same object.
    ServerState& s = *state_;

    const auto longGet = [this](DispId id, Int& field) {
        onGet(id, [&field] { return Variant::I4(field.load()); });
    };
    const auto longProperty = [this, longGet](DispId id, Int& field) {
        longGet(id, field);
        onPut(id, [&field](const Variant& v) {
            // No range check: zero and negative values are stored too, so code that reads these
            // fields has to cope with them.
            field = v.i4();
            return S_OK;
        });
    };
    // A VARIANT_BOOL is kept in a 32-bit field and read back as stored, so
    // -1 reads -1 and 1 reads 1.
    const auto boolProperty = [this](DispId id, Int& field) {
        onGet(id, [&field] { return Variant::Bool(static_cast<VariantBool>(field.load())); });
        onPut(id, [&field](const Variant& v) {
            // Automation passes true as -1, so code that reads these fields must test for nonzero
            // and not compare with 1.
            field = v.boolean();
            return S_OK;
        });
    };
    // A template over the capacity, so that one helper serves text fields of different sizes.
    const auto textGet = [this]<std::size_t N>(DispId id, TextField<N>& field) {
        onGet(id, [&field] { return Variant::BStr(field.get()); });
    };
    const auto textProperty = [this, textGet]<std::size_t N>(DispId id, TextField<N>& field) {
        textGet(id, field);
        onPut(id, [&field](const Variant& v) {
            field.set(v.text().str());
            return S_OK;
        });
    };
    // Accepts a put and drops the value, so a host that assigns the member gets no error and
    // changes nothing.
    const auto ignoredPut = [this](DispId id) { onPut(id, [](const Variant&) { return S_OK; }); };

    // Camera host: a dotted address also keeps its four parts.
    textGet(dispid::RemoteHost, s.RemoteHost);
    onPut(dispid::RemoteHost, [&s](const Variant& v) -> HRESULT {
        s.RemoteHost.set(v.text().str());
        // Read back from the field, so the checks below judge the text as it is kept and not as it
        // was passed.
        const std::string host = s.RemoteHost.get();
        if (!IsDottedNumber(host)) {
            return S_OK;  // a host name is kept as text only
        }
        const std::vector<uint32_t> parts = DottedParts(host, 5);
        // A part of 300, say, ends the put with S_FALSE. RemoteHost already holds the new text by
        // then, while CameraAddress keeps the earlier address.
        if (HasPartOver255(parts)) {
            return S_FALSE;
        }
        // Only exactly four parts make an address. With any other count the put still succeeds,
        // but CameraAddress is left as it was.
        if (parts.size() == 4) {
            s.CameraAddress.set(
                {uint8_t(parts[0]), uint8_t(parts[1]), uint8_t(parts[2]), uint8_t(parts[3])});
        }
        return S_OK;
    });
    // Target camera MAC: six decimal parts; missing parts are 0.
    textGet(dispid::MACAddress, s.MACAddressText);
    onPut(dispid::MACAddress, [&s](const Variant& v) -> HRESULT {
        s.MACAddressText.set(v.text().str());
        std::vector<uint32_t> parts = DottedParts(s.MACAddressText.get(), 6);
        // As with RemoteHost, the text is already stored when the parts are refused; CameraMac
        // keeps its earlier value.
        if (HasPartOver255(parts)) {
            return S_FALSE;
        }
        // Pads to the six entries the loop below indexes: "1.2.3" becomes 1, 2, 3, 0, 0, 0. The
        // parts being decimal, a byte printed as 1A on a camera is entered as 26.
        parts.resize(6, 0);
        std::array<uint8_t, 6> mac{};
        for (std::size_t i = 0; i < mac.size(); ++i) {
            // The cast loses nothing, because parts over 255 have been refused above.
            mac[i] = static_cast<uint8_t>(parts[i]);
        }
        s.CameraMac.set(mac);
        return S_OK;
    });

    textProperty(dispid::UserName, s.UserName);
    textProperty(dispid::Password, s.Password);
    textProperty(dispid::NormalFilePath, s.NormalFilePath);
    textProperty(dispid::MotionFilePath, s.MotionFilePath);
    textProperty(dispid::EMailFileName, s.EMailFileName);
    textProperty(dispid::ProxyServerAddress, s.ProxyServerAddress);
    textProperty(dispid::SendMailID, s.SendMailID);
    textProperty(dispid::SendMailPWD, s.SendMailPWD);
    textGet(dispid::UlvondHName, s.UlvondHName);
    // The name can be read but not changed through this member.
    ignoredPut(dispid::UlvondHName);
    textGet(dispid::UlvondFWVERSION, s.UlvondFWVERSION);
    textGet(dispid::UlvondMODEL, s.UlvondMODEL);
    onGet(dispid::VERSION, [] { return Variant::BStr(kVersionText); });

    // What the control paints: a change shows at once.
    textGet(dispid::BKText, s.BKText);
    onPut(dispid::BKText, [this, &s](const Variant& v) {
        // Stored before the window is invalidated, so that the repaint finds the new text.
        s.BKText.set(v.text().str());
        window_->invalidate();
        return S_OK;
    });
    // The colour is kept unsigned but travels as a signed long. The casts preserve its bits: the
    // system colour 0x80000005 arrives as -2147483643 and reads back as the same number.
    onGet(dispid::BackColor,
          [&s] { return Variant::I4(static_cast<int32_t>(s.BackColor.load())); });
    onPut(dispid::BackColor, [this, &s](const Variant& v) {
        s.BackColor = static_cast<uint32_t>(v.i4());
        window_->invalidate();
        return S_OK;
    });

    // A put here only stores the number. It starts nothing, and a change counts from the next time
    // some code reads the field.
    longProperty(dispid::RemotePort, s.RemotePort);
    longProperty(dispid::TimeOut, s.TimeOut);
    longProperty(dispid::ConnTimeOut, s.ConnTimeOut);
    longProperty(dispid::PreviewWidth, s.PreviewWidth);
    longProperty(dispid::PreviewHeight, s.PreviewHeight);
    longProperty(dispid::FrameRate, s.FrameRate);
    longProperty(dispid::RotateAngle, s.RotateAngle);
    longProperty(dispid::MotionDetectMode, s.MotionDetectMode);
    longProperty(dispid::MotionSensitivity, s.MotionSensitivity);
    longProperty(dispid::SplitFileMode, s.SplitFileMode);
    longProperty(dispid::DateHeight, s.DateHeight);
    longProperty(dispid::DateWidth, s.DateWidth);
    // One stored value under two names.
    longProperty(dispid::ReservedSpace, s.ReservedSpace);
    longProperty(dispid::MinReservedSpace, s.ReservedSpace);
    longProperty(dispid::SplitFileSpace, s.SplitFileSpace);
    longProperty(dispid::SplitFileTime, s.SplitFileTime);
    longProperty(dispid::PreviewhWnd, s.PreviewhWnd);
    longProperty(dispid::PreviewDC, s.PreviewDC);
    longProperty(dispid::PreviewTop, s.PreviewTop);
    longProperty(dispid::PreviewLeft, s.PreviewLeft);
    longProperty(dispid::PreviewTargetTop, s.PreviewTargetTop);
    longProperty(dispid::PreviewTargetLeft, s.PreviewTargetLeft);
    longProperty(dispid::MotionBlockCount, s.MotionBlockCount);
    longProperty(dispid::Protocol, s.Protocol);
    longProperty(dispid::ProxyPort, s.ProxyPort);
    longProperty(dispid::MailIntervalTime, s.MailIntervalTime);
    longProperty(dispid::ImageInterval, s.ImageInterval);
    longProperty(dispid::ConnectCameraNoForServer, s.ConnectCameraNoForServer);
    longProperty(dispid::PT_Support, s.PT_Support);
    longProperty(dispid::Wireless_Support, s.Wireless_Support);
    longProperty(dispid::UlvondSPort, s.UlvondSPort);
    longProperty(dispid::UlvondCPort, s.UlvondCPort);
    longProperty(dispid::UlvondIPort, s.UlvondIPort);
    longProperty(dispid::RemoteWebPort, s.RemoteWebPort);
    longProperty(dispid::DisplayDelay, s.DisplayDelay);
    longProperty(dispid::WiFiAPNum, s.WiFiAPNum);
    onPut(dispid::FoundIndex, [&s](const Variant& v) {
        s.FoundIndex = v.i4();
        return S_OK;
    });
    // These have a get and no put, so the host cannot assign them under these names; Status can
    // still be changed through SetUlvondStatus below.
    longGet(dispid::Status, s.Status);
    longGet(dispid::ImageWidth, s.ImageWidth);
    longGet(dispid::ImageHeight, s.ImageHeight);
    longGet(dispid::PTCoordinatesX, s.PTCoordinatesX);
    longGet(dispid::PTCoordinatesY, s.PTCoordinatesY);
    longGet(dispid::longErrCode, s.longErrCode);
    // A host that assigns 0 to clear the error gets S_OK, yet the next read returns the same code
    // as before.
    ignoredPut(dispid::longErrCode);
    onGet(dispid::hwnd, [this] { return Variant::I4(WindowHandle()); });
    // A fixed answer that does not depend on any connection.
    onGet(dispid::SocketState, [] { return Variant::I4(0); });
    // Frames since the last read: the read starts the count again.
    onGet(dispid::FrameCount, [&s] { return Variant::I4(s.FrameCount.exchange(0)); });
    // The put stores any value as Status; the get gives nothing.
    onGet(dispid::SetUlvondStatus, [] { return Variant::I4(0); });
    onPut(dispid::SetUlvondStatus, [&s](const Variant& v) {
        s.Status = v.i4();
        return S_OK;
    });
    onGet(dispid::UpdataP, [&s] { return Variant::R8(s.UploadProgress.load()); });

    boolProperty(dispid::Mirrror, s.Mirrror);
    boolProperty(dispid::OtherDC, s.OtherDC);
    boolProperty(dispid::EnableProxy, s.EnableProxy);
    boolProperty(dispid::BypassProxyServer, s.BypassProxyServer);
    boolProperty(dispid::LocalCamera, s.LocalCamera);
    boolProperty(dispid::DrawImage, s.DrawImage);
    boolProperty(dispid::EnableServer, s.EnableServer);
    boolProperty(dispid::LockRecord, s.LockRecord);
    // Reads the RecordOpening field under another name. There is no put, so the host can watch
    // this state but not set it.
    onGet(dispid::DuringInitRec,
          [&s] { return Variant::Bool(static_cast<VariantBool>(s.RecordOpening.load())); });
    onGet(dispid::HaveRecycleFunction, [] { return Variant::Bool(dispatch::VARIANT_FALSE); });

    // Stored-only methods.
    on(dispid::SetCaption, dispatch::kMethod, [&s](Call& call) {
        // The arguments are the show flag, the text and the transparent flag, in that order.
        // Unlike a put of BKText, this call does not ask for a repaint.
        s.CaptionShow = call.i4(0);
        s.CaptionText.set(call.text(1).str());
        s.CaptionTransparent = call.i4(2);
        return S_OK;
    });
    on(dispid::SetRecordText, dispatch::kMethod, [&s](Call& call) {
        // Same layout as SetCaption, except that the first number is a mode.
        s.RecordTextMode = call.i4(0);
        s.RecordText.set(call.text(1).str());
        s.RecordTextTransparent = call.i4(2);
        return S_OK;
    });
    // The address check of the local-subnet test; the test itself comes with
    // the local adapter members.
    on(dispid::IsLocalIP, dispatch::kMethod, [](Call& call) -> HRESULT {
        // A text with an at sign names its host after the last one.
        std::string_view address = call.text(0).str();
        // With "a@b@host" the search from the end leaves "host"; without an at sign the whole text
        // is examined.
        if (const auto at = address.rfind('@'); at != std::string_view::npos) {
            address.remove_prefix(at + 1);
        }
        // The dotted test comes first, so a host name is not split into parts and judged by their
        // range.
        if (IsDottedNumber(address) && HasPartOver255(DottedParts(address, 4))) {
            return S_FALSE;
        }
        return dispatch::E_NOTIMPL;
    });
}

}  // namespace pv::imagecontrol
