/*
 * Fills the status area of the main window and sets the looks of the camera buttons. Refresh picks
 * the work by UiState and, in the live state, goes on to the buttons of the current camera.
 * Display shows one of two views: a list with a row for each display position, or text lines about
 * the current camera. Both views take their labels from the loaded language texts through
 * GeneralString. The three public entries each run through a box with its own error text.
 */
#include "viewer/commands/status_panel.h"

#include <stdexcept>

#include "platform/ui/skin_element.h"
#include "pv/common/text_helpers.h"
#include "pv/common/utf.h"
#include "pv/viewer/core/date_text.h"
#include "pv/viewer/core/view_modes.h"
#include "viewer/commands/skin_buttons.h"
#include "viewer/commands/skin_element_ids.h"
#include "viewer/core/forms/camera_slots.h"
#include "viewer/core/forms/frm_main.h"

namespace pv::viewer {

namespace {

// The indexes of the [General] texts the panel uses.
enum GeneralText : int {
    kNoCamera = 1,
    kNameLabel = 2,
    kAddressLabel = 3,
    kPortLabel = 4,
    kMacLabel = 5,
    kModelLabel = 6,
    kHardwareLabel = 7,
    kFirmwareLabel = 8,
    kRomLabel = 9,
    kMotionCell = 10,
    kWidthLabel = 11,
    kHeightLabel = 12,
    kPanTiltLabel = 13,
    kPanLabel = 14,
    kTiltLabel = 15,
    kConnectedCell = 16,
    kNotConnectedCell = 17,
    kRecordingCell = 18,
};

constexpr int kStatusLines = 16;

ui::SkinElement& Line(ui::SkinElement& root, const std::string& name) {
    return root.ElementByName(name);
}

std::string LineName(int line) {
    return "Line" + std::to_string(line);
}

}  // namespace

StatusPanel::StatusPanel(ViewerContext& context)
    : c_(context),
      refreshBox_(context.runtime, "ErrRefreshStatusPanel !"),
      displayBox_(context.runtime, "ErrDisplayStatusPanel"),
      clockBox_(context.runtime, "Error_tmrTime_Timer") {}

void StatusPanel::RefreshStatusPanel() {
    refreshBox_.Run([this] { Refresh(); });
}

void StatusPanel::DisplayStatusPanel() {
    displayBox_.Run([this] { Display(); });
}

void StatusPanel::tmrTime_Timer() {
    clockBox_.Run([this] {
        c_.form.sknMain().RootElement().ElementByName("Time").SetText(
            LocalDateTimeText(c_.runtime.Now()));
    });
}

// Indexes count from 1 as in the enum above, so kRecordingCell, 18, reads element 17. A list that
// was not loaded, or is too short for the index, throws instead of returning an empty label; the
// throw ends the refresh or display that asked for it.
const std::string& StatusPanel::GeneralString(int index) const {
    const auto& strings = c_.texts.StatusPanelStrings;
    if (!strings || index < 1 || index > static_cast<int>(strings->size())) {
        throw std::out_of_range("the language file has no String" + std::to_string(index));
    }
    return (*strings)[static_cast<std::size_t>(index - 1)];
}

// Looks at where the cursor is now, so a refresh under a resting mouse keeps the hover look
// instead of resetting the button to normal.
int StatusPanel::HoverLook(int id) {
    return CursorOver(c_, MainSkinElement(c_, id)) ? kLookHover : kLookNormal;
}

// The locked state leaves everything as it is. Setting and scan update the panel but not the
// buttons, live does both, and any other state just shows the status button as disabled.
void StatusPanel::Refresh() {
    switch (c_.window.UiState) {
        case kUiLocked:
            return;
        case kUiSetting:
        case kUiScan:
            DisplayStatusPanel();
            return;
        case kUiLive:
            break;
        default:
            ShowBtnBitmap(c_, kSkinStatus, kLookDisabled);
            return;
    }
    DisplayStatusPanel();
    const CameraRecord& camera = c_.state.Cameras(c_.state.CurrentCamera);
    if (!camera.Assign) {
        // With no camera in the slot, each id from kSkinConnect to kSkinZoom is disabled. The loop
        // needs these ids to be consecutive: a button numbered outside the range would keep its
        // old look.
        for (int id = kSkinConnect; id <= kSkinZoom; ++id) {
            ShowBtnBitmap(c_, id, kLookDisabled);
        }
        return;
    }
    // In the scan view the panel text has been updated by now, but the camera buttons keep the
    // looks they have.
    if (c_.state.ViewMode == kViewScan) {
        return;
    }
    ShowBtnBitmap(c_, kSkinConnect, kLookNormal);
    ShowBtnBitmap(c_, kSkinSnapshot, kLookNormal);
    ShowBtnBitmap(c_, kSkinZoom, kLookNormal);
    // Rotation is blocked while the camera records. The value is used for family 4 and the default
    // case; families 3 and 5 have rotation disabled whether they record or not.
    const int rotateLook = camera.IsRecording ? kLookDisabled : HoverLook(kSkinRotate);
    switch (camera.Protocol) {
        case 3:
        case 5:
            ShowBtnBitmap(c_, kSkinRotate, kLookDisabled);
            ShowBtnBitmap(c_, kSkinAudio, HoverLook(kSkinAudio));
            break;
        case 4:
            ShowBtnBitmap(c_, kSkinAudio, HoverLook(kSkinAudio));
            ShowBtnBitmap(c_, kSkinRotate, rotateLook);
            break;
        default:
            ShowBtnBitmap(c_, kSkinAudio, kLookDisabled);
            ShowBtnBitmap(c_, kSkinRotate, rotateLook);
            break;
    }
}

void StatusPanel::Display() {
    if (c_.window.StatusPanelMode == 0) {
        ShowCameraList();
    } else {
        ShowDetails();
    }
}

// Position 1 fills row 0, position 2 row 1, and so on up to CamCount. Rows beyond CamCount are not
// touched here.
void StatusPanel::ShowCameraList() {
    ui::ListPanel& list = c_.form.pvlbPanel();
    list.SetVisible(true);
    for (int position = 1; position <= c_.state.CamCount; ++position) {
        const int row = position - 1;
        const int slot = c_.state.CameraOrder(position);
        // The range test has to come first: it keeps Cameras from being called with a slot number
        // outside 1 to kCameraSlots when a position holds no camera.
        const bool assigned = slot >= 1 && slot <= kCameraSlots && c_.state.Cameras(slot).Assign;
        if (!assigned) {
            // All four cells are blanked, or the row would go on showing the camera that stood
            // there before.
            for (int column = 0; column < 4; ++column) {
                list.SetCell(row, column, "");
            }
            continue;
        }
        const CameraRecord& camera = c_.state.Cameras(slot);
        list.SetCell(row, 0, c_.state.CameraIDTexts.at(static_cast<std::size_t>(row)));
        list.SetCell(row, 1, GeneralString(camera.Connected ? kConnectedCell : kNotConnectedCell));
        list.SetCell(row, 2, camera.IsRecording ? GeneralString(kRecordingCell) : std::string());
        list.SetCell(row, 3, camera.MotionLed ? GeneralString(kMotionCell) : std::string());
    }
}

// Hides the list, blanks every line and then fills in what the current camera can tell. Because
// the blanking comes first, each early return below leaves the remaining lines empty instead of
// showing the previous camera's data.
void StatusPanel::ShowDetails() {
    c_.form.pvlbPanel().SetVisible(false);
    ShowBtnBitmap(c_, kSkinStatus, kLookPressed);
    ui::SkinElement& root = c_.form.sknMain().RootElement();
    Line(root, "LineID").SetElementLevel(0);
    Line(root, "Line1").SetElementLevel(ui::kSkinLevelHidden);
    Line(root, "Line2").SetElementLevel(ui::kSkinLevelHidden);
    // Each line has a main element and three parts, named for example Line4, Line4-1, Line4-2 and
    // Line4-3. The parts are both emptied and hidden.
    for (int line = 1; line <= kStatusLines; ++line) {
        Line(root, LineName(line)).SetText("");
        for (int part = 1; part <= 3; ++part) {
            ui::SkinElement& element = Line(root, LineName(line) + "-" + std::to_string(part));
            element.SetText("");
            element.SetElementLevel(ui::kSkinLevelHidden);
        }
    }
    const int slot = c_.state.CurrentCamera;
    // Slots count from 1 and the texts from 0, so slot 1 reads element 0. A current camera of 0
    // makes the index huge, and at() throws.
    Line(root, "Line1").SetText(c_.state.CameraIDTexts.at(static_cast<std::size_t>(slot - 1)));
    const CameraRecord& camera = c_.state.Cameras(slot);
    if (!camera.Assign) {
        Line(root, "LineID").SetText(GeneralString(kNoCamera));
        return;
    }
    Line(root, "LineID").SetText(GeneralString(kNameLabel) + camera.ServerName);
    Line(root, "Line4").SetText(GeneralString(kAddressLabel) + camera.IPAddress);
    Line(root, "Line5").SetText(GeneralString(kPortLabel) + std::to_string(camera.Port));
    // Family 3 ends after the port: Line6 to Line12 stay blank, and no control is asked for a
    // size.
    if (camera.Protocol == 3) {
        return;
    }
    // FormatMacAddress works on UTF-16 while the record and the skin use UTF-8, hence the
    // conversion there and back.
    const std::string mac =
        common::Utf16ToUtf8(common::FormatMacAddress(common::Utf8ToUtf16(camera.MacAddress)));
    Line(root, "Line6").SetText(GeneralString(kMacLabel) + mac);
    Line(root, "Line7").SetText(GeneralString(kModelLabel) + camera.ServerModel);
    Line(root, "Line8").SetText(GeneralString(kHardwareLabel) + camera.HWVersion);
    Line(root, "Line9").SetText(GeneralString(kFirmwareLabel) + camera.FWVersion);
    Line(root, "Line10").SetText(GeneralString(kRomLabel) + camera.ROMVersion);
    std::int32_t width = 0;
    std::int32_t height = 0;
    // The size is read from the control that shows the camera, not from the record, so it is the
    // one reported at this moment.
    if (camera.Protocol == 5) {
        width = c_.cameraSlots.CIM4V(slot).PictureWidth();
        height = c_.cameraSlots.CIM4V(slot).PictureHeight();
    } else {
        width = c_.cameraSlots.Cam(slot).ImageWidth();
        height = c_.cameraSlots.Cam(slot).ImageHeight();
    }
    Line(root, "Line11")
        .SetText(GeneralString(kWidthLabel) + std::to_string(width) + "   " +
                 GeneralString(kHeightLabel) + std::to_string(height));
    // Pan and tilt need a camera with SupplyPT set and a family other than 4. The others end here
    // with an empty Line12.
    if (camera.Protocol == 4 || !camera.SupplyPT) {
        Line(root, "Line12").SetText("");
        return;
    }
    ImageControlClient& cam = c_.cameraSlots.Cam(slot);
    Line(root, "Line12")
        .SetText(GeneralString(kPanTiltLabel) + " " + GeneralString(kPanLabel) +
                 std::to_string(cam.PTCoordinatesX()) + "   " + GeneralString(kTiltLabel) +
                 std::to_string(cam.PTCoordinatesY()));
}

}  // namespace pv::viewer
