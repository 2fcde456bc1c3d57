/*
 * Gives three kinds of viewer control typed C++ methods in place of numbered dispatch calls. Each
 * method picks a constant with a name and a number, packs its arguments as variants and passes
 * them to the base class, which throws ControlCallError when the control reports failure. Nothing
 * is cached, so each read asks the control again. Equal names in the three groups are separate
 * members with their own numbers, for example PreviewhWnd is 0x28 in one and 11 in another.
 */
#include "viewer/core/forms/control_clients.h"

#include <array>

namespace pv::viewer {

using dispatch::Variant;

namespace {

namespace image {
// The number decides which member is reached, and the compiler cannot check it: a wrong one
// quietly addresses another member. A changed name alters only error texts.
constexpr ClientMember PreviewWidth{"PreviewWidth", 0x9};
constexpr ClientMember PreviewHeight{"PreviewHeight", 0xa};
constexpr ClientMember PreviewhWnd{"PreviewhWnd", 0x28};
constexpr ClientMember PreviewDC{"PreviewDC", 0x29};
// Left has the higher number of this pair, and so has PreviewTargetLeft below, so do not fill in
// numbers by counting up.
constexpr ClientMember PreviewLeft{"PreviewLeft", 0x2b};
constexpr ClientMember PreviewTop{"PreviewTop", 0x2a};
constexpr ClientMember PreviewTargetLeft{"PreviewTargetLeft", 0x97};
constexpr ClientMember PreviewTargetTop{"PreviewTargetTop", 0x96};
constexpr ClientMember DrawImage{"DrawImage", 0x61};
constexpr ClientMember OtherDC{"OtherDC", 0x35};
constexpr ClientMember ImageWidth{"ImageWidth", 0x78};
constexpr ClientMember ImageHeight{"ImageHeight", 0x79};
constexpr ClientMember DisplayDelay{"DisplayDelay", 0xaf};
constexpr ClientMember TimeOut{"TimeOut", 0x3};
constexpr ClientMember Status{"Status", 0xe};
constexpr ClientMember RotateAngle{"RotateAngle", 0xd};
constexpr ClientMember RemoteHost{"RemoteHost", 0x1};
constexpr ClientMember RemotePort{"RemotePort", 0x2};
constexpr ClientMember Run{"Run", 0x5};
constexpr ClientMember Stop{"Stop", 0x6};
constexpr ClientMember StartRecording{"StartRecording", 0x7};
constexpr ClientMember MACAddress{"MACAddress", 0xc};
constexpr ClientMember MotionDetectMode{"MotionDetectMode", 0xf};
constexpr ClientMember MotionSensitivity{"MotionSensitivity", 0x10};
constexpr ClientMember SplitFileMode{"SplitFileMode", 0x16};
constexpr ClientMember StopRecording{"StopRecording", 0x24};
constexpr ClientMember MinReservedSpace{"MinReservedSpace", 0x26};
constexpr ClientMember SplitFileSpace{"SplitFileSpace", 0x27};
constexpr ClientMember UserName{"UserName", 0x2c};
constexpr ClientMember Password{"Password", 0x2d};
constexpr ClientMember SplitFileTime{"SplitFileTime", 0x45};
constexpr ClientMember MotionBlockCount{"MotionBlockCount", 0x47};
constexpr ClientMember SetMotionBlock{"SetMotionBlock", 0x48};
constexpr ClientMember SetEMailProperty{"SetEMailProperty", 0x49};
constexpr ClientMember EMailFileName{"EMailFileName", 0x4b};
constexpr ClientMember Protocol{"Protocol", 0x50};
constexpr ClientMember EnableProxy{"EnableProxy", 0x53};
constexpr ClientMember ProxyPort{"ProxyPort", 0x54};
constexpr ClientMember ProxyServerAddress{"ProxyServerAddress", 0x55};
constexpr ClientMember MailIntervalTime{"MailIntervalTime", 0x56};
constexpr ClientMember BypassProxyServer{"BypassProxyServer", 0x5c};
constexpr ClientMember LocalCamera{"LocalCamera", 0x5e};
constexpr ClientMember SendMailID{"SendMailID", 0x65};
constexpr ClientMember SendMailPWD{"SendMailPWD", 0x66};
constexpr ClientMember ImageInterval{"ImageInterval", 0x6b};
constexpr ClientMember UlvondLogin{"UlvondLogin", 0x89};
constexpr ClientMember GetUlvondPort{"GetUlvondPort", 0x8b};
constexpr ClientMember UlvondSPort{"UlvondSPort", 0x8c};
constexpr ClientMember UlvondCPort{"UlvondCPort", 0x8d};
constexpr ClientMember UlvondIPort{"UlvondIPort", 0x90};
constexpr ClientMember IsLocalIP{"IsLocalIP", 0x99};
constexpr ClientMember DuringInitRec{"DuringInitRec", 0x9c};
constexpr ClientMember PlayMode{"PlayMode", 0x9d};
constexpr ClientMember RunAudio{"RunAudio", 0x9e};
constexpr ClientMember DeviceSerialNo{"DeviceSerialNo", 0xa3};
constexpr ClientMember UlvondFWVERSION{"UlvondFWVERSION", 0xc5};
constexpr ClientMember Ulvond_Logout{"Ulvond_Logout", 0xc7};
constexpr ClientMember UlvondAudioON{"UlvondAudioON", 0x91};
constexpr ClientMember PTCoordinatesX{"PTCoordinatesX", 0x7a};
constexpr ClientMember PTCoordinatesY{"PTCoordinatesY", 0x7b};
constexpr ClientMember CGIAPNAME{"CGIAPNAME", 0x9f};
constexpr ClientMember GetCGIConfig{"GetCGIConfig", 0xa0};
// The matching setter is 0xa8, not the next number.
constexpr ClientMember GetParameterValue{"GetParameterValue", 0xa6};
constexpr ClientMember GetOutputTriggerValue{"GetOutputTriggerValue", 0x59};
constexpr ClientMember SetOutputTriggerValue{"SetOutputTriggerValue", 0x5a};
constexpr ClientMember SetParameterValue{"SetParameterValue", 0xa8};
constexpr ClientMember PostCGIConfig{"PostCGIConfig", 0xa1};
constexpr ClientMember SendEmail{"SendEmail", 0x98};
constexpr ClientMember PT_CMD{"PT_CMD", 0x74};
constexpr ClientMember Capture{"Capture", 0x46};
constexpr ClientMember NormalFilePath{"NormalFilePath", 0x43};
// A hand-kept list that serves Members(). Calls use the constants directly, so a member left out
// here still works but does not show up in the list. The order differs from the one above and has
// no effect on calls.
constexpr std::array kAll = {RemoteHost,
                             RemotePort,
                             Run,
                             Stop,
                             StartRecording,
                             MACAddress,
                             MotionDetectMode,
                             MotionSensitivity,
                             SplitFileMode,
                             StopRecording,
                             MinReservedSpace,
                             SplitFileSpace,
                             UserName,
                             Password,
                             SplitFileTime,
                             MotionBlockCount,
                             SetMotionBlock,
                             SetEMailProperty,
                             EMailFileName,
                             Protocol,
                             EnableProxy,
                             ProxyPort,
                             ProxyServerAddress,
                             MailIntervalTime,
                             BypassProxyServer,
                             LocalCamera,
                             SendMailID,
                             SendMailPWD,
                             ImageInterval,
                             UlvondLogin,
                             GetUlvondPort,
                             UlvondSPort,
                             UlvondCPort,
                             UlvondIPort,
                             IsLocalIP,
                             DuringInitRec,
                             PlayMode,
                             RunAudio,
                             DeviceSerialNo,
                             UlvondFWVERSION,
                             Ulvond_Logout,
                             UlvondAudioON,
                             PreviewWidth,
                             PreviewHeight,
                             PreviewhWnd,
                             PreviewDC,
                             PreviewLeft,
                             PreviewTop,
                             PreviewTargetLeft,
                             PreviewTargetTop,
                             DrawImage,
                             OtherDC,
                             ImageWidth,
                             ImageHeight,
                             DisplayDelay,
                             TimeOut,
                             Status,
                             RotateAngle,
                             PTCoordinatesX,
                             PTCoordinatesY,
                             CGIAPNAME,
                             GetCGIConfig,
                             GetParameterValue,
                             GetOutputTriggerValue,
                             SetOutputTriggerValue,
                             SetParameterValue,
                             PostCGIConfig,
                             SendEmail,
                             PT_CMD,
                             Capture,
                             NormalFilePath};
}  // namespace image

namespace zel {
// Numbers are written in decimal in this group and the next, while the image group uses hex; mind
// this when comparing them.
constexpr ClientMember CtrlIndex{"CtrlIndex", 4};
constexpr ClientMember MainhWnd{"MainhWnd", 5};
constexpr ClientMember PreviewhWnd{"PreviewhWnd", 11};
constexpr ClientMember ViewerClose{"ViewerClose", 21};
// SetID and SetPwd are written as properties despite their names, while SetRemoteIP and the other
// setters that take text are called as methods.
constexpr ClientMember SetID{"SetID", 1};
constexpr ClientMember SetPwd{"SetPwd", 3};
constexpr ClientMember MotionDetectMode{"MotionDetectMode", 6};
constexpr ClientMember MotionSensitivity{"MotionSensitivity", 7};
constexpr ClientMember FileSize{"FileSize", 15};
constexpr ClientMember MotionFileName{"MotionFileName", 16};
constexpr ClientMember LockEmailFile{"LockEmailFile", 17};
constexpr ClientMember MotionBlockCount{"MotionBlockCount", 19};
constexpr ClientMember ViewerOpen{"ViewerOpen", 20};
constexpr ClientMember SetRemoteIP{"SetRemoteIP", 22};
constexpr ClientMember encode{"encode", 29};
// Not the same member as xStatus below: this one is called as a method with an argument, while
// xStatus, number 10, is read as a property.
constexpr ClientMember Status{"Status", 31};
constexpr ClientMember SetClientCookie{"SetClientCookie", 33};
constexpr ClientMember SetBasePortNumber{"SetBasePortNumber", 34};
constexpr ClientMember SetStreamPortNumber{"SetStreamPortNumber", 35};
constexpr ClientMember SetFirmwareVer{"SetFirmwareVer", 47};
constexpr ClientMember SetImageSizeEx{"SetImageSizeEx", 60};
constexpr ClientMember SetMotionBlock{"SetMotionBlock", 61};
constexpr ClientMember ImageHeight{"ImageHeight", 13};
constexpr ClientMember ImageWidth{"ImageWidth", 14};
constexpr ClientMember CaptureEx{"CaptureEx", 59};
constexpr ClientMember Capture{"Capture", 58};
constexpr ClientMember xStatus{"xStatus", 10};
constexpr ClientMember StartVideoRecord{"StartVideoRecord", 23};
constexpr ClientMember StopVideoRecord{"StopVideoRecord", 24};
constexpr ClientMember SetFilePath{"SetFilePath", 25};
constexpr ClientMember AudioStart{"AudioStart", 26};
constexpr ClientMember AudioStop{"AudioStop", 27};
// A new constant in this group has to be added here by hand as well; the array takes its size from
// the list.
constexpr std::array kAll = {CtrlIndex,
                             MainhWnd,
                             PreviewhWnd,
                             ViewerClose,
                             SetID,
                             SetPwd,
                             MotionDetectMode,
                             MotionSensitivity,
                             FileSize,
                             MotionFileName,
                             LockEmailFile,
                             MotionBlockCount,
                             ViewerOpen,
                             SetRemoteIP,
                             encode,
                             Status,
                             SetClientCookie,
                             SetBasePortNumber,
                             SetStreamPortNumber,
                             SetFirmwareVer,
                             SetImageSizeEx,
                             SetMotionBlock,
                             ImageHeight,
                             ImageWidth,
                             CaptureEx,
                             Capture,
                             xStatus,
                             StartVideoRecord,
                             StopVideoRecord,
                             SetFilePath,
                             AudioStart,
                             AudioStop};
}  // namespace zel

namespace im4 {
// Several names match the image group, such as SetMotionBlock, but that is 103 here and 0x48
// there, so a constant must come from the namespace of the client that uses it.
constexpr ClientMember DrawInto{"DrawInto", 90};
constexpr ClientMember PictureWidth{"PictureWidth", 67};
constexpr ClientMember PictureHeight{"PictureHeight", 68};
constexpr ClientMember PlayMode{"PlayMode", 54};
constexpr ClientMember ApplyPlayMode{"ApplyPlayMode", 1};
constexpr ClientMember RemoteHost{"RemoteHost", 5};
constexpr ClientMember RemotePort{"RemotePort", 6};
constexpr ClientMember Password{"Password", 44};
constexpr ClientMember UserName{"UserName", 45};
constexpr ClientMember SettingsPushed{"SettingsPushed", 87};
constexpr ClientMember SplitFileSize{"SplitFileSize", 93};
constexpr ClientMember MinReservedSpace{"MinReservedSpace", 94};
constexpr ClientMember SplitFileMode{"SplitFileMode", 96};
constexpr ClientMember MotionSensitivity{"MotionSensitivity", 100};
constexpr ClientMember MotionDetectMode{"MotionDetectMode", 101};
constexpr ClientMember MotionBlockCount{"MotionBlockCount", 102};
constexpr ClientMember SetMotionBlock{"SetMotionBlock", 103};
constexpr ClientMember Connected{"Connected", 104};
constexpr ClientMember MailingMotionPicture{"MailingMotionPicture", 105};
constexpr ClientMember MotionPictureFile{"MotionPictureFile", 106};
constexpr ClientMember FormPath{"FormPath", 30};
constexpr ClientMember ReadForm{"ReadForm", 60};
constexpr ClientMember SendForm{"SendForm", 83};
constexpr ClientMember SetFormValue{"SetFormValue", 29};
constexpr ClientMember PostForm{"PostForm", 82};
constexpr ClientMember OutputStates{"OutputStates", 84};
constexpr ClientMember SnapshotFile{"SnapshotFile", 71};
constexpr ClientMember TakeSnapshot{"TakeSnapshot", 86};
constexpr ClientMember RecordFolder{"RecordFolder", 98};
constexpr ClientMember StartRecording{"StartRecording", 108};
constexpr ClientMember StopRecording{"StopRecording", 109};
// Serves Members() of Im4ViewerClient in the same way as the lists of the other two groups.
constexpr std::array kAll = {DrawInto,
                             PictureWidth,
                             PictureHeight,
                             PlayMode,
                             ApplyPlayMode,
                             RemoteHost,
                             RemotePort,
                             Password,
                             UserName,
                             SettingsPushed,
                             SplitFileSize,
                             MinReservedSpace,
                             SplitFileMode,
                             MotionSensitivity,
                             MotionDetectMode,
                             MotionBlockCount,
                             SetMotionBlock,
                             Connected,
                             MailingMotionPicture,
                             MotionPictureFile,
                             FormPath,
                             ReadForm,
                             SendForm,
                             SetFormValue,
                             PostForm,
                             OutputStates,
                             SnapshotFile,
                             TakeSnapshot,
                             RecordFolder,
                             StartRecording,
                             StopRecording};
}  // namespace im4

}  // namespace

// The span views a constant array, so it stays valid for the whole run and can be read without a
// live control.
std::span<const ClientMember> ImageControlClient::Members() {
    return image::kAll;
}
void ImageControlClient::PreviewWidth(std::int32_t value) {
    Put(image::PreviewWidth, Variant::I4(value));
}
void ImageControlClient::PreviewHeight(std::int32_t value) {
    Put(image::PreviewHeight, Variant::I4(value));
}
// The window travels as a 32-bit integer, so a wider handle has to be reduced by the caller.
void ImageControlClient::PreviewhWnd(std::int32_t value) {
    Put(image::PreviewhWnd, Variant::I4(value));
}
// The same 32-bit limit holds for a device context handle.
void ImageControlClient::PreviewDC(std::int32_t value) {
    Put(image::PreviewDC, Variant::I4(value));
}
// Called with a value, the name writes the property; the overload without arguments reads it back
// from the control.
void ImageControlClient::PreviewLeft(std::int32_t value) {
    Put(image::PreviewLeft, Variant::I4(value));
}
void ImageControlClient::PreviewTop(std::int32_t value) {
    Put(image::PreviewTop, Variant::I4(value));
}
// Throws not only when the read fails but also when the value is not convertible to a 32-bit
// integer.
std::int32_t ImageControlClient::PreviewLeft() const {
    return GetLong(image::PreviewLeft);
}
std::int32_t ImageControlClient::PreviewTop() const {
    return GetLong(image::PreviewTop);
}
// A property of its own: writing it does not go through PreviewLeft, and this class has no reading
// overload for it here.
void ImageControlClient::PreviewTargetLeft(std::int32_t value) {
    Put(image::PreviewTargetLeft, Variant::I4(value));
}
void ImageControlClient::PreviewTargetTop(std::int32_t value) {
    Put(image::PreviewTargetTop, Variant::I4(value));
}
// Flags are packed by ArgBool and not as I4, so the control does not receive a bare integer for
// them.
void ImageControlClient::DrawImage(bool value) {
    Put(image::DrawImage, dispatch::ArgBool(value));
}
void ImageControlClient::OtherDC(bool value) {
    Put(image::OtherDC, dispatch::ArgBool(value));
}
// Width and height are two separate reads, so a size that changes in between can give a mixed
// pair.
std::int32_t ImageControlClient::ImageWidth() const {
    return GetLong(image::ImageWidth);
}
std::int32_t ImageControlClient::ImageHeight() const {
    return GetLong(image::ImageHeight);
}
// Milliseconds here, but seconds for TimeOut below. Both pass the number on unchanged, so mixing
// up the units is off by a factor of 1000.
void ImageControlClient::DisplayDelay(std::int32_t milliseconds) {
    Put(image::DisplayDelay, Variant::I4(milliseconds));
}
std::int32_t ImageControlClient::DisplayDelay() const {
    return GetLong(image::DisplayDelay);
}
void ImageControlClient::TimeOut(std::int32_t seconds) {
    Put(image::TimeOut, Variant::I4(seconds));
}
std::int32_t ImageControlClient::TimeOut() const {
    return GetLong(image::TimeOut);
}
// A plain property read, unlike ZelViewerClient::Status, which has to call a method with an
// argument.
std::int32_t ImageControlClient::Status() const {
    return GetLong(image::Status);
}
// The angle is passed on as it is; it is neither reduced to one turn nor checked for quarter
// turns.
void ImageControlClient::RotateAngle(std::int32_t degrees) {
    Put(image::RotateAngle, Variant::I4(degrees));
}
std::int32_t ImageControlClient::RotateAngle() const {
    return GetLong(image::RotateAngle);
}
// X and Y come from separate calls, so a position that moves between them can yield a pair that
// never existed.
std::int32_t ImageControlClient::PTCoordinatesX() const {
    return GetLong(image::PTCoordinatesX);
}
std::int32_t ImageControlClient::PTCoordinatesY() const {
    return GetLong(image::PTCoordinatesY);
}

std::span<const ClientMember> ZelViewerClient::Members() {
    return zel::kAll;
}
// The index goes to the control without a range check or a shift between counting from 0 and from
// 1.
void ZelViewerClient::CtrlIndex(std::int32_t index) {
    Put(zel::CtrlIndex, Variant::I4(index));
}
// Writes a different member from PreviewhWnd below, so setting one window leaves the other
// property as it was.
void ZelViewerClient::MainhWnd(std::int32_t window) {
    Put(zel::MainhWnd, Variant::I4(window));
}
void ZelViewerClient::PreviewhWnd(std::int32_t window) {
    Put(zel::PreviewhWnd, Variant::I4(window));
}
// A refused call throws here too, so a caller that is cleaning up must catch it if the remaining
// steps are to run.
void ZelViewerClient::ViewerClose() {
    Call(zel::ViewerClose, {});
}
// Start and stop are independent calls. No state is kept here, so a second start goes to the
// control as well.
void ZelViewerClient::AudioStart() {
    Call(zel::AudioStart, {});
}
void ZelViewerClient::AudioStop() {
    Call(zel::AudioStop, {});
}

std::span<const ClientMember> Im4ViewerClient::Members() {
    return im4::kAll;
}
// Width and height are 16-bit, so the caller must bring sizes above 32767 into range before
// passing them. The control tells the three arguments apart by position alone.
void Im4ViewerClient::DrawInto(std::int32_t window, std::int16_t width, std::int16_t height) {
    Call(im4::DrawInto, {Variant::I4(window), Variant::I2(width), Variant::I2(height)});
}
std::int32_t Im4ViewerClient::PictureWidth() const {
    return GetLong(im4::PictureWidth);
}
std::int32_t Im4ViewerClient::PictureHeight() const {
    return GetLong(im4::PictureHeight);
}
// Just writes the property. ApplyPlayMode is a separate call that this method does not make.
void Im4ViewerClient::PlayMode(std::int32_t mode) {
    Put(im4::PlayMode, Variant::I4(mode));
}
void Im4ViewerClient::ApplyPlayMode() {
    Call(im4::ApplyPlayMode, {});
}

// Text goes through ArgText, and an empty string is sent like any other and not skipped, so it can
// replace an earlier value.
void ImageControlClient::RemoteHost(const std::string& value) {
    Put(image::RemoteHost, dispatch::ArgText(value));
}
void ImageControlClient::UserName(const std::string& value) {
    Put(image::UserName, dispatch::ArgText(value));
}
// When the control refuses the value, the exception names the member and the code, so the password
// does not end up in the message.
void ImageControlClient::Password(const std::string& value) {
    Put(image::Password, dispatch::ArgText(value));
}
void ImageControlClient::DeviceSerialNo(const std::string& value) {
    Put(image::DeviceSerialNo, dispatch::ArgText(value));
}
void ImageControlClient::MACAddress(const std::string& value) {
    Put(image::MACAddress, dispatch::ArgText(value));
}
// Address, port and the enable flag are three separate writes. If one throws, the earlier ones
// stay in effect.
void ImageControlClient::ProxyServerAddress(const std::string& value) {
    Put(image::ProxyServerAddress, dispatch::ArgText(value));
}
void ImageControlClient::EMailFileName(const std::string& value) {
    Put(image::EMailFileName, dispatch::ArgText(value));
}
// The mail login is held apart from UserName and Password, so setting one pair leaves the other
// unchanged.
void ImageControlClient::SendMailID(const std::string& value) {
    Put(image::SendMailID, dispatch::ArgText(value));
}
void ImageControlClient::SendMailPWD(const std::string& value) {
    Put(image::SendMailPWD, dispatch::ArgText(value));
}
// No check for the port range 0 to 65535 is made here.
void ImageControlClient::RemotePort(std::int32_t value) {
    Put(image::RemotePort, dispatch::ArgLong(value));
}
void ImageControlClient::Protocol(std::int32_t value) {
    Put(image::Protocol, dispatch::ArgLong(value));
}
void ImageControlClient::ProxyPort(std::int32_t value) {
    Put(image::ProxyPort, dispatch::ArgLong(value));
}
void ImageControlClient::MotionDetectMode(std::int32_t value) {
    Put(image::MotionDetectMode, dispatch::ArgLong(value));
}
// Does not touch the blocks themselves. The caller has to keep this number in step with its
// SetMotionBlock calls.
void ImageControlClient::MotionBlockCount(std::int32_t value) {
    Put(image::MotionBlockCount, dispatch::ArgLong(value));
}
void ImageControlClient::MotionSensitivity(std::int32_t value) {
    Put(image::MotionSensitivity, dispatch::ArgLong(value));
}
void ImageControlClient::ImageInterval(std::int32_t value) {
    Put(image::ImageInterval, dispatch::ArgLong(value));
}
// The mode and the two limits that follow are separate properties, and none of these methods
// checks that they fit together.
void ImageControlClient::SplitFileMode(std::int32_t value) {
    Put(image::SplitFileMode, dispatch::ArgLong(value));
}
void ImageControlClient::SplitFileSpace(std::int32_t value) {
    Put(image::SplitFileSpace, dispatch::ArgLong(value));
}
void ImageControlClient::SplitFileTime(std::int32_t value) {
    Put(image::SplitFileTime, dispatch::ArgLong(value));
}
// The number is sent in whatever unit the control expects; nothing is converted on the way.
void ImageControlClient::MinReservedSpace(std::int32_t value) {
    Put(image::MinReservedSpace, dispatch::ArgLong(value));
}
void ImageControlClient::MailIntervalTime(std::int32_t value) {
    Put(image::MailIntervalTime, dispatch::ArgLong(value));
}
void ImageControlClient::PlayMode(std::int32_t value) {
    Put(image::PlayMode, dispatch::ArgLong(value));
}
// Stands apart from IsLocalIP: this writes a flag the caller has decided on, and IsLocalIP asks
// the control about an address.
void ImageControlClient::LocalCamera(bool value) {
    Put(image::LocalCamera, dispatch::ArgBool(value));
}
void ImageControlClient::EnableProxy(bool value) {
    Put(image::EnableProxy, dispatch::ArgBool(value));
}
void ImageControlClient::BypassProxyServer(bool value) {
    Put(image::BypassProxyServer, dispatch::ArgBool(value));
}
// The answer comes back as a variant and passes through BoolOf, so callers see a plain bool.
bool ImageControlClient::IsLocalIP(const std::string& address) {
    return BoolOf(Call(image::IsLocalIP, {dispatch::ArgText(address)}), "IsLocalIP");
}
// The order is left, top, right, bottom, while the region keys of the camera profile run bottom,
// left, right, top. All five arguments have the same type, so a swap compiles without a word. The
// last two are edges, not a width and a height: a block 100 wide starting at 10 has right 110.
void ImageControlClient::SetMotionBlock(std::int32_t index, std::int32_t left, std::int32_t top,
                                        std::int32_t right, std::int32_t bottom) {
    Call(image::SetMotionBlock,
         {dispatch::ArgLong(index), dispatch::ArgLong(left), dispatch::ArgLong(top),
          dispatch::ArgLong(right), dispatch::ArgLong(bottom)});
}
// A normal return says that the control accepted the call; no result is passed back to show that a
// recording is running.
void ImageControlClient::StartRecording() {
    Call(image::StartRecording, {});
}
void ImageControlClient::StopRecording() {
    Call(image::StopRecording, {});
}
// Read as a property, so asking does not start or change anything through a method call.
bool ImageControlClient::DuringInitRec() const {
    return BoolOf(Get(image::DuringInitRec), "DuringInitRec");
}
// The order is server, recipient, sender, subject. All four are strings, so exchanging recipient
// and sender would still compile.
void ImageControlClient::SetEMailProperty(const std::string& server, const std::string& to,
                                          const std::string& from, const std::string& subject) {
    Call(image::SetEMailProperty, {dispatch::ArgText(server), dispatch::ArgText(to),
                                   dispatch::ArgText(from), dispatch::ArgText(subject)});
}
// Takes no arguments, so host, port and login have to be written through their own properties.
void ImageControlClient::Run() {
    Call(image::Run, {});
}
void ImageControlClient::Stop() {
    Call(image::Stop, {});
}
void ImageControlClient::RunAudio() {
    Call(image::RunAudio, {});
}
// An exception means that the call itself failed. The number the control returns is handed on
// without judging it, so the caller must check it to learn how the login went.
std::int32_t ImageControlClient::UlvondLogin(const std::string& user, const std::string& password) {
    return LongOf(Call(image::UlvondLogin, {dispatch::ArgText(user), dispatch::ArgText(password)}),
                  "UlvondLogin");
}
// This one is a method call with a result, while the three port values below are properties, each
// read by its own request.
std::int32_t ImageControlClient::GetUlvondPort() {
    return LongOf(Call(image::GetUlvondPort, {}), "GetUlvondPort");
}
std::int32_t ImageControlClient::UlvondCPort() const {
    return GetLong(image::UlvondCPort);
}
std::int32_t ImageControlClient::UlvondSPort() const {
    return GetLong(image::UlvondSPort);
}
std::int32_t ImageControlClient::UlvondIPort() const {
    return GetLong(image::UlvondIPort);
}
// The version is text and is not split into numbers here; ZelViewerClient::SetFirmwareVer also
// takes text.
std::string ImageControlClient::UlvondFWVERSION() const {
    return TextOf(Get(image::UlvondFWVERSION), "UlvondFWVERSION");
}
// The cookie has to come from the caller, since this class keeps none from the login.
std::int32_t ImageControlClient::Ulvond_Logout(const std::string& cookie) {
    return LongOf(Call(image::Ulvond_Logout, {dispatch::ArgText(cookie)}), "Ulvond_Logout");
}
// As with the login, the returned number is the control's own and is not turned into an exception.
std::int32_t ImageControlClient::UlvondAudioON(const std::string& cookie) {
    return LongOf(Call(image::UlvondAudioON, {dispatch::ArgText(cookie)}), "UlvondAudioON");
}
// Written as a property in spite of the name; calling it as a method would be a different kind of
// request.
void ZelViewerClient::SetID(const std::string& value) {
    Put(zel::SetID, dispatch::ArgText(value));
}
void ZelViewerClient::SetPwd(const std::string& value) {
    Put(zel::SetPwd, dispatch::ArgText(value));
}
// Sets the name alone; LockEmailFile below is a separate flag that the caller switches.
void ZelViewerClient::MotionFileName(const std::string& value) {
    Put(zel::MotionFileName, dispatch::ArgText(value));
}
void ZelViewerClient::MotionSensitivity(std::int32_t value) {
    Put(zel::MotionSensitivity, dispatch::ArgLong(value));
}
void ZelViewerClient::MotionBlockCount(std::int32_t value) {
    Put(zel::MotionBlockCount, dispatch::ArgLong(value));
}
void ZelViewerClient::MotionDetectMode(std::int32_t value) {
    Put(zel::MotionDetectMode, dispatch::ArgLong(value));
}
// A 32-bit value, so larger sizes have to be expressed in the unit the control uses before they
// get here.
void ZelViewerClient::FileSize(std::int32_t value) {
    Put(zel::FileSize, dispatch::ArgLong(value));
}
void ZelViewerClient::LockEmailFile(bool value) {
    Put(zel::LockEmailFile, dispatch::ArgBool(value));
}
// The control's method takes one argument by reference. The status returned is the method's
// result; what the control leaves in the argument is not used.
std::int32_t ZelViewerClient::Status() {
    // A named variable is needed because the reference in args points to it, and it must live
    // until Invoke returns.
    Variant word = Variant::I4(0);
    std::array<Variant, 1> args = {Variant::Ref(word)};
    Variant result;
    // Invoke is used directly, without Call, so the failure test that Call makes has to be
    // repeated here.
    const dispatch::HRESULT hr = Control().Invoke(zel::Status.id, dispatch::kMethod, args, &result);
    if (dispatch::Failed(hr)) {
        throw ControlCallError(zel::Status.name, hr);
    }
    return LongOf(result, zel::Status.name);
}
// A method here, whereas the other two clients set their host as a property called RemoteHost.
void ZelViewerClient::SetRemoteIP(const std::string& address) {
    Call(zel::SetRemoteIP, {dispatch::ArgText(address)});
}
// Takes nothing in and gives back text, so whatever it encodes must already be in the control.
std::string ZelViewerClient::encode() {
    return TextOf(Call(zel::encode, {}), "encode");
}
void ZelViewerClient::SetFirmwareVer(const std::string& version) {
    Call(zel::SetFirmwareVer, {dispatch::ArgText(version)});
}
// Like SetRemoteIP this is a method call; SetID and SetPwd are the ones to treat as properties.
void ZelViewerClient::SetClientCookie(const std::string& cookie) {
    Call(zel::SetClientCookie, {dispatch::ArgText(cookie)});
}
// Ports are passed as text in this client, so a number has to be formatted first; RemotePort of
// the other clients takes an integer.
void ZelViewerClient::SetBasePortNumber(const std::string& port) {
    Call(zel::SetBasePortNumber, {dispatch::ArgText(port)});
}
void ZelViewerClient::SetStreamPortNumber(const std::string& port) {
    Call(zel::SetStreamPortNumber, {dispatch::ArgText(port)});
}
// Has no arguments: address, login and ports reach the control through the setters, so those come
// first.
void ZelViewerClient::ViewerOpen() {
    Call(zel::ViewerOpen, {});
}
// The length is sent as given and is not compared with the size of the text, so the caller must
// keep the two in agreement.
void ZelViewerClient::CaptureEx(const std::string& buffer, std::int32_t length) {
    Call(zel::CaptureEx, {dispatch::ArgText(buffer), dispatch::ArgLong(length)});
}
std::int32_t ZelViewerClient::ImageWidth() const {
    return GetLong(zel::ImageWidth);
}
std::int32_t ZelViewerClient::ImageHeight() const {
    return GetLong(zel::ImageHeight);
}
// The sizes are 16-bit as in Im4ViewerClient::DrawInto, and the window again takes 32 bits.
void ZelViewerClient::SetImageSizeEx(std::int32_t window, std::int16_t width, std::int16_t height) {
    Call(zel::SetImageSizeEx, {dispatch::ArgLong(window), Variant::I2(width), Variant::I2(height)});
}
// Takes the edges in the same order as the image control, so one set of region values fits all
// three clients.
void ZelViewerClient::SetMotionBlock(std::int32_t index, std::int32_t left, std::int32_t top,
                                     std::int32_t right, std::int32_t bottom) {
    Call(zel::SetMotionBlock,
         {dispatch::ArgLong(index), dispatch::ArgLong(left), dispatch::ArgLong(top),
          dispatch::ArgLong(right), dispatch::ArgLong(bottom)});
}
void Im4ViewerClient::RemoteHost(const std::string& value) {
    Put(im4::RemoteHost, dispatch::ArgText(value));
}
void Im4ViewerClient::UserName(const std::string& value) {
    Put(im4::UserName, dispatch::ArgText(value));
}
void Im4ViewerClient::Password(const std::string& value) {
    Put(im4::Password, dispatch::ArgText(value));
}
void Im4ViewerClient::MotionPictureFile(const std::string& value) {
    Put(im4::MotionPictureFile, dispatch::ArgText(value));
}
// An integer here, unlike the text ports of ZelViewerClient.
void Im4ViewerClient::RemotePort(std::int32_t value) {
    Put(im4::RemotePort, dispatch::ArgLong(value));
}
void Im4ViewerClient::SplitFileMode(std::int32_t value) {
    Put(im4::SplitFileMode, dispatch::ArgLong(value));
}
// The image control has no member of this name; its SplitFileSpace and this one are separate
// members, so units must not be assumed equal.
void Im4ViewerClient::SplitFileSize(std::int32_t value) {
    Put(im4::SplitFileSize, dispatch::ArgLong(value));
}
void Im4ViewerClient::MinReservedSpace(std::int32_t value) {
    Put(im4::MinReservedSpace, dispatch::ArgLong(value));
}
void Im4ViewerClient::MotionSensitivity(std::int32_t value) {
    Put(im4::MotionSensitivity, dispatch::ArgLong(value));
}
void Im4ViewerClient::MotionDetectMode(std::int32_t value) {
    Put(im4::MotionDetectMode, dispatch::ArgLong(value));
}
// As with the other clients, the count and the blocks are sent separately and must agree.
void Im4ViewerClient::MotionBlockCount(std::int32_t value) {
    Put(im4::MotionBlockCount, dispatch::ArgLong(value));
}
// A flag the caller sets itself. The other setters do not touch it, so changing a setting does not
// update it.
void Im4ViewerClient::SettingsPushed(bool value) {
    Put(im4::SettingsPushed, dispatch::ArgBool(value));
}
void Im4ViewerClient::MailingMotionPicture(bool value) {
    Put(im4::MailingMotionPicture, dispatch::ArgBool(value));
}
// The index is passed on without a shift, so the caller must count the way the control does.
void Im4ViewerClient::SetMotionBlock(std::int32_t index, std::int32_t left, std::int32_t top,
                                     std::int32_t right, std::int32_t bottom) {
    Call(im4::SetMotionBlock,
         {dispatch::ArgLong(index), dispatch::ArgLong(left), dispatch::ArgLong(top),
          dispatch::ArgLong(right), dispatch::ArgLong(bottom)});
}
// Returned as a number and not reduced to a bool, so the caller decides which values count as
// connected.
std::int32_t Im4ViewerClient::Connected() const {
    return GetLong(im4::Connected);
}

// GetCGIConfig and PostCGIConfig take only a flag, so the path has to be set here before either is
// called.
void ImageControlClient::CGIAPNAME(const std::string& path) {
    Put(image::CGIAPNAME, dispatch::ArgText(path));
}
// The result is the control's own number; a request that the control answers with an error number
// does not throw.
std::int32_t ImageControlClient::GetCGIConfig(std::int32_t flag) {
    return LongOf(Call(image::GetCGIConfig, {dispatch::ArgLong(flag)}), "GetCGIConfig");
}
// Fetches one value by its name. The text is returned as it stands, so numbers must be parsed by
// the caller.
std::string ImageControlClient::GetParameterValue(const std::string& name) {
    return TextOf(Call(image::GetParameterValue, {dispatch::ArgText(name)}), "GetParameterValue");
}
// Both arguments go in and out: their present values are sent along and replaced by what the
// control writes. With an empty result the method returns 0 and leaves both untouched, so the
// caller's starting values survive.
std::int32_t ImageControlClient::GetOutputTriggerValue(std::int32_t& first, std::int32_t& second) {
    // The control writes into these two variants through the references, so they must be variables
    // that outlive the call.
    Variant firstValue = Variant::I4(first);
    Variant secondValue = Variant::I4(second);
    const Variant result =
        Call(image::GetOutputTriggerValue, {Variant::Ref(firstValue), Variant::Ref(secondValue)});
    // A family the control does not serve leaves the result unset.
    if (result.isEmpty()) {
        return 0;
    }
    // Copied back only once the result is known to be set; before that the caller's numbers are
    // not changed.
    first = LongOf(firstValue, image::GetOutputTriggerValue.name);
    second = LongOf(secondValue, image::GetOutputTriggerValue.name);
    return LongOf(result, image::GetOutputTriggerValue.name);
}
// Sets one output per call, while the getter above reports two values at once.
void ImageControlClient::SetOutputTriggerValue(std::int32_t output, std::int32_t value) {
    Call(image::SetOutputTriggerValue, {dispatch::ArgLong(output), dispatch::ArgLong(value)});
}
// Name first, then value; both are text, so the compiler does not notice a swap. Posting is a
// separate step through PostCGIConfig.
void ImageControlClient::SetParameterValue(const std::string& name, const std::string& value) {
    Call(image::SetParameterValue, {dispatch::ArgText(name), dispatch::ArgText(value)});
}
// Any result is dropped, unlike in GetCGIConfig, so the caller learns of a failed call only
// through the exception.
void ImageControlClient::PostCGIConfig(std::int32_t flag) {
    Call(image::PostCGIConfig, {dispatch::ArgLong(flag)});
}
void ImageControlClient::SendEmail() {
    Call(image::SendEmail, {});
}
// The command code is not checked, and the control's answer is returned for the caller to judge.
std::int32_t ImageControlClient::PT_CMD(std::int32_t command) {
    return LongOf(Call(image::PT_CMD, {dispatch::ArgLong(command)}), "PT_CMD");
}
// The second argument travels as an integer and not as a flag. The three clients differ here: this
// one takes file and resize, ZelViewerClient takes the file alone, and Im4ViewerClient needs
// SnapshotFile and then TakeSnapshot.
void ImageControlClient::Capture(const std::string& file, std::int32_t resize) {
    Call(image::Capture, {dispatch::ArgText(file), dispatch::ArgLong(resize)});
}
void ZelViewerClient::Capture(const std::string& file) {
    Call(zel::Capture, {dispatch::ArgText(file)});
}
// ReadForm, SendForm and PostForm take no arguments, so the path must be written before them.
void Im4ViewerClient::FormPath(const std::string& path) {
    Put(im4::FormPath, dispatch::ArgText(path));
}
void Im4ViewerClient::ReadForm() {
    Call(im4::ReadForm, {});
}
void Im4ViewerClient::SendForm() {
    Call(im4::SendForm, {});
}
// Passes one name and value pair per call and sends no form itself; PostForm and SendForm are
// calls of their own.
void Im4ViewerClient::SetFormValue(const std::string& name, const std::string& value) {
    Call(im4::SetFormValue, {dispatch::ArgText(name), dispatch::ArgText(value)});
}
void Im4ViewerClient::PostForm() {
    Call(im4::PostForm, {});
}
// All states arrive in a single number here, while the image control reports its two outputs in
// separate arguments.
std::int32_t Im4ViewerClient::OutputStates() const {
    return GetLong(im4::OutputStates);
}
// Names the file but takes no picture. It has to come before TakeSnapshot, which carries no file
// name.
void Im4ViewerClient::SnapshotFile(const std::string& file) {
    Put(im4::SnapshotFile, dispatch::ArgText(file));
}
void Im4ViewerClient::TakeSnapshot() {
    Call(im4::TakeSnapshot, {});
}

// The folder is a property here and in Im4ViewerClient, but a method call, SetFilePath, in
// ZelViewerClient.
void ImageControlClient::NormalFilePath(const std::string& folder) {
    Put(image::NormalFilePath, dispatch::ArgText(folder));
}
// Reads back what the control holds now, which is not necessarily the last value written from
// here.
std::int32_t ImageControlClient::MotionDetectMode() const {
    return GetLong(image::MotionDetectMode);
}
std::int32_t ImageControlClient::MotionBlockCount() const {
    return GetLong(image::MotionBlockCount);
}
std::int32_t ZelViewerClient::MotionDetectMode() const {
    return GetLong(zel::MotionDetectMode);
}
// StartVideoRecord takes no folder, so this call has to precede it when the target changes.
void ZelViewerClient::SetFilePath(const std::string& folder) {
    Call(zel::SetFilePath, {dispatch::ArgText(folder)});
}
// Gives no result; a control that accepts the call but does not record is not noticed here.
void ZelViewerClient::StartVideoRecord() {
    Call(zel::StartVideoRecord, {});
}
void ZelViewerClient::StopVideoRecord() {
    Call(zel::StopVideoRecord, {});
}
// Read as a property with its own number, so it can be queried without the by-reference argument
// that Status needs.
std::int32_t ZelViewerClient::xStatus() const {
    return GetLong(zel::xStatus);
}
// StartRecording below has no arguments, so the folder must be written first.
void Im4ViewerClient::RecordFolder(const std::string& folder) {
    Put(im4::RecordFolder, dispatch::ArgText(folder));
}
void Im4ViewerClient::StartRecording() {
    Call(im4::StartRecording, {});
}
// Sent even if no recording was started, since this client keeps no record of it; a refusal by the
// control comes back as an exception.
void Im4ViewerClient::StopRecording() {
    Call(im4::StopRecording, {});
}
// Shares its name with the setter; the call without an argument is the read, and it throws if the
// value is not a number.
std::int32_t Im4ViewerClient::MotionDetectMode() const {
    return GetLong(im4::MotionDetectMode);
}

}  // namespace pv::viewer
