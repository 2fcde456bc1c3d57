/*
 * Turns typed C++ calls into dispatch calls on the viewer control. Each method wraps its arguments
 * in Variants and names its member by the table's constant; Put and GetLong serve the properties,
 * Call the methods. The base class turns a failed result into an exception, while Status, which
 * needs a by-reference argument, invokes the control itself and makes the same check. The client
 * caches nothing, so what one call sets is held by the control and later calls depend on it.
 */
#include "platform/control_clients/zel_viewer_client.h"

#include <array>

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
constexpr std::array kCalled{zelviewer::SetID,
                             zelviewer::SetPwd,
                             zelviewer::CtrlIndex,
                             zelviewer::MainhWnd,
                             zelviewer::MotionDetectMode,
                             zelviewer::MotionSensitivity,
                             zelviewer::xStatus,
                             zelviewer::PreviewhWnd,
                             zelviewer::ImageHeight,
                             zelviewer::ImageWidth,
                             zelviewer::FileSize,
                             zelviewer::MotionFileName,
                             zelviewer::LockEmailFile,
                             zelviewer::MotionBlockCount,
                             zelviewer::ViewerOpen,
                             zelviewer::ViewerClose,
                             zelviewer::SetRemoteIP,
                             zelviewer::StartVideoRecord,
                             zelviewer::StopVideoRecord,
                             zelviewer::SetFilePath,
                             zelviewer::AudioStart,
                             zelviewer::AudioStop,
                             zelviewer::encode,
                             zelviewer::Status,
                             zelviewer::SetClientCookie,
                             zelviewer::SetBasePortNumber,
                             zelviewer::SetStreamPortNumber,
                             zelviewer::SetFirmwareVer,
                             zelviewer::Capture,
                             zelviewer::CaptureEx,
                             zelviewer::SetImageSizeEx,
                             zelviewer::SetMotionBlock};

}  // namespace

// The span views a constexpr array of static storage, so it stays valid after the return. The
// array is kept by hand: a method added below needs its member added there too.
std::span<const dispatch::ClientMember> ZelViewerClient::Members() {
    return kCalled;
}

void ZelViewerClient::CtrlIndex(std::int32_t index) {
    Put(zelviewer::CtrlIndex, Variant::I4(index));
}
// The window handle travels as a 32-bit integer, so a caller holding a wider handle type narrows
// it before the call.
void ZelViewerClient::MainhWnd(std::int32_t window) {
    Put(zelviewer::MainhWnd, Variant::I4(window));
}
void ZelViewerClient::PreviewhWnd(std::int32_t window) {
    Put(zelviewer::PreviewhWnd, Variant::I4(window));
}
void ZelViewerClient::ViewerClose() {
    Call(zelviewer::ViewerClose, {});
}
void ZelViewerClient::AudioStart() {
    Call(zelviewer::AudioStart, {});
}
void ZelViewerClient::AudioStop() {
    Call(zelviewer::AudioStop, {});
}
// A property put in spite of its name, as is SetPwd; SetRemoteIP and the other Set members further
// down are method calls. The two forms are not interchangeable, because the invoke kind goes to
// the control along with the DISPID.
void ZelViewerClient::SetID(const std::string& value) {
    Put(zelviewer::SetID, ArgText(value));
}
void ZelViewerClient::SetPwd(const std::string& value) {
    Put(zelviewer::SetPwd, ArgText(value));
}
void ZelViewerClient::MotionFileName(const std::string& value) {
    Put(zelviewer::MotionFileName, ArgText(value));
}
void ZelViewerClient::MotionSensitivity(std::int32_t value) {
    Put(zelviewer::MotionSensitivity, ArgLong(value));
}
void ZelViewerClient::MotionBlockCount(std::int32_t value) {
    Put(zelviewer::MotionBlockCount, ArgLong(value));
}
void ZelViewerClient::MotionDetectMode(std::int32_t value) {
    Put(zelviewer::MotionDetectMode, ArgLong(value));
}
// Reads the same DISPID that the setter above writes. An answer that does not convert to a 32-bit
// integer throws, just as a failed call does.
std::int32_t ZelViewerClient::MotionDetectMode() const {
    return GetLong(zelviewer::MotionDetectMode);
}
void ZelViewerClient::FileSize(std::int32_t value) {
    Put(zelviewer::FileSize, ArgLong(value));
}
// Automation's true is -1 and not 1, so the flag goes through ArgBool rather than ArgLong.
void ZelViewerClient::LockEmailFile(bool value) {
    Put(zelviewer::LockEmailFile, ArgBool(value));
}
std::int32_t ZelViewerClient::Status() {
    // The by-reference argument refers to this variable, so it has to stay alive until Invoke
    // returns. The value handed back to the caller is taken from the method's result.
    Variant word = Variant::I4(0);
    std::array<Variant, 1> args = {Variant::Ref(word)};
    Variant result;
    const dispatch::HRESULT hr =
        Control().Invoke(zelviewer::Status.id, dispatch::kMethod, args, &result);
    // Invoke only reports an HRESULT. Without this check a refused call would go on to the
    // conversion below, and the control's own error code would be lost.
    if (dispatch::Failed(hr)) {
        throw dispatch::ControlCallError(zelviewer::Status.name, hr);
    }
    return LongOf(result, zelviewer::Status.name);
}
void ZelViewerClient::SetRemoteIP(const std::string& address) {
    Call(zelviewer::SetRemoteIP, {ArgText(address)});
}
// Takes no arguments: the control encodes the account it already holds, so SetID and SetPwd come
// first.
std::string ZelViewerClient::encode() {
    return TextOf(Call(zelviewer::encode, {}), "encode");
}
void ZelViewerClient::SetFirmwareVer(const std::string& version) {
    Call(zelviewer::SetFirmwareVer, {ArgText(version)});
}
void ZelViewerClient::SetClientCookie(const std::string& cookie) {
    Call(zelviewer::SetClientCookie, {ArgText(cookie)});
}
// The port is passed as text, here and in SetStreamPortNumber, so a caller with a number formats
// it first: 8080 goes as "8080".
void ZelViewerClient::SetBasePortNumber(const std::string& port) {
    Call(zelviewer::SetBasePortNumber, {ArgText(port)});
}
void ZelViewerClient::SetStreamPortNumber(const std::string& port) {
    Call(zelviewer::SetStreamPortNumber, {ArgText(port)});
}
void ZelViewerClient::ViewerOpen() {
    Call(zelviewer::ViewerOpen, {});
}
void ZelViewerClient::CaptureEx(const std::string& buffer, std::int32_t length) {
    Call(zelviewer::CaptureEx, {ArgText(buffer), ArgLong(length)});
}
// Gives the size as of the last CaptureEx, so call that first when the picture may have changed.
std::int32_t ZelViewerClient::ImageWidth() const {
    return GetLong(zelviewer::ImageWidth);
}
std::int32_t ZelViewerClient::ImageHeight() const {
    return GetLong(zelviewer::ImageHeight);
}
// The sizes go as 16-bit integers beside a 32-bit window. The largest is 32767; a caller's int of
// 40000 would already arrive here as -25536.
void ZelViewerClient::SetImageSizeEx(std::int32_t window, std::int16_t width, std::int16_t height) {
    Call(zelviewer::SetImageSizeEx, {ArgLong(window), Variant::I2(width), Variant::I2(height)});
}
// The last four numbers are the block's edges, not a position with a width and height.
void ZelViewerClient::SetMotionBlock(std::int32_t index, std::int32_t left, std::int32_t top,
                                     std::int32_t right, std::int32_t bottom) {
    Call(zelviewer::SetMotionBlock,
         {ArgLong(index), ArgLong(left), ArgLong(top), ArgLong(right), ArgLong(bottom)});
}
void ZelViewerClient::Capture(const std::string& file) {
    Call(zelviewer::Capture, {ArgText(file)});
}
void ZelViewerClient::SetFilePath(const std::string& folder) {
    Call(zelviewer::SetFilePath, {ArgText(folder)});
}
// The start is deferred, so a normal return does not mean that recording runs; xStatus gives 2
// once it has started. The folder is set with SetFilePath beforehand.
void ZelViewerClient::StartVideoRecord() {
    Call(zelviewer::StartVideoRecord, {});
}
// Also deferred. An xStatus of 1 afterwards can mean that the stop was merely asked for, so it
// does not prove the file closed.
void ZelViewerClient::StopVideoRecord() {
    Call(zelviewer::StopVideoRecord, {});
}
std::int32_t ZelViewerClient::xStatus() const {
    return GetLong(zelviewer::xStatus);
}

}  // namespace pv::controls
