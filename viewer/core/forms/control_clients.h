// The clients of the three controls a camera slot holds: the image control
// (ImageServer), the MPEG-4 viewer control (ZelViewer) and the family-5
// MPEG-4 control (CIM4V). Each lists the members it calls, so a test can
// check every DISPID against the registered control's names.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "viewer/core/forms/control_client.h"

namespace pv::viewer {

// The ProgIDs the viewer creates its controls by.
inline constexpr std::string_view kImageControlProgId = "Pictavox.Image.1";
inline constexpr std::string_view kZelViewerProgId = "ZELVIEWER.ZelViewerCtrl.1";
inline constexpr std::string_view kIm4ViewerProgId = "IM4ViewerCtl.CIM4V";

class ImageControlClient : public ControlClient {
public:
    using ControlClient::ControlClient;
    static std::span<const ClientMember> Members();

    void PreviewWidth(std::int32_t value);
    void PreviewHeight(std::int32_t value);
    void PreviewhWnd(std::int32_t value);
    void PreviewDC(std::int32_t value);
    void PreviewLeft(std::int32_t value);
    void PreviewTop(std::int32_t value);
    void PreviewTargetLeft(std::int32_t value);
    void PreviewTargetTop(std::int32_t value);
    void DrawImage(bool value);
    void OtherDC(bool value);
    std::int32_t ImageWidth() const;
    std::int32_t ImageHeight() const;
    void DisplayDelay(std::int32_t milliseconds);
    std::int32_t DisplayDelay() const;
    void TimeOut(std::int32_t seconds);
    std::int32_t TimeOut() const;
    // 0 once the control's acquisition thread has ended.
    std::int32_t Status() const;
    void RotateAngle(std::int32_t degrees);
};

class ZelViewerClient : public ControlClient {
public:
    using ControlClient::ControlClient;
    static std::span<const ClientMember> Members();

    void CtrlIndex(std::int32_t index);
    void MainhWnd(std::int32_t window);
    void PreviewhWnd(std::int32_t window);
    void ViewerClose();
};

// The family-5 control has no names of its own in the viewer's use: its
// members are known by DISPID.
class Im4ViewerClient : public ControlClient {
public:
    using ControlClient::ControlClient;
    static std::span<const ClientMember> Members();

    // Draws the camera's picture into `window` at that size (16-bit sizes).
    void DrawInto(std::int32_t window, std::int16_t width, std::int16_t height);
    std::int32_t PictureWidth() const;
    std::int32_t PictureHeight() const;
    // 0 stop, 1 video, 3 video and audio; Apply makes it take effect.
    void PlayMode(std::int32_t mode);
    void ApplyPlayMode();
};

}  // namespace pv::viewer
