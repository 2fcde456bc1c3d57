#include "viewer/recording/recording.h"

namespace pv::viewer {

Recording::Recording(ViewerContext& context, const ViewerServices& services)
    : c_(context), services_(services) {}

void Recording::StopMusic(int) {}
void Recording::SaveLog(int, int) {}
void Recording::AddEvent(int, const std::string&) {}
void Recording::StopRecord(int) {}
bool Recording::ApplyMotionSetting() {
    return false;
}
bool Recording::ApplyMotionFunction() {
    return false;
}
bool Recording::ApplySchedule() {
    return false;
}
bool Recording::ApplyRecordSetting() {
    return false;
}

}  // namespace pv::viewer
