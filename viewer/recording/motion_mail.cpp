/*
 * Mails the picture of a motion event, at most one attempt per mail interval and one mail in
 * flight. Both control events end in Send, which differs only in whose picture file it locks.
 * MailSending and LastMailTime in the camera record carry the state from one event to the next.
 */
#include "viewer/recording/motion_mail.h"

#include <filesystem>
#include <system_error>

#include "viewer/core/forms/camera_slots.h"
#include "viewer/core/forms/mail_picture.h"
#include "viewer/recording/whole_seconds.h"

namespace pv::viewer {

void MotionMail::ZelViewer_SendEmail(int slot) {
    Send(slot, Writer::ViewerControl);
}

void MotionMail::CIM4V_MotionPictureReady(int slot) {
    Send(slot, Writer::OutsideControl);
}

void MotionMail::Send(int slot, Writer writer) {
    if (c_.window.IgnoreCameraEvents) {
        return;
    }
    CameraRecord& rec = c_.state.Cameras(slot);
    if (rec.SendEmail != 1) {
        return;
    }
    const DateTime now = WholeSecondsNow(c_.runtime);
    // A default LastMailTime means no attempt yet, so neither the time-out nor the interval
    // applies.
    const bool mailedBefore = rec.LastMailTime != DateTime{};
    const std::int64_t since = WholeSecondsBetween(rec.LastMailTime, now);
    if (rec.MailSending && mailedBefore && since > kMailResultBound.count()) {
        // The control never reported this mail: take the lock away.
        Lock(slot, writer, false);
        rec.MailSending = false;
    }
    // With an interval of 60, an event 59 seconds after the last attempt is dropped and one at 60
    // goes on.
    if (mailedBefore && since <= c_.state.MailIntervalTime - 1) {
        return;
    }
    if (rec.MailSending) {
        return;
    }
    // Stamped before the picture is looked for, so an attempt without a picture also uses up the
    // interval.
    rec.LastMailTime = now;
    const std::filesystem::path picture = MailPicturePath(c_.state.DataFolder, rec.ServerName);
    std::error_code error;
    if (!std::filesystem::exists(picture, error)) {
        return;
    }
    // The image control sends the mail even when an MPEG-4 control wrote the picture.
    ImageControlClient& cam = c_.cameraSlots.Cam(slot);
    cam.EMailFileName(picture.string());
    Lock(slot, writer, true);
    rec.MailSending = true;
    cam.SendEmail();
}

void MotionMail::Lock(int slot, Writer writer, bool locked) {
    if (writer == Writer::ViewerControl) {
        c_.cameraSlots.ZelViewer(slot).LockEmailFile(locked);
    } else {
        c_.cameraSlots.CIM4V(slot).MailingMotionPicture(locked);
    }
}

}  // namespace pv::viewer
