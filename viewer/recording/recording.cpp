/*
 * Builds the parts that do the recording work, connects them to control events and form timers,
 * and passes its public calls on to them. The constructor registers handlers that hold a pointer
 * to this object, and the destructor takes them off again, so the object must stay at one address
 * for its whole life. Motion from the viewer and family-5 controls arrives through the router,
 * while that of the image control comes in through MotionReaction.
 */
#include "viewer/recording/recording.h"

#include "viewer/core/forms/control_clients.h"
#include "viewer/core/forms/control_event_router.h"
#include "viewer/core/forms/frm_main.h"

namespace pv::viewer {

// Members are built in the order the header declares them, not in the order of this list. Parts
// that are handed to others, such as storage_ and motion_ to modes_, therefore belong before their
// users there; destruction runs in reverse, so the users go first.
Recording::Recording(ViewerContext& context, const ViewerServices& services)
    : c_(context),
      eventLog_(context),
      storage_(context),
      motion_(context, services),
      modes_(context, services, storage_, motion_),
      fileChanges_(context, services, storage_),
      recordSettings_(context),
      playback_(context),
      sound_(context),
      triggers_(context),
      reaction_(context, services, eventLog_, storage_, modes_, sound_, triggers_),
      mail_(context),
      schedule_(context, modes_),
      motionPages_(context),
      scheduleApply_(context) {
    // The handlers use only the slot; the event's other values are ignored.
    c_.router.On(ControlKind::ZelViewer, kAviFileChange,
                 [this](int slot, std::span<const dispatch::Variant>) {
                     fileChanges_.ZelViewer_AviFileChange(slot);
                 });
    c_.router.On(ControlKind::Im4Viewer, kIm4RecordingSplit,
                 [this](int slot, std::span<const dispatch::Variant>) {
                     fileChanges_.CIM4V_FileChange(slot);
                 });
    // The viewer control's motion ends silently at a fault, the family-5
    // control's with a box.
    c_.router.On(ControlKind::ZelViewer, kZelOnMotion,
                 [this](int slot, std::span<const dispatch::Variant>) {
                     try {
                         // React singles out ImageControl only, so ViewerControl and
                         // OutsideControl take the same path: record first, then play the sound.
                         reaction_.React(slot, MotionSource::ViewerControl);
                     } catch (const std::exception&) {
                     }
                 });
    c_.router.On(ControlKind::Im4Viewer, kIm4MotionDetected,
                 [this](int slot, std::span<const dispatch::Variant>) {
                     try {
                         reaction_.React(slot, MotionSource::OutsideControl);
                     } catch (const std::exception&) {
                         c_.runtime.MsgBox("ErrOnMotion", ui::vbOKOnly, c_.state.AppTitle);
                     }
                 });
    // A fault of a control call ends the mail's handling; nothing is retried.
    c_.router.On(
        ControlKind::ZelViewer, kZelSendEmail,
        [this](int slot, std::span<const dispatch::Variant>) { mail_.ZelViewer_SendEmail(slot); });
    c_.router.On(ControlKind::Im4Viewer, kIm4MotionPictureReady,
                 [this](int slot, std::span<const dispatch::Variant>) {
                     mail_.CIM4V_MotionPictureReady(slot);
                 });
    frmMain& form = c_.form;
    form.tmrMotionLed.SetHandler(
        Boxed("Error_tmrMotionLed_Timer", [this] { reaction_.tmrMotionLed_Timer(); }));
    form.tmrMusicLed.SetHandler(
        Boxed("Error_tmrMusicLed_Timer", [this] { reaction_.tmrMusicLed_Timer(); }));
    // This tick has no box around it; SetOutputTrigger already swallows the exceptions of the
    // control calls it makes.
    form.tmrTrig.SetHandler([this] { triggers_.tmrTrig_Timer(); });
    form.tmrSchedule.SetHandler(
        Boxed("Error_tmrSchedule_Timer", [this] { schedule_.tmrSchedule_Timer(); }));
    for (int slot = 1; slot <= kCameraSlots; ++slot) {
        // The slot is captured by value, so each timer keeps its own number; a reference would
        // dangle once the loop has ended.
        form.tmrMotion(slot).SetHandler(
            Boxed("Error_tmrMotion_Timer", [this, slot] { reaction_.tmrMotion_Timer(slot); }));
    }
}

// Wraps a tick so that an exception ends in a message box and does not leave the timer's handler.
// The timer itself is not stopped, so later ticks still run after a fault.
std::function<void()> Recording::Boxed(std::string box, std::function<void()> tick) {
    // The text and the tick are moved into the closure, which outlives this call and so must own
    // them.
    return [this, box = std::move(box), tick = std::move(tick)] {
        try {
            tick();
        } catch (const std::exception&) {
            c_.runtime.MsgBox(box, ui::vbOKOnly, c_.state.AppTitle);
        }
    };
}

// Each handler set in the constructor needs its counterpart here; one left behind would call into
// a destroyed object.
Recording::~Recording() {
    c_.router.On(ControlKind::ZelViewer, kAviFileChange, nullptr);
    c_.router.On(ControlKind::Im4Viewer, kIm4RecordingSplit, nullptr);
    c_.router.On(ControlKind::ZelViewer, kZelOnMotion, nullptr);
    c_.router.On(ControlKind::Im4Viewer, kIm4MotionDetected, nullptr);
    c_.router.On(ControlKind::ZelViewer, kZelSendEmail, nullptr);
    c_.router.On(ControlKind::Im4Viewer, kIm4MotionPictureReady, nullptr);
    frmMain& form = c_.form;
    for (FormTimer* timer :
         {&form.tmrMotionLed, &form.tmrMusicLed, &form.tmrTrig, &form.tmrSchedule}) {
        // Stopped before the handler is taken away, so that no timer runs without one.
        timer->SetEnabled(false);
        timer->SetHandler(nullptr);
    }
    for (int slot = 1; slot <= kCameraSlots; ++slot) {
        form.tmrMotion(slot).SetEnabled(false);
        form.tmrMotion(slot).SetHandler(nullptr);
    }
}

void Recording::StopMusic(int slot) {
    sound_.StopMusic(slot);
}
void Recording::SaveLog(int position, int rows) {
    eventLog_.SaveLog(position, rows);
}
void Recording::AddEvent(int slot, const std::string& event) {
    eventLog_.AddEvent(slot, event);
}
bool Recording::StartRecord(int slot, std::int32_t recordMode) {
    return modes_.StartRecord(slot, recordMode);
}
void Recording::StopRecord(int slot) {
    modes_.StopRecord(slot);
}
// For the three Toggle methods slot 0 means the current camera; StartRecord and StopRecord use the
// slot as given.
void Recording::ToggleManualRecord(int slot) {
    modes_.ToggleManualRecord(slot);
}
void Recording::ToggleScheduleRecord(int slot) {
    modes_.ToggleScheduleRecord(slot);
}
void Recording::ToggleMotionRecord(int slot) {
    modes_.ToggleMotionRecord(slot);
}
bool Recording::CheckStorage(int slot) {
    return storage_.CheckStorage(slot);
}
bool Recording::CheckStorage2(int slot) {
    return storage_.CheckStorage2(slot);
}
// Naming ImageControl as the source makes the sound start before the recording.
void Recording::MotionReaction(int slot) {
    reaction_.React(slot, MotionSource::ImageControl);
}
// Only sends the command: OutputOn and OnSince stay as they are, so tmrTrig_Timer does not time an
// output switched on this way.
void Recording::SetOutputTrigger(int slot, int output, bool on) {
    triggers_.SetOutputTrigger(slot, output, on);
}
void Recording::ShowPlaybackMenu() {
    playback_.ShowPlaybackMenu();
}
bool Recording::ApplyMotionSetting() {
    return motionPages_.ApplyMotionSetting();
}
bool Recording::ApplyMotionFunction() {
    return motionPages_.ApplyMotionFunction();
}
bool Recording::ApplySchedule() {
    return scheduleApply_.ApplySchedule();
}
// False means that no storage folder was ticked; the settings and the controls are then unchanged.
bool Recording::ApplyRecordSetting() {
    return recordSettings_.ApplyRecordSetting();
}

}  // namespace pv::viewer
