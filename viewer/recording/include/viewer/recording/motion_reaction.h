// What the viewer does when a camera reports motion: the motion row and the
// indicator, the alarm sound, the recording on motion and the output
// triggers; and the timers that end them again (the indicator after one to
// two seconds, the sound after the camera's interval, the motion recording
// 10 s after the last motion).
#pragma once

#include "pv/viewer/services/viewer_services.h"
#include "viewer/core/forms/viewer_context.h"
#include "viewer/recording/alarm_sound.h"
#include "viewer/recording/output_triggers.h"

namespace pv::viewer {

class RecordModes;
class Storage;
class EventLog;

// Which control reported the motion: the image control records after the
// sound starts, the two MPEG-4 controls before.
enum class MotionSource { ImageControl, ViewerControl, OutsideControl };

class MotionReactor {
public:
    MotionReactor(ViewerContext& context, const ViewerServices& services, EventLog& log,
                  Storage& storage, RecordModes& modes, AlarmSound& sound, OutputTriggers& triggers)
        : c_(context),
          services_(services),
          log_(log),
          storage_(storage),
          modes_(modes),
          sound_(sound),
          triggers_(triggers) {}

    // A run-time fault ends the rest of the reaction and goes to the caller.
    void React(int slot, MotionSource source);

    void tmrMotion_Timer(int slot);
    void tmrMotionLed_Timer();
    void tmrMusicLed_Timer();

private:
    void LightIndicator(int slot);
    void StartSound(int slot);
    void RecordOnMotion(int slot);

    ViewerContext& c_;
    const ViewerServices& services_;
    EventLog& log_;
    Storage& storage_;
    RecordModes& modes_;
    AlarmSound& sound_;
    OutputTriggers& triggers_;
};

}  // namespace pv::viewer
