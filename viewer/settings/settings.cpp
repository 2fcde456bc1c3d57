/*
 * Puts the settings part of the viewer together and hands its calls on to a SettingsWindow. The
 * controls are laid out first, then the web view is made, the window is built on that view, and
 * the profiles on the window.
 */
#include "viewer/settings/settings.h"

#include "viewer/core/forms/frm_main.h"
#include "viewer/settings/page_layout.h"
#include "viewer/settings/web_page.h"

namespace pv::viewer {

namespace {

std::unique_ptr<WebPageView> MakeWebPage(ViewerContext& context, WebPageMaker make) {
    LayOutSettingPages(context.form);
    WebPage::LayOutPanel(context.form);
    // Without a maker, or without the placeholder control, a KeptWebPage is used, so that the
    // window still has a view to refer to.
    if (make != nullptr) {
        if (QWidget* placeholder = context.form.Control("WebBrowser1")) {
            return make(*placeholder);
        }
    }
    return std::make_unique<KeptWebPage>();
}

}  // namespace

Settings::Settings(ViewerContext& context, const ViewerServices& services, WebPageMaker makeWebPage)
    : c_(context),
      web_(MakeWebPage(context, makeWebPage)),
      window_(std::make_unique<SettingsWindow>(context, services, *web_)),
      pageContext_{context, services, *window_},
      profiles_(std::make_unique<Profiles>(pageContext_)) {}

Settings::~Settings() = default;

void Settings::BuildSettingTree() {
    window_->BuildSettingTree();
}

void Settings::LoadCameraListPage() {
    // Loads the page's values only; neither the shown tab nor the selected node changes here.
    window_->Page(kPageCameraList).Load();
}

bool Settings::PageChanged(const std::string& key) {
    return window_->PageChanged(key);
}

bool Settings::ApplyPage(const std::string& key) {
    return window_->ApplyPage(key);
}

void Settings::DrawMotionRegions() {}

}  // namespace pv::viewer
