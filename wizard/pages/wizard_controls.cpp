/*
 * Creates the wizard's three hosted controls, hands them out and passes the events of cam to
 * registered handlers. CreateAll gathers failures as texts instead of stopping, so some controls
 * may exist while others do not, and the accessors throw for a missing one. An event travels from
 * the control to the sink, then to Deliver, which looks up the handler by event id. Handlers are
 * kept apart from the controls, so they stay registered when the controls are created anew.
 */
#include "wizard/pages/wizard_controls.h"

#include <stdexcept>

#include "platform/ui/entry_point.h"

namespace pv::wizard {

namespace {

// Returns the client of a newly activated control. On failure it adds one text to problems and
// returns null, so the caller can go on with the next control.
template <class Client>
std::unique_ptr<Client> Make(dispatch::ControlFactory& factory, std::string_view progId,
                             std::string_view name, window::Handle place,
                             std::vector<std::string>& problems) {
    std::shared_ptr<dispatch::Control> control;
    const dispatch::HRESULT hr = factory.Create(progId, control);
    // A call that reports success but delivers no control counts as a failure too.
    if (dispatch::Failed(hr) || !control) {
        problems.push_back("cannot create " + std::string(name) + " (" + std::string(progId) +
                           "): " + dispatch::CreateFailureText(hr));
        return nullptr;
    }
    control->Activate(place, 1, 1, dispatch::Ambient{});
    return std::make_unique<Client>(std::move(control));
}

}  // namespace

std::unique_ptr<ImageControlClient> MakeImageControl(dispatch::ControlFactory& factory,
                                                     std::string_view name, window::Handle place,
                                                     std::vector<std::string>& problems) {
    return Make<ImageControlClient>(factory, kImageControlProgId, name, place, problems);
}

// Holds the owner weakly: a control that outlives it fires into nothing.
class WizardControls::Sink : public dispatch::IEventSink {
public:
    explicit Sink(std::weak_ptr<WizardControls*> owner) : owner_(std::move(owner)) {}

    dispatch::HRESULT OnEvent(dispatch::DispId id,
                              std::span<const dispatch::Variant> args) override {
        // The lock succeeds only while the owner's self_ exists; after that the event is dropped
        // and still answered with success.
        if (auto owner = owner_.lock()) {
            (*owner)->Deliver(id, args);
        }
        return dispatch::S_OK;
    }

private:
    std::weak_ptr<WizardControls*> owner_;
};

// self_ holds a plain pointer to this object. Sinks get weak references to it, so they can tell
// when the object has gone without keeping it alive.
WizardControls::WizardControls(dispatch::ControlFactory& factory)
    : factory_(factory), self_(std::make_shared<WizardControls*>(this)) {}

WizardControls::~WizardControls() {
    ReleaseAll();
}

std::vector<std::string> WizardControls::CreateAll(window::Handle park, window::Handle camWebSite) {
    // Drops earlier controls and the event subscription first, so a repeated call does not leave
    // two sets behind.
    ReleaseAll();
    std::vector<std::string> problems;
    cam_ = Make<ImageControlClient>(factory_, kImageControlProgId, "cam", park, problems);
    camWeb_ =
        Make<ImageControlClient>(factory_, kImageControlProgId, "camWeb", camWebSite, problems);
    zelViewer1_ = Make<ZelViewerClient>(factory_, kZelViewerProgId, "ZelViewer1", park, problems);
    // Only cam is subscribed to; camWeb is the same kind of control, but its events are not routed
    // here.
    if (cam_) {
        camCookie_ = cam_->Control().events().Advise(std::make_shared<Sink>(self_));
    }
    return problems;
}

void WizardControls::ReleaseAll() {
    // The subscription must end before cam_ is reset, because it is reached through that control.
    // Cookie 0 means there is none, so a repeated call has nothing left to undo.
    if (cam_ && camCookie_ != 0) {
        cam_->Control().events().Unadvise(camCookie_);
    }
    camCookie_ = 0;
    zelViewer1_.reset();
    camWeb_.reset();
    cam_.reset();
}

ImageControlClient& WizardControls::cam() const {
    if (!cam_) {
        throw std::out_of_range("the image control cam does not exist");
    }
    return *cam_;
}

ImageControlClient& WizardControls::camWeb() const {
    if (!camWeb_) {
        throw std::out_of_range("the image control camWeb does not exist");
    }
    return *camWeb_;
}

ZelViewerClient& WizardControls::ZelViewer1() const {
    if (!zelViewer1_) {
        throw std::out_of_range("the viewer control ZelViewer1 does not exist");
    }
    return *zelViewer1_;
}

// A later handler for the same event replaces the earlier one, and an empty handler switches the
// event off, as Deliver skips it.
void WizardControls::OnCamEvent(dispatch::DispId event, Handler handler) {
    handlers_[event] = std::move(handler);
}

void WizardControls::Deliver(dispatch::DispId event, std::span<const dispatch::Variant> args) {
    const auto found = handlers_.find(event);
    if (found == handlers_.end() || !found->second) {
        return;
    }
    const Handler handler = found->second;  // a copy: the handler may replace itself
    ui::RunGuarded("event " + std::to_string(event) + " of cam", [&] { handler(args); });
}

}  // namespace pv::wizard
