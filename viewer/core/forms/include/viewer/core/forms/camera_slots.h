// The controls of the sixteen camera slots and the two hidden ones: the image
// controls Cam(1..16), the MPEG-4 viewer controls ZelViewer(1..16), the
// family-5 controls CIM4V(1..16), the probe image control camTemp and the
// encoder viewer control ZelTemp. They are made by ProgID through the
// control factory, placed (hidden, 1 x 1) in the window's control park,
// advised with the event router, and released in order.
//
// A class that is not registered leaves its controls empty: without the
// viewer control, family-3 cameras are not available; without the family-5
// control, family-5 cameras are not. The image control is required.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/dispatch/control_factory.h"
#include "platform/window/window.h"
#include "viewer/core/forms/control_clients.h"
#include "viewer/core/forms/control_event_router.h"

namespace pv::viewer {

using dispatch::ControlFactory;
using dispatch::RegistryControlFactory;

class CameraSlots {
public:
    static constexpr int kSlots = 16;

    CameraSlots(ControlFactory& factory, ControlEventRouter& router);
    ~CameraSlots();
    CameraSlots(const CameraSlots&) = delete;
    CameraSlots& operator=(const CameraSlots&) = delete;

    // Makes every control, each placed in `park` (a window handle; 0 none).
    // Returns what could not be made, one line each (empty: all made).
    std::vector<std::string> CreateAll(window::Handle park);
    // Releases the controls: the slot controls from slot 1 up, then the
    // hidden ones. Each control ends its threads within its own bound.
    void ReleaseAll();

    // Slot 1 to 16; another slot or a slot without that control throws
    // std::out_of_range, which ends the handler that asked.
    ImageControlClient& Cam(int slot) const;
    ZelViewerClient& ZelViewer(int slot) const;
    Im4ViewerClient& CIM4V(int slot) const;
    bool HasCam(int slot) const;
    bool HasZelViewer(int slot) const;
    bool HasCIM4V(int slot) const;
    ImageControlClient& camTemp() const;
    ZelViewerClient* ZelTemp() const { return zelTemp_.get(); }

    // False for a family whose control is not registered (3: the viewer
    // control, 5: the family-5 control).
    bool FamilyAvailable(std::int32_t protocol) const;

private:
    template <class Client>
    std::unique_ptr<Client> Make(std::string_view progId, ControlKind kind, int slot,
                                 window::Handle park, std::vector<std::string>& problems,
                                 bool& classMissing);
    static int Index(int slot);

    ControlFactory& factory_;
    ControlEventRouter& router_;
    std::array<std::unique_ptr<ImageControlClient>, kSlots> cams_;
    std::array<std::unique_ptr<ZelViewerClient>, kSlots> zelViewers_;
    std::array<std::unique_ptr<Im4ViewerClient>, kSlots> im4Viewers_;
    std::unique_ptr<ImageControlClient> camTemp_;
    std::unique_ptr<ZelViewerClient> zelTemp_;
    bool zelViewerMissing_ = false;
    bool im4ViewerMissing_ = false;
};

}  // namespace pv::viewer
