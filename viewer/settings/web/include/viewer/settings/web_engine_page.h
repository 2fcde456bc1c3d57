// The browser of the settings' web page in the program: a Qt WebEngine view
// in the place of the "Web" panel's picture. Only this library links the
// browser engine.
#pragma once

#include <memory>

#include "viewer/settings/web_page_view.h"

namespace pv::viewer {

// Before the application object exists: what the browser engine needs of
// it (contexts shared between the engine's views).
void PrepareWebEngine();

// A WebPageMaker: the browser in place of `placeholder`, which it hides.
std::unique_ptr<WebPageView> MakeEngineWebPage(QWidget& placeholder);

}  // namespace pv::viewer
