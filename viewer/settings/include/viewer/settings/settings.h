// The settings pages subsystem, offered to the others as SettingsServices:
// the settings window (tree, pages, change tests and applies) and the camera
// profiles.
#pragma once

#include <memory>

#include "pv/viewer/services/viewer_services.h"
#include "viewer/core/forms/viewer_context.h"
#include "viewer/settings/profiles.h"
#include "viewer/settings/settings_window.h"
#include "viewer/settings/web_page_view.h"

namespace pv::viewer {

class Settings : public SettingsServices {
public:
    // Without `makeWebPage` the web page's addresses are only kept
    // (KeptWebPage), as on the headless harness.
    Settings(ViewerContext& context, const ViewerServices& services,
             WebPageMaker makeWebPage = nullptr);
    ~Settings() override;

    void BuildSettingTree() override;
    void LoadCameraListPage() override;
    bool PageChanged(const std::string& key) override;
    bool ApplyPage(const std::string& key) override;
    void DrawMotionRegions() override;

    SettingsWindow& Window() { return *window_; }
    Profiles& CameraProfiles() { return *profiles_; }
    WebPageView& Web() { return *web_; }

private:
    ViewerContext& c_;
    std::unique_ptr<WebPageView> web_;
    std::unique_ptr<SettingsWindow> window_;
    PageContext pageContext_;
    std::unique_ptr<Profiles> profiles_;
};

}  // namespace pv::viewer
