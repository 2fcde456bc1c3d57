// The settings pages subsystem, offered to the others as SettingsServices.
// The settings tree, the pages, their change tests and apply procedures are
// not built yet: these members do nothing (no page reports a change or is
// applied).
#pragma once

#include "pv/viewer/services/viewer_services.h"
#include "viewer/core/forms/viewer_context.h"

namespace pv::viewer {

class Settings : public SettingsServices {
public:
    Settings(ViewerContext& context, const ViewerServices& services);

    void BuildSettingTree() override;
    void LoadCameraListPage() override;
    bool PageChanged(const std::string& key) override;
    bool ApplyPage(const std::string& key) override;
    void DrawMotionRegions() override;

private:
    ViewerContext& c_;
    const ViewerServices& services_;
};

}  // namespace pv::viewer
