// The question a changed settings page raises when the setting mode is left
// or the program ends: asked once when a motion region was edited, and once
// more while the page still differs from the stored settings. Yes applies
// the page shown.
#pragma once

#include "pv/viewer/services/settings_services.h"
#include "viewer/core/forms/viewer_context.h"

namespace pv::viewer {

// False when the operator chose to apply the page and the page refused (it
// stays shown, its changes kept); true otherwise, with the region edit flag
// cleared.
bool OfferToApplyChangedPage(ViewerContext& context, SettingsServices& settings);

}  // namespace pv::viewer
