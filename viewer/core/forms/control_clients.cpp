#include "viewer/core/forms/control_clients.h"

#include <array>

namespace pv::viewer {

using dispatch::Variant;

namespace {

namespace image {
constexpr ClientMember PreviewWidth{"PreviewWidth", 0x9};
constexpr ClientMember PreviewHeight{"PreviewHeight", 0xa};
constexpr ClientMember PreviewhWnd{"PreviewhWnd", 0x28};
constexpr ClientMember PreviewDC{"PreviewDC", 0x29};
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
constexpr std::array kAll = {
    PreviewWidth,      PreviewHeight,    PreviewhWnd, PreviewDC,  PreviewLeft, PreviewTop,
    PreviewTargetLeft, PreviewTargetTop, DrawImage,   OtherDC,    ImageWidth,  ImageHeight,
    DisplayDelay,      TimeOut,          Status,      RotateAngle};
}  // namespace image

namespace zel {
constexpr ClientMember CtrlIndex{"CtrlIndex", 4};
constexpr ClientMember MainhWnd{"MainhWnd", 5};
constexpr ClientMember PreviewhWnd{"PreviewhWnd", 11};
constexpr ClientMember ViewerClose{"ViewerClose", 21};
constexpr std::array kAll = {CtrlIndex, MainhWnd, PreviewhWnd, ViewerClose};
}  // namespace zel

namespace im4 {
constexpr ClientMember DrawInto{"DrawInto", 90};
constexpr ClientMember PictureWidth{"PictureWidth", 67};
constexpr ClientMember PictureHeight{"PictureHeight", 68};
constexpr ClientMember PlayMode{"PlayMode", 54};
constexpr ClientMember ApplyPlayMode{"ApplyPlayMode", 1};
constexpr std::array kAll = {DrawInto, PictureWidth, PictureHeight, PlayMode, ApplyPlayMode};
}  // namespace im4

Variant Bool(bool value) {
    return Variant::Bool(value ? dispatch::VARIANT_TRUE : dispatch::VARIANT_FALSE);
}

}  // namespace

std::span<const ClientMember> ImageControlClient::Members() {
    return image::kAll;
}
void ImageControlClient::PreviewWidth(std::int32_t value) {
    Put(image::PreviewWidth, Variant::I4(value));
}
void ImageControlClient::PreviewHeight(std::int32_t value) {
    Put(image::PreviewHeight, Variant::I4(value));
}
void ImageControlClient::PreviewhWnd(std::int32_t value) {
    Put(image::PreviewhWnd, Variant::I4(value));
}
void ImageControlClient::PreviewDC(std::int32_t value) {
    Put(image::PreviewDC, Variant::I4(value));
}
void ImageControlClient::PreviewLeft(std::int32_t value) {
    Put(image::PreviewLeft, Variant::I4(value));
}
void ImageControlClient::PreviewTop(std::int32_t value) {
    Put(image::PreviewTop, Variant::I4(value));
}
void ImageControlClient::PreviewTargetLeft(std::int32_t value) {
    Put(image::PreviewTargetLeft, Variant::I4(value));
}
void ImageControlClient::PreviewTargetTop(std::int32_t value) {
    Put(image::PreviewTargetTop, Variant::I4(value));
}
void ImageControlClient::DrawImage(bool value) {
    Put(image::DrawImage, Bool(value));
}
void ImageControlClient::OtherDC(bool value) {
    Put(image::OtherDC, Bool(value));
}
std::int32_t ImageControlClient::ImageWidth() const {
    return GetLong(image::ImageWidth);
}
std::int32_t ImageControlClient::ImageHeight() const {
    return GetLong(image::ImageHeight);
}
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
std::int32_t ImageControlClient::Status() const {
    return GetLong(image::Status);
}
void ImageControlClient::RotateAngle(std::int32_t degrees) {
    Put(image::RotateAngle, Variant::I4(degrees));
}

std::span<const ClientMember> ZelViewerClient::Members() {
    return zel::kAll;
}
void ZelViewerClient::CtrlIndex(std::int32_t index) {
    Put(zel::CtrlIndex, Variant::I4(index));
}
void ZelViewerClient::MainhWnd(std::int32_t window) {
    Put(zel::MainhWnd, Variant::I4(window));
}
void ZelViewerClient::PreviewhWnd(std::int32_t window) {
    Put(zel::PreviewhWnd, Variant::I4(window));
}
void ZelViewerClient::ViewerClose() {
    Call(zel::ViewerClose, {});
}

std::span<const ClientMember> Im4ViewerClient::Members() {
    return im4::kAll;
}
void Im4ViewerClient::DrawInto(std::int32_t window, std::int16_t width, std::int16_t height) {
    Call(im4::DrawInto, {Variant::I4(window), Variant::I2(width), Variant::I2(height)});
}
std::int32_t Im4ViewerClient::PictureWidth() const {
    return GetLong(im4::PictureWidth);
}
std::int32_t Im4ViewerClient::PictureHeight() const {
    return GetLong(im4::PictureHeight);
}
void Im4ViewerClient::PlayMode(std::int32_t mode) {
    Put(im4::PlayMode, Variant::I4(mode));
}
void Im4ViewerClient::ApplyPlayMode() {
    Call(im4::ApplyPlayMode, {});
}

}  // namespace pv::viewer
