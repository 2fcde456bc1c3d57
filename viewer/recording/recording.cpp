#include "viewer/recording/recording.h"

#include "viewer/core/forms/control_clients.h"
#include "viewer/core/forms/control_event_router.h"

namespace pv::viewer {

Recording::Recording(ViewerContext& context, const ViewerServices& services)
    : c_(context),
      eventLog_(context),
      storage_(context),
      motion_(context, services),
      modes_(context, services, storage_, motion_),
      fileChanges_(context, services, storage_),
      recordSettings_(context),
      playback_(context) {
    c_.router.On(ControlKind::ZelViewer, kAviFileChange,
                 [this](int slot, std::span<const dispatch::Variant>) {
                     fileChanges_.ZelViewer_AviFileChange(slot);
                 });
    c_.router.On(ControlKind::Im4Viewer, kIm4RecordingSplit,
                 [this](int slot, std::span<const dispatch::Variant>) {
                     fileChanges_.CIM4V_FileChange(slot);
                 });
}

Recording::~Recording() {
    c_.router.On(ControlKind::ZelViewer, kAviFileChange, nullptr);
    c_.router.On(ControlKind::Im4Viewer, kIm4RecordingSplit, nullptr);
}

void Recording::StopMusic(int) {}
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
void Recording::MotionReaction(int) {}
void Recording::SetOutputTrigger(int, int, bool) {}
void Recording::ShowPlaybackMenu() {
    playback_.ShowPlaybackMenu();
}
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
    return recordSettings_.ApplyRecordSetting();
}

}  // namespace pv::viewer
