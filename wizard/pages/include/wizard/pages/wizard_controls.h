// The wizard window's hosted controls: the image control `cam` (the chosen
// camera, the LAN search and the address repair), the second image control
// `camWeb` (the web families' login form) and the MPEG-4 viewer control
// `ZelViewer1` (the family-3 credential token). They are made by ProgID
// through the control factory, placed in the window (cam and ZelViewer1 in
// its hidden park, camWeb on page 1), and released in the reverse order.
// The events of `cam` reach the handler registered for them on the UI
// thread; an exception that escapes a handler is caught and logged there.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dispatch/control_factory.h"
#include "platform/window/window.h"
#include "wizard/core/image_control_client.h"
#include "wizard/core/zel_viewer_client.h"

namespace pv::wizard {

// An image control made by the factory and placed in `place`; null, and a
// line naming it in `problems`, when it cannot be made.
std::unique_ptr<ImageControlClient> MakeImageControl(dispatch::ControlFactory& factory,
                                                     std::string_view name, window::Handle place,
                                                     std::vector<std::string>& problems);

class WizardControls {
public:
    using Handler = std::function<void(std::span<const dispatch::Variant> args)>;

    explicit WizardControls(dispatch::ControlFactory& factory);
    ~WizardControls();
    WizardControls(const WizardControls&) = delete;
    WizardControls& operator=(const WizardControls&) = delete;

    // Makes the three controls; returns what could not be made, one line
    // each (empty: all made). The wizard needs all three.
    std::vector<std::string> CreateAll(window::Handle park, window::Handle camWebSite);
    void ReleaseAll();
    bool Complete() const { return cam_ && camWeb_ && zelViewer1_; }

    // A missing control throws std::out_of_range.
    ImageControlClient& cam() const;
    ImageControlClient& camWeb() const;
    ZelViewerClient& ZelViewer1() const;

    // The handler of one event of `cam`; a later call replaces it.
    void OnCamEvent(dispatch::DispId event, Handler handler);

private:
    class Sink;
    void Deliver(dispatch::DispId event, std::span<const dispatch::Variant> args);

    dispatch::ControlFactory& factory_;
    std::unique_ptr<ImageControlClient> cam_;
    std::unique_ptr<ImageControlClient> camWeb_;
    std::unique_ptr<ZelViewerClient> zelViewer1_;
    std::map<dispatch::DispId, Handler> handlers_;
    uint32_t camCookie_ = 0;
    std::shared_ptr<WizardControls*> self_;
};

}  // namespace pv::wizard
