/*
 * Chooses a look for each main skin element in two ways: for all elements at once when the
 * window's state changes, and for one element when the mouse acts on it. A mouse event passes from
 * its handler to OnMouse, which asks Usable whether the element reacts, LookFor which look it
 * gets, and then applies that look. Nothing about the looks is stored here; they are worked out
 * from the window's state and the current camera's record, so these must be up to date before a
 * call.
 */
#include "viewer/commands/skin_looks.h"

#include "platform/ui/skin_element.h"
#include "platform/ui/skin_form.h"
#include "pv/viewer/core/view_modes.h"
#include "viewer/commands/skin_buttons.h"
#include "viewer/commands/skin_element_ids.h"

namespace pv::viewer {

namespace {

bool IsPanTilt(int id) {
    return id >= kFirstPanTiltElement && id <= kLastPanTiltElement;
}

// The pan/tilt corners and "PT-S" show a disabled image for some families;
// the mouse leaves them alone while they do.
bool HasImageTest(int id) {
    return id == kSkinPanTiltLeftUp || id == kSkinPanTiltLeftDown || id == kSkinPanTiltS ||
           id == kSkinPanTiltRightUp || id == kSkinPanTiltRightDown;
}

bool IsPanTiltCorner(int id) {
    return id == kSkinPanTiltLeftUp || id == kSkinPanTiltLeftDown || id == kSkinPanTiltRightUp ||
           id == kSkinPanTiltRightDown;
}

bool IsMpeg4Family(std::int32_t family) {
    return family == 3 || family == 5;
}

}  // namespace

const CameraRecord& SkinLooks::Current() const {
    return c_.state.Cameras(c_.state.CurrentCamera);
}

// Family 4 has the four corners and "PT-S" disabled, family 3 only "PT-S"; all other pan/tilt
// elements get the normal look.
int SkinLooks::PanTiltLook(int id) const {
    const std::int32_t family = Current().Protocol;
    if (id == kSkinPanTiltS && (family == 3 || family == 4)) {
        return kLookDisabled;
    }
    if (IsPanTiltCorner(id) && family == 4) {
        return kLookDisabled;
    }
    return kLookNormal;
}

// Call it after UiState has been changed. A state without a case leaves the looks alone but still
// refreshes the tool tips and the status panel.
void SkinLooks::RefreshButtonStates() {
    switch (c_.window.UiState) {
        case kUiLive:
            for (int id = 0; id < kSkinElements; ++id) {
                if (id == kSkinEMap || id == kSkinServer) {
                    continue;
                }
                if (id <= kSkinModeScan || id == kSkinStatus) {
                    // Ids 0 to 18 and "Status" do not depend on the camera. The rest is set here
                    // only for a camera with pan/tilt.
                    ShowBtnBitmap(c_, id, kLookNormal);
                } else if (Current().SupplyPT) {
                    ShowBtnBitmap(c_, id, IsPanTilt(id) ? PanTiltLook(id) : kLookNormal);
                }
            }
            break;
        case kUiLocked:
            for (int id = 0; id < kSkinElements; ++id) {
                ShowBtnBitmap(c_, id, id == kSkinLock ? kLookPressed : kLookDisabled);
            }
            break;
        case kUiSetting:
            for (int id = 0; id < kSkinElements; ++id) {
                ShowBtnBitmap(c_, id, id == kSkinSystem ? kLookPressed : kLookDisabled);
            }
            break;
        case kUiScan:
            // Starts at id 1, so "Power" keeps its look: it stays usable during the scan. The mode
            // elements 9 to 18 are shown pressed.
            for (int id = kSkinRecord; id < kSkinElements; ++id) {
                const bool mode = id >= kSkinMode1 && id <= kSkinModeScan;
                ShowBtnBitmap(c_, id, mode ? kLookPressed : kLookDisabled);
            }
            break;
        case kUiLoading:
            for (int id = 0; id < kSkinElements; ++id) {
                ShowBtnBitmap(c_, id, kLookDisabled);
            }
            break;
        default:
            break;
    }
    // The tips depend on the images shown, so they come after the looks.
    SkinToolTips();
    // In the live view this also gives the camera buttons, set to normal above, the looks that fit
    // the current camera.
    statusPanel_.RefreshStatusPanel();
}

// Works on ids 19 to 28 only. Enabling reads the current camera's family, so the current camera
// must be chosen first.
void SkinLooks::SetCameraButtons(bool enable) {
    for (int id = kFirstPanTiltElement; id <= kLastPanTiltElement; ++id) {
        ui::SkinElement& element = MainSkinElement(c_, id);
        if (enable) {
            const SkinButtonRecord& row = c_.state.SkinButtonTable[static_cast<std::size_t>(id)];
            ShowBtnBitmap(c_, id, PanTiltLook(id));
            element.SetExtraText(row.StateTexts[kExtraColumn]);
            element.SetHintText(row.StateTexts[kToolTipColumn]);
            element.SetElementLevel(0);
            element.SetElementFlags(18);
        } else {
            element.SetExtraText("");
            element.SetHintText("");
            // SkinToolTips tests for this level, so an element put out of use here also loses its
            // tool tip at the next call.
            element.SetElementLevel(ui::kSkinLevelHidden);
            element.SetElementFlags(2);
        }
    }
}

void SkinLooks::SkinToolTips() {
    for (int id = 0; id < kSkinElements; ++id) {
        ui::SkinElement& element = MainSkinElement(c_, id);
        const SkinButtonRecord& row = c_.state.SkinButtonTable[static_cast<std::size_t>(id)];
        // Looks for the image name anywhere in the disabled text, unlike ShowsDisabledImage, which
        // compares one exact word.
        const bool outOfUse =
            row.StateTexts[kLookDisabled].find(element.CurrentImage()) != std::string::npos ||
            element.ElementLevel() == ui::kSkinLevelHidden;
        element.SetToolTipText(outOfUse ? std::string() : row.StateTexts[kToolTipColumn]);
    }
}

void SkinLooks::sknMain_ElementDown(ui::SkinElement& element, int button) {
    if (button == ui::kLeftButton) {
        OnMouse(element, Mouse::Press);
    }
}

void SkinLooks::sknMain_ElementOver(ui::SkinElement& element) {
    OnMouse(element, Mouse::Over);
}

void SkinLooks::sknMain_ElementLeave(ui::SkinElement& element) {
    OnMouse(element, Mouse::Leave);
}

void SkinLooks::sknMain_ElementUp(ui::SkinElement& element, int button) {
    if (button == ui::kLeftButton) {
        OnMouse(element, Mouse::Release);
    }
}

// Every mouse event ends here. While the program loads, and for elements that carry no command,
// nothing changes.
void SkinLooks::OnMouse(ui::SkinElement& element, Mouse mouse) {
    if (c_.window.UiState == kUiLoading) {
        return;
    }
    const int id = SkinElementIdOf(element.Name());
    if (id < 0 || id == kSkinEMap || id == kSkinServer || !Usable(id, mouse)) {
        return;
    }
    const int look = LookFor(id, mouse, element);
    if (look < 0) {
        return;
    }
    const SkinButtonRecord& row = c_.state.SkinButtonTable[static_cast<std::size_t>(id)];
    // Tested on the image now shown, so a corner or "PT-S" that was disabled for the camera's
    // family does not light up under the mouse.
    if (HasImageTest(id) && ShowsDisabledImage(row, element)) {
        return;
    }
    element.ApplyLook(row.StateTexts[static_cast<std::size_t>(look)]);
}

bool SkinLooks::Usable(int id, Mouse mouse) const {
    const std::int16_t uiState = c_.window.UiState;
    const bool live = uiState == kUiLive;
    // The order of these tests matters: the later ones compare ranges and count on the ids above
    // them being gone.
    if (id == kSkinPower || (id >= kSkinMode1 && id <= kSkinModeScan)) {
        return live || uiState == kUiScan;
    }
    // "Lock" is among these, so when the window is locked the mouse leaves its pressed look alone,
    // although a click on it still works.
    if (id <= kSkinDown) {
        return live;
    }
    if (IsPanTilt(id)) {
        return live && Current().SupplyPT;
    }
    if (id == kSkinStatus) {
        // With the panel in a mode other than 0, pressing and hovering change nothing, but leaving
        // still counts so that LeaveLook can restore the look of the mode.
        return live && (mouse == Mouse::Leave || c_.window.StatusPanelMode == 0);
    }
    const CameraRecord& camera = Current();
    if (!live || !camera.Assign) {
        return false;
    }
    switch (id) {
        case kSkinRotate:
            // Pressing and releasing are refused for families 3 and 5 and during recording.
            // Hovering and leaving pass, because LookFor and LeaveLook deal with those cases.
            if (mouse == Mouse::Press || mouse == Mouse::Release) {
                return !IsMpeg4Family(camera.Protocol) && !camera.IsRecording;
            }
            return true;
        case kSkinAudio:
            return camera.Protocol == 3 || camera.Protocol == 4 || camera.Protocol == 5;
        default:
            return true;
    }
}

int SkinLooks::LookFor(int id, Mouse mouse, const ui::SkinElement& element) const {
    switch (mouse) {
        case Mouse::Press:
            return kLookPressed;
        case Mouse::Over:
            if (id == kSkinRotate) {
                if (IsMpeg4Family(Current().Protocol)) {
                    return kLookDisabled;
                }
                if (Current().IsRecording) {
                    // Keeps whatever look is shown while the camera records.
                    return -1;
                }
            }
            return kLookHover;
        case Mouse::Leave:
            return LeaveLook(id);
        case Mouse::Release:
            // The button may be released after the mouse was dragged off the element; then the
            // normal look is right, not hover.
            return CursorOver(c_, element) ? kLookHover : kLookNormal;
    }
    return -1;
}

// Puts back the look an element has at rest. Elements that stand for a switch stay pressed while
// it is on, so the mouse passing over them does not hide their state.
int SkinLooks::LeaveLook(int id) const {
    switch (id) {
        case kSkinStatus:
            return c_.window.StatusPanelMode == 1 ? kLookPressed : kLookNormal;
        case kSkinConnect:
            // Follows Enable, so the element stays pressed for a camera that is switched on but
            // not yet connected.
            return Current().Enable ? kLookPressed : kLookNormal;
        case kSkinRotate: {
            const CameraRecord& camera = Current();
            if (IsMpeg4Family(camera.Protocol) || camera.IsRecording) {
                return kLookDisabled;
            }
            return camera.RotateAngle == 180 ? kLookPressed : kLookNormal;
        }
        case kSkinAudio:
            return Current().AudioOn ? kLookPressed : kLookNormal;
        case kSkinZoom:
            return c_.state.ViewMode == kViewZoom ? kLookPressed : kLookNormal;
        default:
            return kLookNormal;
    }
}

}  // namespace pv::viewer
