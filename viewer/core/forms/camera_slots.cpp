/*
 * Owns the viewer controls of all camera slots: three for each slot from 1 to kSlots and two extra
 * ones under slot 0. CreateAll makes them in a parking window and registers each with the event
 * router, and ReleaseAll undoes both steps. A control that cannot be created leaves an empty
 * place, which the Has methods report and the accessors answer with an exception.
 */
#include "viewer/core/forms/camera_slots.h"

#include <stdexcept>

namespace pv::viewer {

CameraSlots::CameraSlots(ControlFactory& factory, ControlEventRouter& router)
    : factory_(factory), router_(router) {}

// Goes through ReleaseAll so that controls leave the router before they are destroyed.
CameraSlots::~CameraSlots() {
    ReleaseAll();
}

// Slot 1 becomes index 0; slot 0 and anything above kSlots throw.
int CameraSlots::Index(int slot) {
    if (slot < 1 || slot > kSlots) {
        throw std::out_of_range("camera slot " + std::to_string(slot) + " does not exist");
    }
    return slot - 1;
}

// Returns null on failure and adds a text to problems. Calls for the same class share
// classMissing: once it is set, later slots skip the attempt, so a missing class is reported once
// and not for each slot.
template <class Client>
std::unique_ptr<Client> CameraSlots::Make(std::string_view progId, ControlKind kind, int slot,
                                          window::Handle park, std::vector<std::string>& problems,
                                          bool& classMissing) {
    if (classMissing) {
        return nullptr;
    }
    std::shared_ptr<dispatch::Control> control;
    const dispatch::HRESULT hr = factory_.Create(progId, control);
    if (dispatch::Failed(hr) || !control) {
        // Only these two codes mean that trying again is pointless. After any other failure the
        // next slot makes its own attempt.
        classMissing = hr == dispatch::REGDB_E_CLASSNOTREG || hr == dispatch::CO_E_DLLNOTFOUND;
        problems.push_back("cannot create " + std::string(progId) + ": " +
                           dispatch::CreateFailureText(hr));
        return nullptr;
    }
    // Activation and attaching come first, because the next step moves the pointer into the client
    // and leaves control empty.
    control->Activate(park, 1, 1, dispatch::Ambient{});
    router_.Attach(kind, slot, *control);
    return std::make_unique<Client>(std::move(control));
}

// May be called again: it drops the old controls and clears the missing flags, so a class
// installed since then gets a new attempt. An empty result means that everything was created.
std::vector<std::string> CameraSlots::CreateAll(window::Handle park) {
    ReleaseAll();
    std::vector<std::string> problems;
    bool imageMissing = false;
    zelViewerMissing_ = false;
    im4ViewerMissing_ = false;
    for (int slot = 1; slot <= kSlots; ++slot) {
        const auto i = static_cast<std::size_t>(slot - 1);
        cams_[i] = Make<ImageControlClient>(kImageControlProgId, ControlKind::Image, slot, park,
                                            problems, imageMissing);
        zelViewers_[i] = Make<ZelViewerClient>(kZelViewerProgId, ControlKind::ZelViewer, slot, park,
                                               problems, zelViewerMissing_);
        im4Viewers_[i] = Make<Im4ViewerClient>(kIm4ViewerProgId, ControlKind::Im4Viewer, slot, park,
                                               problems, im4ViewerMissing_);
    }
    // The extra controls share the flags of the loop, so a class found missing there is not tried
    // again.
    camTemp_ = Make<ImageControlClient>(kImageControlProgId, ControlKind::ProbeImage, 0, park,
                                        problems, imageMissing);
    zelTemp_ = Make<ZelViewerClient>(kZelViewerProgId, ControlKind::EncoderViewer, 0, park,
                                     problems, zelViewerMissing_);
    // Given only when the class is missing; another failure leaves just its own text.
    if (zelViewerMissing_) {
        problems.emplace_back("family 3 (MPEG-4) cameras are not available");
    }
    if (im4ViewerMissing_) {
        problems.emplace_back("family 5 cameras are not available");
    }
    return problems;
}

// Detaching needs the control, which the client still holds, so it comes before the reset. Empty
// places are skipped, so a second call does nothing.
void CameraSlots::ReleaseAll() {
    auto release = [this](auto& client) {
        if (client) {
            router_.Detach(client->Control());
            client.reset();
        }
    };
    for (int i = 0; i < kSlots; ++i) {
        release(cams_[static_cast<std::size_t>(i)]);
        release(zelViewers_[static_cast<std::size_t>(i)]);
        release(im4Viewers_[static_cast<std::size_t>(i)]);
    }
    release(camTemp_);
    release(zelTemp_);
}

// A bad slot number and a slot without a control throw the same exception type; HasCam tells
// beforehand whether a control exists.
ImageControlClient& CameraSlots::Cam(int slot) const {
    const auto& client = cams_[static_cast<std::size_t>(Index(slot))];
    if (!client) {
        throw std::out_of_range("camera slot " + std::to_string(slot) + " has no image control");
    }
    return *client;
}

ZelViewerClient& CameraSlots::ZelViewer(int slot) const {
    const auto& client = zelViewers_[static_cast<std::size_t>(Index(slot))];
    if (!client) {
        throw std::out_of_range("camera slot " + std::to_string(slot) + " has no viewer control");
    }
    return *client;
}

Im4ViewerClient& CameraSlots::CIM4V(int slot) const {
    const auto& client = im4Viewers_[static_cast<std::size_t>(Index(slot))];
    if (!client) {
        throw std::out_of_range("camera slot " + std::to_string(slot) + " has no family-5 control");
    }
    return *client;
}

// A slot number out of range still throws here instead of giving false.
bool CameraSlots::HasCam(int slot) const {
    return cams_[static_cast<std::size_t>(Index(slot))] != nullptr;
}

bool CameraSlots::HasZelViewer(int slot) const {
    return zelViewers_[static_cast<std::size_t>(Index(slot))] != nullptr;
}

bool CameraSlots::HasCIM4V(int slot) const {
    return im4Viewers_[static_cast<std::size_t>(Index(slot))] != nullptr;
}

ImageControlClient& CameraSlots::camTemp() const {
    if (!camTemp_) {
        throw std::out_of_range("the probe image control does not exist");
    }
    return *camTemp_;
}

// Slot 1 stands for all slots. Protocols other than 3 and 5 are served by the image control.
bool CameraSlots::FamilyAvailable(std::int32_t protocol) const {
    if (protocol == 3) {
        return zelViewers_[0] != nullptr;
    }
    if (protocol == 5) {
        return im4Viewers_[0] != nullptr;
    }
    return cams_[0] != nullptr;
}

}  // namespace pv::viewer
