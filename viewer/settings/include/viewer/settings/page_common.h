// What the settings pages share: the buttons a loader shows, the camera
// choice lists of the per-camera pages, the pages' messages, the fall-back
// when there is no camera, the question before edits are left and the mark
// that a page is being filled.
#pragma once

#include <functional>
#include <string>

#include "platform/ui/runtime.h"
#include "pv/viewer/services/viewer_services.h"
#include "viewer/core/forms/viewer_context.h"

class QComboBox;
class QKeyEvent;
class QObject;
class QWidget;

namespace pv::viewer {

// The settings window's three buttons below the pages.
void ShowPageButtons(const frmMain& form, bool apply, bool open, bool saveAs);

// Fills a camera choice with positions 1 to CamCount (each the position's
// camera ID text, five blanks, the camera's server name) and enables it; no
// entry is chosen and the list's handler does not run.
void FillCameraChoice(QComboBox& list, const GlobalState& state);

// The slot at list position `position` (1 to CamCount); 0 when none.
int SlotOfPosition(const GlobalState& state, int position);

// The slot named by entry `index` of a page's camera choice, when that is
// another camera than the one the page shows; 0 otherwise.
int NewlyChosenSlot(const ViewerContext& c, int index);

// Message `number` of the settings pages, titled with the application title.
ui::MsgBoxResult SettingMessage(ViewerContext& c, std::size_t number, int style);

// With no camera: the camera list page's node selected and expanded, the
// tree in focus, the no-camera message; true then.
bool NoCameraFallback(ViewerContext& c);

// The page's edits were not applied: asks, and on Yes applies the current
// page (the camera shown so far).
void OfferApply(ViewerContext& c, const ViewerServices& services);

// Runs `handler` for each key press (or release) the widget receives, as
// long as `owner` lives; the key is dropped when the handler returns true.
void WatchKeys(QWidget& widget, QObject& owner, bool releases,
               std::function<bool(QKeyEvent&)> handler);

// PageLoading set for a scope, put back as it was afterwards.
class PageLoadingScope {
public:
    explicit PageLoadingScope(MainWindowVariables& window)
        : window_(window), before_(window.PageLoading) {
        window_.PageLoading = true;
    }
    ~PageLoadingScope() { window_.PageLoading = before_; }
    PageLoadingScope(const PageLoadingScope&) = delete;
    PageLoadingScope& operator=(const PageLoadingScope&) = delete;

private:
    MainWindowVariables& window_;
    bool before_;
};

}  // namespace pv::viewer
