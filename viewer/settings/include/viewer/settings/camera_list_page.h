// Page 1, the camera list: one row per camera in use (camera_list_rows.h),
// and Enter in the address or port box of the address tab adds the typed
// camera as the tab's Add button does. The rows' check boxes and the other
// buttons belong to the camera management; Open and Save as to the
// profiles. Its apply writes the camera profile.
#pragma once

#include <QMetaObject>

#include <vector>

#include "viewer/settings/settings_page.h"

namespace pv::viewer {

class CameraListPage : public SettingsPage {
public:
    explicit CameraListPage(PageContext& context);
    ~CameraListPage() override;

    bool Load() override;
    // Writes the camera profile to the file in use; false when it could not
    // be written (the file on disk stays as it was).
    bool Apply() override;
    // The page's own apply, which changes nothing.
    static bool Apply0() { return true; }

private:
    PageContext& p_;
    std::vector<QMetaObject::Connection> connections_;
};

}  // namespace pv::viewer
