// Page 2, the camera's own web pages: a camera choice and the browser on the
// main window's "Web" panel, which covers the whole view area; Reload
// reloads the page, Back returns to the camera list.
#pragma once

#include <QMetaObject>

#include <vector>

#include "viewer/settings/settings_page.h"

namespace pv::viewer {

class frmMain;

class WebPage : public SettingsPage {
public:
    explicit WebPage(PageContext& context);
    ~WebPage() override;

    bool Load() override;
    // The camera choice's Click: opens the page of the camera of entry `index`.
    void ChooseCamera(int index);
    void Reload();
    void BackToSettings();
    // The browser over nearly the whole "Web" panel, the camera choice and
    // the two buttons along its top.
    static void LayOutPanel(frmMain& form);

private:
    PageContext& p_;
    std::vector<QMetaObject::Connection> connections_;
};

}  // namespace pv::viewer
