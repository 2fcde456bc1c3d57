/*
 * Shared helpers of the settings pages: they fill the camera choice, turn list positions into
 * camera slots, watch keys and show the common messages. A page fills its list, lets
 * NewlyChosenSlot filter each change, and calls OfferApply before edits are lost. List indexes
 * start at 0, positions at 1, and slot 0 means that there is no camera to load.
 */
#include "viewer/settings/page_common.h"

#include "viewer/settings/camera_choice.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTreeWidget>

#include "viewer/core/forms/frm_main.h"
#include "viewer/core/forms/keyed_tree.h"

namespace pv::viewer {

namespace {

// [frmSetting] messages: apply the changed page?; there is no camera.
constexpr std::size_t kApplyChanges = 2;
// Message numbers start at 1, while the page number below is a direct index into SettingPageKeys.
constexpr std::size_t kNoCamera = 3;
// The settings page of the camera list.
constexpr std::size_t kCameraListPage = 1;

class KeyWatch : public QObject {
public:
    KeyWatch(QObject& owner, bool releases, std::function<bool(QKeyEvent&)> handler)
        : QObject(&owner), releases_(releases), handler_(std::move(handler)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type wanted = releases_ ? QEvent::KeyRelease : QEvent::KeyPress;
        if (event->type() == wanted) {
            // A true result from the handler stops the event before the widget sees it.
            return handler_(static_cast<QKeyEvent&>(*event));
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool releases_;
    std::function<bool(QKeyEvent&)> handler_;
};

}  // namespace

void WatchKeys(QWidget& widget, QObject& owner, bool releases,
               std::function<bool(QKeyEvent&)> handler) {
    // A filter that ends with its owner leaves the widget's filter list.
    widget.installEventFilter(new KeyWatch(owner, releases, std::move(handler)));
}

void ShowPageButtons(const frmMain& form, bool apply, bool open, bool saveAs) {
    form.ControlAs<QPushButton>("cmdApply").setVisible(apply);
    form.ControlAs<QPushButton>("cmdOpen").setVisible(open);
    form.ControlAs<QPushButton>("cmdSaveAs").setVisible(saveAs);
}

void FillCameraChoice(QComboBox& list, const GlobalState& state) {
    const QSignalBlocker quiet(list);
    list.clear();
    for (int position = 1; position <= state.CamCount && position <= kCameraSlots; ++position) {
        list.addItem(QString::fromStdString(CameraChoiceText(state, position)));
    }
    // Adding to an empty box chooses its first entry by itself. Going back to -1 makes the
    // caller's later choice of 0 a change that signals.
    list.setCurrentIndex(-1);
    list.setEnabled(true);
}

int SlotOfPosition(const GlobalState& state, int position) {
    return position > state.CamCount ? 0 : SlotAtPosition(state, position);
}

int NewlyChosenSlot(const ViewerContext& c, int index) {
    const int position = index + 1;
    // Choosing index 2 while PageCamera is 3 gives 0, so the page keeps its edits instead of
    // loading the same camera again.
    return position == c.window.PageCamera ? 0 : SlotOfPosition(c.state, position);
}

ui::MsgBoxResult SettingMessage(ViewerContext& c, std::size_t number, int style) {
    // at() throws for a number outside the texts, 0 included.
    return c.runtime.MsgBox(c.texts.SettingMessages.at(number - 1), style, c.state.AppTitle);
}

// True means that the caller must stop loading its page: the tree has been moved to the camera
// list and the user told why.
bool NoCameraFallback(ViewerContext& c) {
    if (c.state.CamCount >= 1) {
        return false;
    }
    QTreeWidget& tree = c.form.treSetting();
    if (QTreeWidgetItem* node = NodeByKey(tree, c.texts.SettingPageKeys[kCameraListPage])) {
        tree.setCurrentItem(node);
        node->setExpanded(true);
    }
    tree.setFocus(Qt::OtherFocusReason);
    SettingMessage(c, kNoCamera, ui::vbOKOnly);
    return true;
}

void OfferApply(ViewerContext& c, const ViewerServices& services) {
    // Any answer but Yes applies nothing, and the caller goes on either way.
    if (SettingMessage(c, kApplyChanges, ui::vbYesNo) == ui::vbYes) {
        services.settings->ApplyPage(c.window.CurrentPageKey);
    }
}

}  // namespace pv::viewer
