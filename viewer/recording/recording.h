// The recording and alarm subsystem, offered to the others as
// RecordingServices. Recording, the alarm sound, the event log and the apply
// procedures of the recording pages are not built yet: these members do
// nothing (the apply procedures report nothing applied).
#pragma once

#include "pv/viewer/services/viewer_services.h"
#include "viewer/core/forms/viewer_context.h"

namespace pv::viewer {

class Recording : public RecordingServices {
public:
    Recording(ViewerContext& context, const ViewerServices& services);

    void StopMusic(int slot) override;
    void SaveLog(int position, int rows) override;
    void AddEvent(int slot, const std::string& event) override;
    void StopRecord(int slot) override;
    bool ApplyMotionSetting() override;
    bool ApplyMotionFunction() override;
    bool ApplySchedule() override;
    bool ApplyRecordSetting() override;

private:
    ViewerContext& c_;
    const ViewerServices& services_;
};

}  // namespace pv::viewer
