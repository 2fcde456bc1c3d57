/*
 * Typed C++ front for the im4viewer control: the methods wrap their arguments in Variants and pass
 * them to Put, Call or GetLong, together with the im4viewer descriptor of the member they stand
 * for. Settings go in through Put, actions through Call, and numbers come back through GetLong.
 * The methods store nothing and check neither ranges nor call order, so both are up to the caller.
 * The im4viewer:: prefix is required inside them, because the bare name would find the method
 * itself.
 */
#include "platform/control_clients/im4viewer_client.h"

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
constexpr std::array kCalled{im4viewer::ApplyPlayMode,
                             im4viewer::RemoteHost,
                             im4viewer::RemotePort,
                             im4viewer::SetFormValue,
                             im4viewer::FormPath,
                             im4viewer::Password,
                             im4viewer::UserName,
                             im4viewer::PlayMode,
                             im4viewer::ReadForm,
                             im4viewer::PictureWidth,
                             im4viewer::PictureHeight,
                             im4viewer::SnapshotFile,
                             im4viewer::PostForm,
                             im4viewer::SendForm,
                             im4viewer::OutputStates,
                             im4viewer::TakeSnapshot,
                             im4viewer::SettingsPushed,
                             im4viewer::DrawInto,
                             im4viewer::SplitFileSize,
                             im4viewer::MinReservedSpace,
                             im4viewer::SplitFileMode,
                             im4viewer::RecordFolder,
                             im4viewer::MotionSensitivity,
                             im4viewer::MotionDetectMode,
                             im4viewer::MotionBlockCount,
                             im4viewer::SetMotionBlock,
                             im4viewer::Connected,
                             im4viewer::MailingMotionPicture,
                             im4viewer::MotionPictureFile,
                             im4viewer::StartRecording,
                             im4viewer::StopRecording};

}  // namespace

// The span points at a constexpr array with static storage, so it stays valid for the whole run.
// The array is kept by hand: nothing here ties it to the methods below, so a wrapper for a new
// member needs its own entry there.
std::span<const dispatch::ClientMember> Im4ViewerClient::Members() {
    return kCalled;
}

// Width and height travel as 16-bit values, so 32767 is the largest size that fits. A wider
// integer is narrowed at the call, before this code sees it: 40000 would arrive as -25536.
void Im4ViewerClient::DrawInto(std::int32_t window, std::int16_t width, std::int16_t height) {
    Call(im4viewer::DrawInto, {Variant::I4(window), Variant::I2(width), Variant::I2(height)});
}
std::int32_t Im4ViewerClient::PictureWidth() const {
    return GetLong(im4viewer::PictureWidth);
}
std::int32_t Im4ViewerClient::PictureHeight() const {
    return GetLong(im4viewer::PictureHeight);
}
// Writes the property and nothing more; ApplyPlayMode is a separate call that carries no mode of
// its own.
void Im4ViewerClient::PlayMode(std::int32_t mode) {
    Put(im4viewer::PlayMode, Variant::I4(mode));
}
void Im4ViewerClient::ApplyPlayMode() {
    Call(im4viewer::ApplyPlayMode, {});
}
void Im4ViewerClient::RemoteHost(const std::string& value) {
    Put(im4viewer::RemoteHost, ArgText(value));
}
void Im4ViewerClient::UserName(const std::string& value) {
    Put(im4viewer::UserName, ArgText(value));
}
void Im4ViewerClient::Password(const std::string& value) {
    Put(im4viewer::Password, ArgText(value));
}
void Im4ViewerClient::MotionPictureFile(const std::string& value) {
    Put(im4viewer::MotionPictureFile, ArgText(value));
}
void Im4ViewerClient::RemotePort(std::int32_t value) {
    Put(im4viewer::RemotePort, ArgLong(value));
}
void Im4ViewerClient::SplitFileMode(std::int32_t value) {
    Put(im4viewer::SplitFileMode, ArgLong(value));
}
void Im4ViewerClient::SplitFileSize(std::int32_t value) {
    Put(im4viewer::SplitFileSize, ArgLong(value));
}
void Im4ViewerClient::MinReservedSpace(std::int32_t value) {
    Put(im4viewer::MinReservedSpace, ArgLong(value));
}
void Im4ViewerClient::MotionSensitivity(std::int32_t value) {
    Put(im4viewer::MotionSensitivity, ArgLong(value));
}
void Im4ViewerClient::MotionDetectMode(std::int32_t value) {
    Put(im4viewer::MotionDetectMode, ArgLong(value));
}
// Overload of the setter above, told apart by taking no argument. The value is fetched from the
// control on each call, not remembered from the last write.
std::int32_t Im4ViewerClient::MotionDetectMode() const {
    return GetLong(im4viewer::MotionDetectMode);
}
void Im4ViewerClient::MotionBlockCount(std::int32_t value) {
    Put(im4viewer::MotionBlockCount, ArgLong(value));
}
void Im4ViewerClient::SettingsPushed(bool value) {
    Put(im4viewer::SettingsPushed, ArgBool(value));
}
void Im4ViewerClient::MailingMotionPicture(bool value) {
    Put(im4viewer::MailingMotionPicture, ArgBool(value));
}
// Five integers of the same type go out by position, so the compiler will not notice two swapped
// edges. Neither the index nor the order of the edges is checked.
void Im4ViewerClient::SetMotionBlock(std::int32_t index, std::int32_t left, std::int32_t top,
                                     std::int32_t right, std::int32_t bottom) {
    Call(im4viewer::SetMotionBlock,
         {ArgLong(index), ArgLong(left), ArgLong(top), ArgLong(right), ArgLong(bottom)});
}
// Hands back the control's number as it is; it is a long, not a bool, and no value is interpreted
// here.
std::int32_t Im4ViewerClient::Connected() const {
    return GetLong(im4viewer::Connected);
}
void Im4ViewerClient::FormPath(const std::string& path) {
    Put(im4viewer::FormPath, ArgText(path));
}
void Im4ViewerClient::ReadForm() {
    Call(im4viewer::ReadForm, {});
}
void Im4ViewerClient::SendForm() {
    Call(im4viewer::SendForm, {});
}
// Name first, then value. Both travel as text, so a number has to be formatted by the caller.
void Im4ViewerClient::SetFormValue(const std::string& name, const std::string& value) {
    Call(im4viewer::SetFormValue, {ArgText(name), ArgText(value)});
}
void Im4ViewerClient::PostForm() {
    Call(im4viewer::PostForm, {});
}
std::int32_t Im4ViewerClient::OutputStates() const {
    return GetLong(im4viewer::OutputStates);
}
// TakeSnapshot passes no arguments, so a file name is handed over here and not with the action.
void Im4ViewerClient::SnapshotFile(const std::string& file) {
    Put(im4viewer::SnapshotFile, ArgText(file));
}
void Im4ViewerClient::TakeSnapshot() {
    Call(im4viewer::TakeSnapshot, {});
}
void Im4ViewerClient::RecordFolder(const std::string& folder) {
    Put(im4viewer::RecordFolder, ArgText(folder));
}
void Im4ViewerClient::StartRecording() {
    Call(im4viewer::StartRecording, {});
}
void Im4ViewerClient::StopRecording() {
    Call(im4viewer::StopRecording, {});
}

}  // namespace pv::controls
