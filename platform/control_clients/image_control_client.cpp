/*
 * Typed C++ front for the iimage control: the methods turn C++ values into Variants, name a member
 * by its iimage descriptor and go through Put, Get, GetLong or Call. Results come back through
 * LongOf, TextOf or BoolOf, which also receive the member's name. The methods keep no copies of
 * what they send or read, so state such as the selected device index lives behind those calls.
 * Ranges and call order are not checked. ReadFoundDevice, at the end, shows one order that
 * matters: the index is written before the Found properties are read.
 */
#include "platform/control_clients/image_control_client.h"

#include <array>
#include <optional>

namespace pv::controls {

using dispatch::ArgBool;
using dispatch::ArgLong;
using dispatch::ArgText;
using dispatch::BoolOf;
using dispatch::LongOf;
using dispatch::TextOf;
using dispatch::Variant;

namespace {

// In DISPID order.
constexpr std::array kCalled{iimage::RemoteHost,
                             iimage::RemotePort,
                             iimage::TimeOut,
                             iimage::ProbeDevice,
                             iimage::Run,
                             iimage::Stop,
                             iimage::StartRecording,
                             iimage::SearchDevice,
                             iimage::PreviewWidth,
                             iimage::PreviewHeight,
                             iimage::MACAddress,
                             iimage::RotateAngle,
                             iimage::Status,
                             iimage::MotionDetectMode,
                             iimage::MotionSensitivity,
                             iimage::SplitFileMode,
                             iimage::FoundMACAddress,
                             iimage::FoundIndex,
                             iimage::GetConfig,
                             iimage::GetConfigValueBSTR,
                             iimage::StopRecording,
                             iimage::MinReservedSpace,
                             iimage::SplitFileSpace,
                             iimage::PreviewhWnd,
                             iimage::PreviewDC,
                             iimage::PreviewTop,
                             iimage::PreviewLeft,
                             iimage::UserName,
                             iimage::Password,
                             iimage::FoundIPAddress,
                             iimage::FoundDeviceName,
                             iimage::SetIPAddress,
                             iimage::GetConfigValue,
                             iimage::OtherDC,
                             iimage::SetConfig,
                             iimage::SetConfigValue,
                             iimage::AddUser,
                             iimage::FoundServerModel,
                             iimage::FoundFWVersion,
                             iimage::Reset,
                             iimage::FactoryReset,
                             iimage::RequestDownload,
                             iimage::NormalFilePath,
                             iimage::SplitFileTime,
                             iimage::Capture,
                             iimage::ImageResize,
                             iimage::MotionBlockCount,
                             iimage::SetMotionBlock,
                             iimage::SetEMailProperty,
                             iimage::EMailFileName,
                             iimage::Protocol,
                             iimage::FoundHWVersion,
                             iimage::FoundROMVersion,
                             iimage::EnableProxy,
                             iimage::ProxyPort,
                             iimage::ProxyServerAddress,
                             iimage::MailIntervalTime,
                             iimage::GetOutputTriggerValue,
                             iimage::SetOutputTriggerValue,
                             iimage::BypassProxyServer,
                             iimage::LocalCamera,
                             iimage::UpdateFirmware,
                             iimage::LoginCamera,
                             iimage::DrawImage,
                             iimage::FoundProtocol,
                             iimage::SendMailID,
                             iimage::SendMailPWD,
                             iimage::FoundLocation,
                             iimage::ImageInterval,
                             iimage::CheckPasswordBroadcast,
                             iimage::IsRequireAuthenticationBroadcast,
                             iimage::FoundSubMask,
                             iimage::FoundDefGateway,
                             iimage::FoundProp,
                             iimage::PT_CMD,
                             iimage::ImageWidth,
                             iimage::ImageHeight,
                             iimage::PTCoordinatesX,
                             iimage::PTCoordinatesY,
                             iimage::CheckPasswordMulticast,
                             iimage::SetIPAddressMulticast,
                             iimage::GetLocalUUID,
                             iimage::SetLocalUUID,
                             iimage::GetUlvondValue,
                             iimage::SetUlvondValue,
                             iimage::SetUlvondIDPWD,
                             iimage::PT_Support,
                             iimage::Wireless_Support,
                             iimage::UlvondLogin,
                             iimage::GetUlvondPort,
                             iimage::UlvondSPort,
                             iimage::UlvondCPort,
                             iimage::UlvondIPort,
                             iimage::UlvondAudioON,
                             iimage::SearchLocalIP,
                             iimage::GetLocalIP,
                             iimage::GetLocalMask,
                             iimage::PreviewTargetTop,
                             iimage::PreviewTargetLeft,
                             iimage::SendEmail,
                             iimage::IsLocalIP,
                             iimage::FoundDevServerStatus,
                             iimage::DuringInitRec,
                             iimage::PlayMode,
                             iimage::RunAudio,
                             iimage::CGIAPNAME,
                             iimage::GetCGIConfig,
                             iimage::PostCGIConfig,
                             iimage::DeviceSerialNo,
                             iimage::GetParameterValue,
                             iimage::SetParameterValue,
                             iimage::longErrCode,
                             iimage::RemoteWebPort,
                             iimage::DisplayDelay,
                             iimage::FoundString,
                             iimage::Base64En,
                             iimage::Base64De,
                             iimage::UlvondFWVERSION,
                             iimage::UpdataP,
                             iimage::Ulvond_Logout,
                             iimage::GetLocalGW,
                             iimage::FoundWebPort};

// Builds a 16-bit Variant, for an argument that must not go out as a long. AddUser uses it for its
// privilege, next to arguments built with ArgText.
Variant ShortArg(std::int16_t value) {
    return Variant::I2(value);
}

}  // namespace

// Returns a view of static constexpr storage, so callers may hold it for the whole run. Adding a
// method does not add its member to the array; the entry has to be made by hand, at its place in
// the order kept there.
std::span<const dispatch::ClientMember> ImageControlClient::Members() {
    return kCalled;
}

// The iimage:: prefix is needed in these methods because the bare name would find the method
// itself. The value goes out as a 32-bit Variant without a range check, so zero and negative sizes
// are passed on too.
void ImageControlClient::PreviewWidth(std::int32_t value) {
    Put(iimage::PreviewWidth, Variant::I4(value));
}
void ImageControlClient::PreviewHeight(std::int32_t value) {
    Put(iimage::PreviewHeight, Variant::I4(value));
}
// The window is passed as a 32-bit integer. A caller holding a wider handle or pointer has to
// reduce it to 32 bits first, and this method cannot tell whether that lost anything.
void ImageControlClient::PreviewhWnd(std::int32_t value) {
    Put(iimage::PreviewhWnd, Variant::I4(value));
}
// Like the window above, the device context travels as a 32-bit integer, and nothing here takes
// ownership of it or releases it.
void ImageControlClient::PreviewDC(std::int32_t value) {
    Put(iimage::PreviewDC, Variant::I4(value));
}
void ImageControlClient::PreviewLeft(std::int32_t value) {
    Put(iimage::PreviewLeft, Variant::I4(value));
}
void ImageControlClient::PreviewTop(std::int32_t value) {
    Put(iimage::PreviewTop, Variant::I4(value));
}
// Shares its name with the setter; the missing argument selects this overload. It asks the control
// each time, so the answer need not equal the value last written.
std::int32_t ImageControlClient::PreviewLeft() const {
    return GetLong(iimage::PreviewLeft);
}
std::int32_t ImageControlClient::PreviewTop() const {
    return GetLong(iimage::PreviewTop);
}
// A different member from PreviewLeft: writing one here does not write the other, so a caller that
// wants both changed must make both calls.
void ImageControlClient::PreviewTargetLeft(std::int32_t value) {
    Put(iimage::PreviewTargetLeft, Variant::I4(value));
}
void ImageControlClient::PreviewTargetTop(std::int32_t value) {
    Put(iimage::PreviewTargetTop, Variant::I4(value));
}
void ImageControlClient::DrawImage(bool value) {
    Put(iimage::DrawImage, ArgBool(value));
}
// This one is a flag, unlike PreviewDC, which takes a number. A handle passed here would silently
// convert to true and its value would be lost.
void ImageControlClient::OtherDC(bool value) {
    Put(iimage::OtherDC, ArgBool(value));
}
// Reads a member of its own, separate from PreviewWidth, so a preview size that was set is not
// what this method asks for.
std::int32_t ImageControlClient::ImageWidth() const {
    return GetLong(iimage::ImageWidth);
}
std::int32_t ImageControlClient::ImageHeight() const {
    return GetLong(iimage::ImageHeight);
}
// The unit is milliseconds, while TimeOut takes seconds: five seconds is 5000 here and 5 there.
// The number is sent without conversion.
void ImageControlClient::DisplayDelay(std::int32_t milliseconds) {
    Put(iimage::DisplayDelay, Variant::I4(milliseconds));
}
std::int32_t ImageControlClient::DisplayDelay() const {
    return GetLong(iimage::DisplayDelay);
}
// Whole seconds only, so a delay below one second cannot be expressed. The getter below returns
// the same member without scaling.
void ImageControlClient::TimeOut(std::int32_t seconds) {
    Put(iimage::TimeOut, Variant::I4(seconds));
}
std::int32_t ImageControlClient::TimeOut() const {
    return GetLong(iimage::TimeOut);
}
std::int32_t ImageControlClient::Status() const {
    return GetLong(iimage::Status);
}
// The angle is not reduced to one turn or rounded to a quarter: 450 goes out as 450, not as 90.
void ImageControlClient::RotateAngle(std::int32_t degrees) {
    Put(iimage::RotateAngle, Variant::I4(degrees));
}
std::int32_t ImageControlClient::RotateAngle() const {
    return GetLong(iimage::RotateAngle);
}
std::int32_t ImageControlClient::PTCoordinatesX() const {
    return GetLong(iimage::PTCoordinatesX);
}
std::int32_t ImageControlClient::PTCoordinatesY() const {
    return GetLong(iimage::PTCoordinatesY);
}
void ImageControlClient::RemoteHost(const std::string& value) {
    Put(iimage::RemoteHost, ArgText(value));
}
void ImageControlClient::UserName(const std::string& value) {
    Put(iimage::UserName, ArgText(value));
}
void ImageControlClient::Password(const std::string& value) {
    Put(iimage::Password, ArgText(value));
}
void ImageControlClient::DeviceSerialNo(const std::string& value) {
    Put(iimage::DeviceSerialNo, ArgText(value));
}
void ImageControlClient::MACAddress(const std::string& value) {
    Put(iimage::MACAddress, ArgText(value));
}
void ImageControlClient::ProxyServerAddress(const std::string& value) {
    Put(iimage::ProxyServerAddress, ArgText(value));
}
void ImageControlClient::EMailFileName(const std::string& value) {
    Put(iimage::EMailFileName, ArgText(value));
}
void ImageControlClient::SendMailID(const std::string& value) {
    Put(iimage::SendMailID, ArgText(value));
}
void ImageControlClient::SendMailPWD(const std::string& value) {
    Put(iimage::SendMailPWD, ArgText(value));
}
// The port goes out as a full 32-bit long, so values outside 0 to 65535 are not stopped here.
void ImageControlClient::RemotePort(std::int32_t value) {
    Put(iimage::RemotePort, ArgLong(value));
}
void ImageControlClient::Protocol(std::int32_t value) {
    Put(iimage::Protocol, ArgLong(value));
}
void ImageControlClient::ProxyPort(std::int32_t value) {
    Put(iimage::ProxyPort, ArgLong(value));
}
void ImageControlClient::MotionDetectMode(std::int32_t value) {
    Put(iimage::MotionDetectMode, ArgLong(value));
}
void ImageControlClient::MotionBlockCount(std::int32_t value) {
    Put(iimage::MotionBlockCount, ArgLong(value));
}
// Reads the live value through GetLong. The setter of the same name returns void, so this is how a
// caller sees what the control holds after a write.
std::int32_t ImageControlClient::MotionDetectMode() const {
    return GetLong(iimage::MotionDetectMode);
}
std::int32_t ImageControlClient::MotionBlockCount() const {
    return GetLong(iimage::MotionBlockCount);
}
void ImageControlClient::NormalFilePath(const std::string& folder) {
    Put(iimage::NormalFilePath, ArgText(folder));
}
void ImageControlClient::MotionSensitivity(std::int32_t value) {
    Put(iimage::MotionSensitivity, ArgLong(value));
}
void ImageControlClient::ImageInterval(std::int32_t value) {
    Put(iimage::ImageInterval, ArgLong(value));
}
void ImageControlClient::SplitFileMode(std::int32_t value) {
    Put(iimage::SplitFileMode, ArgLong(value));
}
// Writes the space value alone. SplitFileMode and SplitFileTime are members of their own and stay
// as they are, so a change of splitting rule may take several calls.
void ImageControlClient::SplitFileSpace(std::int32_t value) {
    Put(iimage::SplitFileSpace, ArgLong(value));
}
void ImageControlClient::SplitFileTime(std::int32_t value) {
    Put(iimage::SplitFileTime, ArgLong(value));
}
void ImageControlClient::MinReservedSpace(std::int32_t value) {
    Put(iimage::MinReservedSpace, ArgLong(value));
}
void ImageControlClient::MailIntervalTime(std::int32_t value) {
    Put(iimage::MailIntervalTime, ArgLong(value));
}
void ImageControlClient::PlayMode(std::int32_t value) {
    Put(iimage::PlayMode, ArgLong(value));
}
// The const overload further down reads this property back. An integer argument would convert to
// bool, so 2 would go out as true.
void ImageControlClient::LocalCamera(bool value) {
    Put(iimage::LocalCamera, ArgBool(value));
}
void ImageControlClient::EnableProxy(bool value) {
    Put(iimage::EnableProxy, ArgBool(value));
}
void ImageControlClient::BypassProxyServer(bool value) {
    Put(iimage::BypassProxyServer, ArgBool(value));
}
// The answer comes from a call with an argument, not from a property read, which is why this
// method is not const although it only asks a question. The address is sent as text and is not
// parsed here.
bool ImageControlClient::IsLocalIP(const std::string& address) {
    return BoolOf(Call(iimage::IsLocalIP, {ArgText(address)}), "IsLocalIP");
}
// The numbers are positional: index, then left, top, right, bottom. They share one type, so a
// swapped pair compiles, and nothing here compares the index with MotionBlockCount.
void ImageControlClient::SetMotionBlock(std::int32_t index, std::int32_t left, std::int32_t top,
                                        std::int32_t right, std::int32_t bottom) {
    Call(iimage::SetMotionBlock,
         {ArgLong(index), ArgLong(left), ArgLong(top), ArgLong(right), ArgLong(bottom)});
}
// The Variant that Call returns is dropped, so returning from here does not by itself tell the
// caller that recording has begun. StopRecording drops its result in the same way.
void ImageControlClient::StartRecording() {
    Call(iimage::StartRecording, {});
}
void ImageControlClient::StopRecording() {
    Call(iimage::StopRecording, {});
}
// A property read and therefore const; it can be asked repeatedly without sending an action.
bool ImageControlClient::DuringInitRec() const {
    return BoolOf(Get(iimage::DuringInitRec), "DuringInitRec");
}
// The recipient comes before the sender. All four arguments are strings, so swapping to and from
// compiles and would only show in the values the control receives. The call's result is dropped.
void ImageControlClient::SetEMailProperty(const std::string& server, const std::string& to,
                                          const std::string& from, const std::string& subject) {
    Call(iimage::SetEMailProperty, {ArgText(server), ArgText(to), ArgText(from), ArgText(subject)});
}
void ImageControlClient::Run() {
    Call(iimage::Run, {});
}
void ImageControlClient::Stop() {
    Call(iimage::Stop, {});
}
void ImageControlClient::RunAudio() {
    Call(iimage::RunAudio, {});
}
// Returns the control's long unchanged; no value is mapped to success or failure here. User and
// password are passed along with this call and are not kept by the method.
std::int32_t ImageControlClient::UlvondLogin(const std::string& user, const std::string& password) {
    return LongOf(Call(iimage::UlvondLogin, {ArgText(user), ArgText(password)}), "UlvondLogin");
}
// This is an action with a result, not a property read. The number it returns is separate from the
// three port properties below, each of which needs its own read.
std::int32_t ImageControlClient::GetUlvondPort() {
    return LongOf(Call(iimage::GetUlvondPort, {}), "GetUlvondPort");
}
std::int32_t ImageControlClient::UlvondCPort() const {
    return GetLong(iimage::UlvondCPort);
}
std::int32_t ImageControlClient::UlvondSPort() const {
    return GetLong(iimage::UlvondSPort);
}
std::int32_t ImageControlClient::UlvondIPort() const {
    return GetLong(iimage::UlvondIPort);
}
// Firmware version as text; it is not split or compared here, so a caller that needs an ordering
// must parse it.
std::string ImageControlClient::UlvondFWVERSION() const {
    return TextOf(Get(iimage::UlvondFWVERSION), "UlvondFWVERSION");
}
// The cookie has to be supplied by the caller on each call. No login result is remembered here, so
// a caller must keep the cookie for as long as it may need this method or UlvondAudioON.
std::int32_t ImageControlClient::Ulvond_Logout(const std::string& cookie) {
    return LongOf(Call(iimage::Ulvond_Logout, {ArgText(cookie)}), "Ulvond_Logout");
}
std::int32_t ImageControlClient::UlvondAudioON(const std::string& cookie) {
    return LongOf(Call(iimage::UlvondAudioON, {ArgText(cookie)}), "UlvondAudioON");
}
// Sets the path as a property, because GetCGIConfig and PostCGIConfig take a flag and no path. A
// caller working with several paths has to write this again before changing over.
void ImageControlClient::CGIAPNAME(const std::string& path) {
    Put(iimage::CGIAPNAME, ArgText(path));
}
std::int32_t ImageControlClient::GetCGIConfig(std::int32_t flag) {
    return LongOf(Call(iimage::GetCGIConfig, {ArgLong(flag)}), "GetCGIConfig");
}
// The value is looked up by name and comes back as text, even when it holds a number. GetCGIConfig
// is not called from here, so any fetch is the caller's own step.
std::string ImageControlClient::GetParameterValue(const std::string& name) {
    return TextOf(Call(iimage::GetParameterValue, {ArgText(name)}), "GetParameterValue");
}
// Both parameters are in and out: their present values are sent, and the control may replace them
// through references. If the result is empty, the method returns 0 and leaves first and second as
// they were. A 0 alone therefore does not tell the caller whether values were delivered.
std::int32_t ImageControlClient::GetOutputTriggerValue(std::int32_t& first, std::int32_t& second) {
    // The locals hold the values while the call runs, since the references given to Call point at
    // them and not at the caller's integers. They must stay alive until they are read back below.
    Variant firstValue = Variant::I4(first);
    Variant secondValue = Variant::I4(second);
    const Variant result =
        Call(iimage::GetOutputTriggerValue, {Variant::Ref(firstValue), Variant::Ref(secondValue)});
    // A family the control does not serve leaves the result unset.
    if (result.isEmpty()) {
        // Returning before the two assignments keeps the caller's values: with first 3 and second
        // 4 on entry, they are still 3 and 4 afterwards.
        return 0;
    }
    // The values are read from the locals only after the call, once the control has had its chance
    // to write them. The name comes from the descriptor, so it cannot drift from the member
    // called.
    first = LongOf(firstValue, iimage::GetOutputTriggerValue.name);
    second = LongOf(secondValue, iimage::GetOutputTriggerValue.name);
    return LongOf(result, iimage::GetOutputTriggerValue.name);
}
std::int32_t ImageControlClient::PT_CMD(std::int32_t command) {
    return LongOf(Call(iimage::PT_CMD, {ArgLong(command)}), "PT_CMD");
}
// Output number first, then value. This is not the mirror of GetOutputTriggerValue, which takes no
// output number and handles two values in one call.
void ImageControlClient::SetOutputTriggerValue(std::int32_t output, std::int32_t value) {
    Call(iimage::SetOutputTriggerValue, {ArgLong(output), ArgLong(value)});
}
// Takes no message data; server, addresses and subject go in through SetEMailProperty and the file
// name through EMailFileName. The result is dropped, so the return gives no sign of delivery.
void ImageControlClient::SendEmail() {
    Call(iimage::SendEmail, {});
}
// The resize argument is a number, not a flag, and is sent as given. The call's result is dropped,
// so the caller cannot learn from the return whether the file was written.
void ImageControlClient::Capture(const std::string& file, std::int32_t resize) {
    Call(iimage::Capture, {ArgText(file), ArgLong(resize)});
}
// Unlike Capture, this returns the control's long. Width comes before height, and neither is
// checked for zero or against the proportions of the source.
std::int32_t ImageControlClient::ImageResize(const std::string& file, std::int32_t sourceType,
                                             std::int32_t width, std::int32_t height) {
    return LongOf(Call(iimage::ImageResize,
                       {ArgText(file), ArgLong(sourceType), ArgLong(width), ArgLong(height)}),
                  "ImageResize");
}
// The text given to the conversion helper repeats the member's name. When a wrapper is copied, the
// descriptor and this text must both be changed, or a problem could be reported under the wrong
// member.
std::string ImageControlClient::RemoteHost() const {
    return TextOf(Get(iimage::RemoteHost), "RemoteHost");
}
std::int32_t ImageControlClient::RemotePort() const {
    return LongOf(Get(iimage::RemotePort), "RemotePort");
}
std::int32_t ImageControlClient::RemoteWebPort() const {
    return LongOf(Get(iimage::RemoteWebPort), "RemoteWebPort");
}
std::int32_t ImageControlClient::Protocol() const {
    return LongOf(Get(iimage::Protocol), "Protocol");
}
// Nothing in this client reads the code after a call on its own. A caller who wants it has to ask,
// and should do so before making further calls that might change it.
std::int32_t ImageControlClient::longErrCode() const {
    return LongOf(Get(iimage::longErrCode), "longErrCode");
}
std::int32_t ImageControlClient::Wireless_Support() const {
    return LongOf(Get(iimage::Wireless_Support), "Wireless_Support");
}
// Selects the entry that ReadFoundDevice then reads through the Found properties. The selection is
// shared by all users of the same control, so writing it between two reads can mix the fields of
// two devices. The index is not checked here.
void ImageControlClient::FoundIndex(std::int32_t value) {
    Put(iimage::FoundIndex, ArgLong(value));
}
std::string ImageControlClient::FoundIPAddress() const {
    return TextOf(Get(iimage::FoundIPAddress), "FoundIPAddress");
}
std::string ImageControlClient::FoundDeviceName() const {
    return TextOf(Get(iimage::FoundDeviceName), "FoundDeviceName");
}
std::string ImageControlClient::FoundServerModel() const {
    return TextOf(Get(iimage::FoundServerModel), "FoundServerModel");
}
std::string ImageControlClient::FoundFWVersion() const {
    return TextOf(Get(iimage::FoundFWVersion), "FoundFWVersion");
}
std::string ImageControlClient::FoundHWVersion() const {
    return TextOf(Get(iimage::FoundHWVersion), "FoundHWVersion");
}
std::string ImageControlClient::FoundROMVersion() const {
    return TextOf(Get(iimage::FoundROMVersion), "FoundROMVersion");
}
std::string ImageControlClient::FoundMACAddress() const {
    return TextOf(Get(iimage::FoundMACAddress), "FoundMACAddress");
}
std::int32_t ImageControlClient::FoundProtocol() const {
    return LongOf(Get(iimage::FoundProtocol), "FoundProtocol");
}
std::int32_t ImageControlClient::FoundWebPort() const {
    return LongOf(Get(iimage::FoundWebPort), "FoundWebPort");
}
// The status is returned as a plain number, with no meaning attached to any value here.
std::int32_t ImageControlClient::FoundDevServerStatus() const {
    return LongOf(Get(iimage::FoundDevServerStatus), "FoundDevServerStatus");
}
// Takes its index as an argument, unlike the Found properties, which have no parameter and are
// read after FoundIndex is set. This method does not write FoundIndex.
std::string ImageControlClient::FoundString(std::int32_t iIndex) {
    return TextOf(Call(iimage::FoundString, {ArgLong(iIndex)}), "FoundString");
}
// Returns the control's long as it is, not a list of devices. Entries are read one at a time
// afterwards, with FoundIndex and the Found properties or with ReadFoundDevice.
std::int32_t ImageControlClient::SearchDevice(std::int32_t mode, const std::string& sIPAddress) {
    return LongOf(Call(iimage::SearchDevice, {ArgLong(mode), ArgText(sIPAddress)}), "SearchDevice");
}
// Despite the parameter's name, newVal is an argument of the call and sets no property. Mode goes
// first, as a long, then the flag.
std::int32_t ImageControlClient::ProbeDevice(std::int32_t mode, bool newVal) {
    return LongOf(Call(iimage::ProbeDevice, {ArgLong(mode), ArgBool(newVal)}), "ProbeDevice");
}
// Returns a number and no addresses; GetLocalIP, GetLocalMask and GetLocalGW each take a number
// and return one text. None of them starts this search itself.
std::int32_t ImageControlClient::SearchLocalIP() {
    return LongOf(Call(iimage::SearchLocalIP, {}), "SearchLocalIP");
}
std::string ImageControlClient::GetLocalIP(std::int32_t newVal) {
    return TextOf(Call(iimage::GetLocalIP, {ArgLong(newVal)}), "GetLocalIP");
}
std::string ImageControlClient::GetLocalMask(std::int32_t newVal) {
    return TextOf(Call(iimage::GetLocalMask, {ArgLong(newVal)}), "GetLocalMask");
}
std::string ImageControlClient::GetLocalGW(std::int32_t newVal) {
    return TextOf(Call(iimage::GetLocalGW, {ArgLong(newVal)}), "GetLocalGW");
}
std::string ImageControlClient::GetLocalUUID(std::int32_t newVal) {
    return TextOf(Call(iimage::GetLocalUUID, {ArgLong(newVal)}), "GetLocalUUID");
}
// The number comes first and the text second. Nothing is returned, so a caller who wants to
// confirm the change has to read it with GetLocalUUID.
void ImageControlClient::SetLocalUUID(std::int32_t newNum, const std::string& newVal) {
    Call(iimage::SetLocalUUID, {ArgLong(newNum), ArgText(newVal)});
}
// The name reads like a yes or no question, but the result is a long and is passed on unconverted,
// so values other than 0 and 1 reach the caller.
std::int32_t ImageControlClient::IsRequireAuthenticationBroadcast() {
    return LongOf(Call(iimage::IsRequireAuthenticationBroadcast, {}),
                  "IsRequireAuthenticationBroadcast");
}
// The long is the control's own code. It is not turned into a bool, so a caller must not assume
// that nonzero means the password was accepted.
std::int32_t ImageControlClient::CheckPasswordBroadcast(const std::string& sUserName,
                                                        const std::string& sPassword) {
    return LongOf(Call(iimage::CheckPasswordBroadcast, {ArgText(sUserName), ArgText(sPassword)}),
                  "CheckPasswordBroadcast");
}
// Same arguments as the broadcast variant but a different member. Neither method falls back to the
// other, so trying both ways is up to the caller.
std::int32_t ImageControlClient::CheckPasswordMulticast(const std::string& sUserName,
                                                        const std::string& sPassword) {
    return LongOf(Call(iimage::CheckPasswordMulticast, {ArgText(sUserName), ArgText(sPassword)}),
                  "CheckPasswordMulticast");
}
// Address, mask and gateway are three strings in a fixed order, and a swapped pair would compile.
// Their form is not checked here, and an empty string is sent like any other.
std::int32_t ImageControlClient::SetIPAddress(const std::string& sIPAddress,
                                              const std::string& sSubnetMask,
                                              const std::string& sGateway) {
    return LongOf(
        Call(iimage::SetIPAddress, {ArgText(sIPAddress), ArgText(sSubnetMask), ArgText(sGateway)}),
        "SetIPAddress");
}
// Takes the same three texts as SetIPAddress and adds a mode as the last argument, which is passed
// on without interpretation.
std::int32_t ImageControlClient::SetIPAddressMulticast(const std::string& sIPAddress,
                                                       const std::string& sSubnetMask,
                                                       const std::string& sGateway,
                                                       std::int32_t mode) {
    return LongOf(Call(iimage::SetIPAddressMulticast, {ArgText(sIPAddress), ArgText(sSubnetMask),
                                                       ArgText(sGateway), ArgLong(mode)}),
                  "SetIPAddressMulticast");
}
// Sends the request at once, with no confirmation step, and returns the control's code.
// FactoryReset below is a separate member with the same signature, so the two are easily confused
// in a call.
std::int32_t ImageControlClient::Reset() {
    return LongOf(Call(iimage::Reset, {}), "Reset");
}

std::int32_t ImageControlClient::FactoryReset() {
    return LongOf(Call(iimage::FactoryReset, {}), "FactoryReset");
}

std::int32_t ImageControlClient::RequestDownload() {
    return LongOf(Call(iimage::RequestDownload, {}), "RequestDownload");
}

// Only the file name is handed over; this method neither opens the file nor checks that it exists.
// Progress is not part of the returned long.
std::int32_t ImageControlClient::UpdateFirmware(const std::string& sFileName) {
    return LongOf(Call(iimage::UpdateFirmware, {ArgText(sFileName)}), "UpdateFirmware");
}

// Reads a floating-point property, so it converts with toR8 itself instead of using the long, text
// or bool helpers. The value is returned without scaling or clamping, whatever its range.
double ImageControlClient::UpdataP() const {
    const std::optional<double> fraction = Get(iimage::UpdataP).toR8();
    // An empty optional means that the Variant has no double form. Throwing a type mismatch keeps
    // that apart from a genuine 0.0, which is a filled optional and is returned normally.
    if (!fraction) {
        throw dispatch::ControlCallError("UpdataP", dispatch::DISP_E_TYPEMISMATCH);
    }
    return *fraction;
}
std::int32_t ImageControlClient::GetConfig(std::int32_t iVal) {
    return LongOf(Call(iimage::GetConfig, {ArgLong(iVal)}), "GetConfig");
}
// Reads one entry as a number. GetConfigValueBSTR below takes the same kind of index but reads
// through another member and returns text, so the caller picks the method by the type it wants.
std::int32_t ImageControlClient::GetConfigValue(std::int32_t iIndex) {
    return LongOf(Call(iimage::GetConfigValue, {ArgLong(iIndex)}), "GetConfigValue");
}
std::string ImageControlClient::GetConfigValueBSTR(std::int32_t iIndex) {
    return TextOf(Call(iimage::GetConfigValueBSTR, {ArgLong(iIndex)}), "GetConfigValueBSTR");
}
// Both overloads address the same member and differ in the type of Variant sent. The string "5"
// goes out as text here, while the integer 5 selects the overload below and goes out as a long.
void ImageControlClient::SetConfigValue(std::int32_t iIndex, const std::string& newVal) {
    Call(iimage::SetConfigValue, {ArgLong(iIndex), ArgText(newVal)});
}
// A literal 0 picks this overload, since int matches exactly. A char or a bool also ends up here
// and is sent as its number: 'A' goes out as 65, not as text.
void ImageControlClient::SetConfigValue(std::int32_t iIndex, std::int32_t newVal) {
    Call(iimage::SetConfigValue, {ArgLong(iIndex), ArgLong(newVal)});
}
// Separate from SetConfigValue, which does not call it. Mode and change are both longs, so their
// order matters and the compiler will not catch a swap.
std::int32_t ImageControlClient::SetConfig(std::int32_t lMode, std::int32_t lChange) {
    return LongOf(Call(iimage::SetConfig, {ArgLong(lMode), ArgLong(lChange)}), "SetConfig");
}
// Name and value are both text, so numbers must be formatted first. In contrast to SetConfigValue,
// the control's result is returned. PostCGIConfig is not called from here.
std::int32_t ImageControlClient::SetParameterValue(const std::string& sName,
                                                   const std::string& newVal) {
    return LongOf(Call(iimage::SetParameterValue, {ArgText(sName), ArgText(newVal)}),
                  "SetParameterValue");
}
std::int32_t ImageControlClient::PostCGIConfig(std::int32_t lflag) {
    return LongOf(Call(iimage::PostCGIConfig, {ArgLong(lflag)}), "PostCGIConfig");
}
// The privilege is a 16-bit argument and goes through ShortArg, so keep it that way when editing.
// A wider integer is narrowed before it arrives: 65537 would become 1.
std::int32_t ImageControlClient::AddUser(const std::string& sUserName, const std::string& sPassword,
                                         std::int16_t siPrivilege) {
    return LongOf(
        Call(iimage::AddUser, {ArgText(sUserName), ArgText(sPassword), ShortArg(siPrivilege)}),
        "AddUser");
}
// The encoding is done by the control, not here; both the input and the result travel as text
// Variants. Base64De sends its input to the decoding member in the same way.
std::string ImageControlClient::Base64En(const std::string& sInDATA) {
    return TextOf(Call(iimage::Base64En, {ArgText(sInDATA)}), "Base64En");
}
std::string ImageControlClient::Base64De(const std::string& sInDATA) {
    return TextOf(Call(iimage::Base64De, {ArgText(sInDATA)}), "Base64De");
}
std::string ImageControlClient::GetUlvondValue(std::int32_t lComd) {
    return TextOf(Call(iimage::GetUlvondValue, {ArgLong(lComd)}), "GetUlvondValue");
}
// BufLen is sent exactly as given. It is neither derived from newVal nor compared with its size,
// so a caller that changes the text has to look after the length as well.
std::int32_t ImageControlClient::SetUlvondValue(std::int32_t lComd, const std::string& newVal,
                                                std::int32_t BufLen) {
    return LongOf(Call(iimage::SetUlvondValue, {ArgLong(lComd), ArgText(newVal), ArgLong(BufLen)}),
                  "SetUlvondValue");
}
std::int32_t ImageControlClient::SetUlvondIDPWD(const std::string& sUserID,
                                                const std::string& sUserPWD) {
    return LongOf(Call(iimage::SetUlvondIDPWD, {ArgText(sUserID), ArgText(sUserPWD)}),
                  "SetUlvondIDPWD");
}

// This and the Found properties below take no index, so they are read for whichever entry was
// selected last through FoundIndex.
std::string ImageControlClient::FoundLocation() const {
    return TextOf(Get(iimage::FoundLocation), "FoundLocation");
}
std::string ImageControlClient::FoundSubMask() const {
    return TextOf(Get(iimage::FoundSubMask), "FoundSubMask");
}
std::string ImageControlClient::FoundDefGateway() const {
    return TextOf(Get(iimage::FoundDefGateway), "FoundDefGateway");
}
std::int32_t ImageControlClient::FoundProp() const {
    return LongOf(Get(iimage::FoundProp), "FoundProp");
}
// Counterpart of the setter with the same name; it reads the property back as a bool instead of
// repeating what was written.
bool ImageControlClient::LocalCamera() const {
    return BoolOf(Get(iimage::LocalCamera), "LocalCamera");
}
// The flag is passed on to the control, and no thread is started in this method. The returned long
// is the result of the call itself.
std::int32_t ImageControlClient::LoginCamera(bool onThread) {
    return LongOf(Call(iimage::LoginCamera, {ArgBool(onThread)}), "LoginCamera");
}
std::int32_t ImageControlClient::PT_Support() const {
    return LongOf(Get(iimage::PT_Support), "PT_Support");
}

// Collects name, address and MAC of one found device. The three texts come from separate reads, so
// they belong together only if nobody changes the selection or starts a new search meanwhile. The
// selection stays at index afterwards and is not restored. The index is not checked here, so the
// caller has to keep it within the devices found.
FoundDevice ReadFoundDevice(ImageControlClient& cam, std::int32_t index) {
    // Must come before the reads below, which carry no index. Reading first would give the fields
    // of the entry selected earlier: after a call for 0, a call for 1 would again return device 0.
    cam.FoundIndex(index);
    FoundDevice device;
    device.name = cam.FoundDeviceName();
    device.address = cam.FoundIPAddress();
    device.mac = cam.FoundMACAddress();
    return device;
}

}  // namespace pv::controls
