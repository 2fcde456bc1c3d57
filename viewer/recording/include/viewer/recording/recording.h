// The recording and alarm subsystem, offered to the others as
// RecordingServices. The event log is built; recording, the storage checks,
// the motion reaction, the alarm sound and the apply procedures of the
// recording pages are not built yet: these members do nothing (the storage
// checks find no room, the apply procedures report nothing applied).
#pragma once

#include "pv/viewer/services/viewer_services.h"
#include "viewer/core/forms/viewer_context.h"
#include "viewer/recording/event_log.h"

namespace pv::viewer {

class Recording : public RecordingServices {
public:
    Recording(ViewerContext& context, const ViewerServices& services);

    void StopMusic(int slot) override;
    void SaveLog(int position, int rows) override;
    void AddEvent(int slot, const std::string& event) override;
    void StopRecord(int slot) override;
    bool CheckStorage(int slot) override;
    bool CheckStorage2(int slot) override;
    void MotionReaction(int slot) override;
    bool ApplyMotionSetting() override;
    bool ApplyMotionFunction() override;
    bool ApplySchedule() override;
    bool ApplyRecordSetting() override;

private:
    ViewerContext& c_;
    const ViewerServices& services_;
    EventLog eventLog_;
};

}  // namespace pv::viewer
