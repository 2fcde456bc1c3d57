// Page 13: the event lists of the cameras, one per list position; the
// camera choice shows the list of the chosen position.
#pragma once

#include <QMetaObject>

#include "viewer/settings/settings_page.h"

namespace pv::viewer {

class LogPage : public SettingsPage {
public:
    explicit LogPage(PageContext& context);
    ~LogPage() override;
    // False when there is no camera (after its message).
    bool Load() override;
    // The camera choice's Click: shows the event list of entry `index`.
    void ChooseCamera(int index);
    // The list position whose event list shows (1 to 16).
    int ShownList() const { return shown_; }

private:
    PageContext& p_;
    int shown_ = 1;
    QMetaObject::Connection choice_;
};

}  // namespace pv::viewer
