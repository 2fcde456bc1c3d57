#include "viewer/recording/recording.h"

namespace pv::viewer {

Recording::Recording(ViewerContext& context, const ViewerServices& services)
    : c_(context), services_(services), eventLog_(context) {}

void Recording::StopMusic(int) {}
void Recording::SaveLog(int position, int rows) {
    eventLog_.SaveLog(position, rows);
}
void Recording::AddEvent(int slot, const std::string& event) {
    eventLog_.AddEvent(slot, event);
}
void Recording::StopRecord(int) {}
bool Recording::CheckStorage(int) {
    return false;
}
bool Recording::CheckStorage2(int) {
    return false;
}
void Recording::MotionReaction(int) {}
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
