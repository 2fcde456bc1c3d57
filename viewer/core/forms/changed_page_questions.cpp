#include "viewer/core/forms/changed_page_questions.h"

namespace pv::viewer {

namespace {

// [frmSetting] Message2: apply the changes of this page?
constexpr std::size_t kApplyChangesQuestion = 1;

bool OperatorWantsApply(ViewerContext& c) {
    return c.runtime.MsgBox(c.texts.SettingMessages[kApplyChangesQuestion], ui::vbYesNo,
                            c.state.AppTitle) == ui::vbYes;
}

}  // namespace

bool OfferToApplyChangedPage(ViewerContext& c, SettingsServices& settings) {
    MainWindowVariables& w = c.window;
    // The key is read once: applying a page does not move to another.
    const std::string key = w.CurrentPageKey;
    if (w.RegionsChanged) {
        if (OperatorWantsApply(c)) {
            settings.ApplyPage(key);
        }
        w.RegionsChanged = false;
    }
    if (settings.PageChanged(key)) {
        if (OperatorWantsApply(c) && !settings.ApplyPage(key)) {
            return false;
        }
        w.RegionsChanged = false;
    }
    return true;
}

}  // namespace pv::viewer
