// What the other subsystems use of the settings pages: the settings tree, the
// camera list page, the change test and the apply of a page, and the region
// editor's drawing.
#pragma once

#include <string>

namespace pv::viewer {

class SettingsServices {
public:
    virtual ~SettingsServices() = default;

    // Fills the settings tree with the node "root" and the page nodes.
    virtual void BuildSettingTree() = 0;
    // Fills the camera list page (page 1).
    virtual void LoadCameraListPage() = 0;
    // True when the page with that key holds values that differ from the
    // stored settings.
    virtual bool PageChanged(const std::string& key) = 0;
    // Applies the page with that key and saves the general settings.
    virtual bool ApplyPage(const std::string& key) = 0;
    // Draws the regions over the region editor's picture.
    virtual void DrawMotionRegions() = 0;
};

}  // namespace pv::viewer
