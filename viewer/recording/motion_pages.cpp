#include "viewer/recording/motion_pages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>

#include <algorithm>

#include "viewer/core/forms/camera_slots.h"
#include "viewer/core/forms/frm_main.h"
#include "viewer/core/forms/keyed_tabs.h"
#include "viewer/recording/motion_page_values.h"

namespace pv::viewer {

namespace {

constexpr std::int32_t kRecordOnMotion = 3;
constexpr std::int32_t kRecordOnMotionBit = 0x8;
constexpr std::int32_t kOutputTriggerBit = 0x20;
// [frmSetting] message: an on-time that is not 0 to 9999 seconds.
constexpr std::size_t kBadOnTime = 28;

// A check box's value: 1 set, 2 greyed, 0 clear.
std::int32_t CheckValue(const QCheckBox& box) {
    switch (box.checkState()) {
        case Qt::Checked:
            return 1;
        case Qt::PartiallyChecked:
            return 2;
        default:
            return 0;
    }
}

// The factor for a region sent to a control, from the picture height that
// control reports.
double FactorOf(const ImageControlClient& cam) {
    return RegionFactor(cam.ImageHeight(), false);
}
double FactorOf(const ZelViewerClient& zel) {
    return RegionFactor(zel.ImageHeight(), true);
}
double FactorOf(const Im4ViewerClient& im4) {
    return RegionFactor(im4.PictureHeight(), false);
}

// Runs `action` on the control that shows a camera of `family`.
template <class Action>
void WithOwnControl(CameraSlots& controls, int slot, std::int32_t family, Action&& action) {
    switch (family) {
        case 3:
            action(controls.ZelViewer(slot));
            break;
        case 5:
            action(controls.CIM4V(slot));
            break;
        default:
            action(controls.Cam(slot));
            break;
    }
}

}  // namespace

std::optional<int> MotionPages::PageSlot(std::string_view cameraList) const {
    if (c_.form.ControlAs<QComboBox>(cameraList).count() == 0) {
        return std::nullopt;
    }
    // The camera the page shows, not the list's choice: while the camera
    // choice asks whether to apply, the list already names the next camera.
    const int position = c_.window.PageCamera;
    if (position < 1 || position > c_.state.CamCount) {
        return std::nullopt;
    }
    const int slot = c_.state.CameraOrder(position);
    if (slot < 1 || slot > kCameraSlots) {
        return std::nullopt;
    }
    return slot;
}

bool MotionPages::ApplyMotionSetting() {
    const std::optional<int> page = PageSlot("cboMotionSetting");
    if (!page) {
        return true;
    }
    const int slot = *page;
    CameraRecord& rec = c_.state.Cameras(slot);
    std::int32_t bits = AlarmActionBits(rec);
    if (rec.RecordMode == kRecordOnMotion) {
        bits |= kRecordOnMotionBit;
    }
    if (rec.Triggers(1).Enabled == 1 || rec.Triggers(2).Enabled == 1) {
        bits |= kOutputTriggerBit;
    }
    const int regionMode = c_.form.ControlAs<QComboBox>("cboDetectRegion").currentIndex();
    CameraSlots& controls = c_.cameraSlots;
    ZelViewerClient* zel = controls.HasZelViewer(slot) ? &controls.ZelViewer(slot) : nullptr;
    Im4ViewerClient* im4 = controls.HasCIM4V(slot) ? &controls.CIM4V(slot) : nullptr;
    if (regionMode == 0) {
        rec.DetectRegionCount = 0;
        controls.Cam(slot).MotionBlockCount(0);
        if (zel != nullptr) {
            zel->MotionBlockCount(0);
        }
        if (im4 != nullptr) {
            im4->MotionBlockCount(0);
        }
        WithOwnControl(controls, slot, rec.Protocol,
                       [bits](auto& own) { own.MotionDetectMode(bits); });
    } else if (c_.window.EditRegionCount <= 0) {
        // Detection by regions without a region detects nothing.
        rec.DetectRegionCount = 0;
        ImageControlClient& cam = controls.Cam(slot);
        cam.MotionBlockCount(0);
        cam.MotionDetectMode(0);
        if (zel != nullptr) {
            zel->MotionDetectMode(0);
            zel->MotionBlockCount(0);
        }
        if (im4 != nullptr) {
            im4->MotionDetectMode(0);
            im4->MotionBlockCount(0);
        }
    } else {
        SendRegions(slot, bits);
    }
    // The region mode list has two entries; a list without a choice counts
    // as regions, as the sending above did.
    rec.DetectMode = static_cast<std::int16_t>(regionMode == 0 ? 0 : 1);
    rec.Sensitivity = c_.form.ControlAs<QSlider>("sldSensitivity").value();
    WithOwnControl(controls, slot, rec.Protocol,
                   [&rec](auto& own) { own.MotionSensitivity(rec.Sensitivity); });
    return true;
}

void MotionPages::SendRegions(int slot, std::int32_t bits) {
    CameraRecord& rec = c_.state.Cameras(slot);
    CameraSlots& controls = c_.cameraSlots;
    const auto count =
        static_cast<std::int16_t>(std::min<int>(c_.window.EditRegionCount, kMotionRegions));
    rec.DetectRegionCount = count;
    // Regions above the count keep their rectangles; the count says how
    // many are used. The picture height is read again for every region,
    // and the count and the mode follow every region.
    for (int k = 1; k <= count; ++k) {
        const MotionRegion& region = rec.DetectRegions(k) = c_.window.EditRegions(k);
        WithOwnControl(controls, slot, rec.Protocol, [&](auto& own) {
            const MotionRegion sent = ScaleRegion(region, FactorOf(own));
            own.SetMotionBlock(k - 1, sent.Left, sent.Top, sent.Right, sent.Bottom);
            own.MotionBlockCount(count);
            own.MotionDetectMode(bits);
        });
    }
}

bool MotionPages::ApplyMotionFunction() {
    const std::optional<int> page = PageSlot("cboMotionFunction");
    if (!page) {
        return true;
    }
    const int slot = *page;
    CameraRecord& rec = c_.state.Cameras(slot);
    const frmMain& form = c_.form;
    // A family-4 camera drives a single output: its trigger 2 keeps what was
    // stored.
    const int triggers = rec.Protocol == 4 ? 1 : kOutputTriggers;
    if (rec.SupplyTrig) {
        for (int t = 1; t <= triggers; ++t) {
            const std::optional<std::int32_t> onTime = OnTime(t);
            if (!onTime) {
                return false;
            }
            OutputTriggerState& trigger = rec.Triggers(t);
            trigger.OnTime = *onTime;
            trigger.Enabled =
                CheckValue(form.ControlAs<QCheckBox>("chkInvokeOutputTrigger" + std::to_string(t)));
        }
    }
    rec.Alarm = CheckValue(form.ControlAs<QCheckBox>("chkAlarm"));
    rec.SendEmail = CheckValue(form.ControlAs<QCheckBox>("chkEMail"));
    rec.PlayMusic = CheckValue(form.ControlAs<QCheckBox>("chkPlayMusic"));
    rec.MusicFile = form.ControlAs<QLabel>("lblMusicFile").text().trimmed().toStdString();
    rec.MusicInterval = form.ControlAs<QComboBox>("cboMusicInterval").currentIndex() + 1;

    std::int32_t bits = AlarmActionBits(rec);
    if (rec.RecordMode == kRecordOnMotion) {
        bits |= kRecordOnMotionBit;
    }
    bool triggered = false;
    for (int t = 1; t <= triggers; ++t) {
        triggered = triggered || rec.Triggers(t).Enabled == 1;
    }
    if (triggered) {
        bits |= kOutputTriggerBit;
    }
    if (rec.DetectMode == 1 && rec.DetectRegionCount == 0) {
        bits = 0;
    }
    rec.MotionModeBits = bits;
    CameraSlots& controls = c_.cameraSlots;
    if (controls.HasCIM4V(slot)) {
        controls.CIM4V(slot).MotionDetectMode(bits);
    }
    if (controls.HasZelViewer(slot)) {
        controls.ZelViewer(slot).MotionDetectMode(bits);
    }
    controls.Cam(slot).MotionDetectMode(bits);
    return true;
}

std::optional<std::int32_t> MotionPages::OnTime(int t) {
    const auto& box = c_.form.ControlAs<QComboBox>("cboTriggerOnTime", t);
    // The list's one entry stands for 0: the output is held on.
    const int chosen = box.currentIndex();
    if (chosen >= 0 && box.currentText() == box.itemText(chosen)) {
        return 0;
    }
    const std::optional<std::int32_t> seconds = ParseOnTime(box.currentText().toStdString());
    if (!seconds) {
        RefuseOnTime(t);
    }
    return seconds;
}

void MotionPages::RefuseOnTime(int t) {
    c_.runtime.MsgBox(c_.texts.SettingMessages.at(kBadOnTime - 1), ui::vbExclamation + ui::vbOKOnly,
                      c_.state.AppTitle);
    auto& box = c_.form.ControlAs<QComboBox>("cboTriggerOnTime", t);
    // The page that holds the box to the front, the box with its whole text
    // selected in focus.
    KeyedTabs& pages = c_.form.tab();
    for (QWidget* page = box.parentWidget(); page != nullptr; page = page->parentWidget()) {
        const int index = pages.indexOf(page);
        if (index >= 0) {
            pages.setCurrentIndex(index);
            break;
        }
    }
    box.setFocus(Qt::OtherFocusReason);
    if (QLineEdit* text = box.lineEdit()) {
        text->selectAll();
    }
}

}  // namespace pv::viewer
