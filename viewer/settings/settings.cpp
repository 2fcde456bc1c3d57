#include "viewer/settings/settings.h"

namespace pv::viewer {

Settings::Settings(ViewerContext& context, const ViewerServices& services)
    : c_(context), services_(services) {}

void Settings::BuildSettingTree() {}
void Settings::LoadCameraListPage() {}
bool Settings::PageChanged(const std::string&) {
    return false;
}
bool Settings::ApplyPage(const std::string&) {
    return false;
}
void Settings::DrawMotionRegions() {}

}  // namespace pv::viewer
