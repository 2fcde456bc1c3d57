#include "viewer/cameras/cameras.h"

namespace pv::viewer {

Cameras::Cameras(ViewerContext& context, const ViewerServices& services)
    : c_(context), services_(services) {}

void Cameras::InitialCamSetting() {}
void Cameras::PutSettingToCamera(int) {}
void Cameras::CamStart(int, bool) {}
void Cameras::CamStop(int) {}
void Cameras::ImageEvent(int, std::int32_t) {}
void Cameras::AddCamera(int) {}
std::string Cameras::NextFreeListKey(const QTreeWidget&) {
    return {};
}

}  // namespace pv::viewer
