// Page 12, the pan/tilt point list: the tree never offers it, and its
// controls have no behaviour; its loader only empties the camera choice.
#pragma once

#include "viewer/settings/settings_page.h"

namespace pv::viewer {

class PanTiltPage : public SettingsPage {
public:
    explicit PanTiltPage(PageContext& context) : p_(context) {}
    bool Load() override;

private:
    PageContext& p_;
};

}  // namespace pv::viewer
