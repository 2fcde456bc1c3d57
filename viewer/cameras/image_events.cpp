/*
 * Carries out what an image control's event code means for its camera slot. GetImageEvent is the
 * way in and the place where exceptions stop. Handle looks the code up in a table, writes the
 * connection state first, and then either hands over to the routine for a split, a shortage, a
 * snapshot or motion, or runs the common steps: log row, panel picture, recording, mail picture,
 * status panel. The camera record is the state these steps share.
 */
#include "viewer/cameras/image_events.h"

#include <QLabel>
#include <QPixmap>

#include <exception>
#include <filesystem>
#include <string>
#include <system_error>

#include "viewer/cameras/settings_values.h"
#include "viewer/core/forms/camera_slots.h"
#include "viewer/core/forms/frm_main.h"

namespace pv::viewer {

namespace {

using ui::Milliseconds;

// How long a split restart waits for the other controls to finish opening a
// recording before it starts this one all the same: 40 rounds of 50 ms.
constexpr int kInitRecRounds = 40;

// The range 41 to 57 has to agree with the default branch of EffectOfImageEvent: Handle returns
// early for a code without an effect, so such a code would never reach the release of the mail
// picture.
bool IsMailResult(std::int32_t code) {
    return code == 17 || code == 18 || code == 19 || (code >= 41 && code <= 57);
}

}  // namespace

// An effect with no members set differs from std::nullopt: with the first, Handle still runs the
// code's own steps, with the second it stops at once. Code 50, for example, gives message 3,
// leaves Connected alone and asks for no refresh.
std::optional<ImageEventEffect> EffectOfImageEvent(std::int32_t code) {
    switch (code) {
        case 0:
            return ImageEventEffect{16, false, true};
        case 2:
            return ImageEventEffect{14, true, true};
        // The control lost a camera that had sent pictures and tries again:
        // the camera is shown disconnected until its next first picture.
        case 3:
            return ImageEventEffect{16, false, true};
        case 6:
        case 12:
        case 14:
        case 15:
            return ImageEventEffect{};
        case 11:
            return ImageEventEffect{1, std::nullopt, true};
        case 17:
            return ImageEventEffect{3, std::nullopt, false};
        case 18:
            // Nothing is logged, but the effect must exist so that Handle gets as far as
            // ReleaseMailPicture.
            return ImageEventEffect{};
        case 19:
            return ImageEventEffect{4, std::nullopt, false};
        case 20:
            return ImageEventEffect{5, std::nullopt, false};
        case 21:
            return ImageEventEffect{6, std::nullopt, false};
        case 22:
            return ImageEventEffect{8, std::nullopt, true};
        case 28:
            return ImageEventEffect{10, std::nullopt, true};
        case 29:
            return ImageEventEffect{11, std::nullopt, true};
        case 1000:
            return ImageEventEffect{9, std::nullopt, false};
        default:
            if (code >= 41 && code <= 57) {
                return ImageEventEffect{3, std::nullopt, false};
            }
            return std::nullopt;
    }
}

void ImageEvents::GetImageEvent(int slot, std::int32_t code) {
    if (c_.window.IgnoreCameraEvents) {
        return;
    }
    try {
        Handle(slot, code);
    } catch (const std::exception&) {
        // Steps done before the exception stay done; a Connected value already written is not
        // taken back.
        c_.runtime.MsgBox("ErrGetImageEvent", ui::vbOKOnly, c_.state.AppTitle);
    }
}

void ImageEvents::Log(int slot, int message) {
    // Messages count from 1 and the texts from 0, so message 16 reads entry 15. A number outside
    // the texts throws and ends in GetImageEvent's box.
    services_.recording->AddEvent(slot, c_.texts.EventTexts.at(message - 1));
}

void ImageEvents::Handle(int slot, std::int32_t code) {
    const std::optional<ImageEventEffect> effect = EffectOfImageEvent(code);
    if (!effect) {
        return;
    }
    CameraRecord& rec = c_.state.Cameras(slot);
    // Tests whether a value is present, not the value itself: a present false marks the camera
    // disconnected, an absent one changes nothing.
    if (effect->connected) {
        rec.Connected = *effect->connected;
    }
    // The codes that return here skip all the common steps below, so each routine does its own
    // logging and refreshing.
    switch (code) {
        case 6:
            services_.recording->MotionReaction(slot);
            return;
        case 12:
            RestartAfterSplit(slot);
            return;
        case 14:
            RestartAfterShortage(slot);
            return;
        case 15:
            SnapshotDone(slot);
            return;
        case 28:
        case 29:
            services_.commands->RefreshStatusPanel();
            Log(slot, *effect->logMessage);
            return;
        default:
            break;
    }
    if (effect->logMessage) {
        Log(slot, *effect->logMessage);
    }
    if (code == 0 || code == 3) {
        // No picture stays on the panel of a camera that is not reached.
        c_.form.PicCam(slot).clear();
    }
    // Code 11 ends only the recording; code 22 also stops the camera.
    if (code == 11) {
        services_.recording->StopRecord(slot);
    } else if (code == 22) {
        services_.recording->StopRecord(slot);
        start_.CamStop(slot);
    } else if (code == 19) {
        // With the error code overload, a file that is missing or cannot be deleted does not
        // throw, so the mail picture is still released below.
        std::error_code ignored;
        std::filesystem::remove(MailPicturePath(c_.state.DataFolder, rec.ServerName), ignored);
    }
    if (IsMailResult(code)) {
        ReleaseMailPicture(slot);
    }
    if (effect->refreshStatus) {
        services_.commands->RefreshStatusPanel();
    }
}

void ImageEvents::RestartAfterSplit(int slot) {
    if (services_.recording->CheckStorage2(slot)) {
        // The pauses add up to at most 40 x 50 ms = 2 s. Each round scans the slots from 1, this
        // one included, up to the first that is still opening a recording; when none is, recording
        // starts without a pause.
        for (int round = 0; round < kInitRecRounds; ++round) {
            bool initialising = false;
            for (int other = 1; other <= CameraSlots::kSlots && !initialising; ++other) {
                initialising = c_.cameraSlots.Cam(other).DuringInitRec();
            }
            if (!initialising) {
                break;
            }
            c_.runtime.Sleep(Milliseconds(50));
        }
        c_.cameraSlots.Cam(slot).StartRecording();
        services_.commands->RefreshStatusPanel();
        return;
    }
    Log(slot, 2);
    c_.state.Cameras(slot).IsRecording = false;
    services_.recording->StopRecord(slot);
    services_.commands->RefreshStatusPanel();
}

// Unlike after a split, recording starts without waiting for other controls, and a failed storage
// check logs message 1 instead of 2.
void ImageEvents::RestartAfterShortage(int slot) {
    if (services_.recording->CheckStorage(slot)) {
        c_.cameraSlots.Cam(slot).StartRecording();
        services_.commands->RefreshStatusPanel();
        return;
    }
    Log(slot, 1);
    c_.state.Cameras(slot).IsRecording = false;
    services_.recording->StopRecord(slot);
    services_.commands->RefreshStatusPanel();
}

void ImageEvents::SnapshotDone(int slot) {
    // A reference, so clearing it below changes the window's own flag: one request takes one
    // picture, and the next snapshot is logged as message 7 again.
    bool& wanted = c_.window.EditorPictureWanted(slot);
    if (!wanted) {
        Log(slot, 7);
        return;
    }
    wanted = false;
    const std::filesystem::path picture =
        c_.state.DataFolder / ("temp" + std::to_string(slot) + ".jpg");
    // The cast gives null when the control is not a label, and the picture is then left out.
    if (auto* box = qobject_cast<QLabel*>(c_.form.Control("picMotion"))) {
        box->setPixmap(QPixmap(QString::fromStdString(picture.string())));
    }
    if (c_.state.Cameras(slot).DetectMode == 1) {
        services_.settings->DrawMotionRegions();
    }
}

// A mail result ends the viewer's hold on the mail picture of a family-3 or
// family-5 camera. A mail that never started (18) ends it as well, or the
// camera would mail no motion picture again for the rest of the run.
void ImageEvents::ReleaseMailPicture(int slot) {
    CameraRecord& rec = c_.state.Cameras(slot);
    // For other families neither the control nor MailSending is touched.
    if (rec.Protocol == 3) {
        c_.cameraSlots.ZelViewer(slot).LockEmailFile(false);
        rec.MailSending = false;
    } else if (rec.Protocol == 5) {
        c_.cameraSlots.CIM4V(slot).MailingMotionPicture(false);
        rec.MailSending = false;
    }
}

}  // namespace pv::viewer
