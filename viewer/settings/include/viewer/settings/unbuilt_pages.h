// Pages whose controls are not filled yet: the loader shows the page's
// buttons, the change test finds nothing, and the apply is the recording
// subsystem's where it has one for the page. Each is replaced in the page
// table by the page's own class when that is built.
#pragma once

#include "viewer/settings/settings_page.h"
#include "viewer/settings/settings_window.h"

namespace pv::viewer {

template <int Buttons, bool (RecordingServices::*ApplyOnRecording)() = nullptr>
class UnbuiltPage : public SettingsPage {
public:
    explicit UnbuiltPage(PageContext& context) : p_(context) {}

    bool Load() override {
        p_.window.ShowButtons(Buttons);
        return true;
    }
    bool Apply() override {
        if constexpr (ApplyOnRecording != nullptr) {
            return (p_.services.recording->*ApplyOnRecording)();
        }
        return true;
    }

private:
    PageContext& p_;
};

}  // namespace pv::viewer
