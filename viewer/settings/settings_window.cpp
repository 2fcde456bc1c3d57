/*
 * Drives the settings area: it builds the tree of pages, answers clicks on the tree and on Apply,
 * and makes, loads, shows and applies the pages. Each node carries its page number and its key
 * text. A click runs NodeClick, which offers to apply the changes of the page being left and then
 * lets OpenPage load and show the new one. CurrentPageKey, RegionsChanged and PageCamera, kept in
 * the window variables, carry the state from one click to the next. BuildSettingTree must run
 * before nodes can be selected or expanded; on an empty tree those calls do nothing.
 */
#include "viewer/settings/settings_window.h"

#include <QPushButton>
#include <QTreeWidget>

#include <stdexcept>

#include "platform/ui/entry_point.h"
#include "pv/viewer/core/general_settings.h"
#include "viewer/core/forms/frm_main.h"
#include "viewer/core/forms/keyed_tree.h"
#include "viewer/settings/busy_flag.h"

namespace pv::viewer {

namespace {

// [frmSetting] Message2: apply the changes of this page? Message3: there is
// no camera yet.
constexpr std::size_t kApplyChangesQuestion = 1;
// These two are indexes from zero, one less than the message numbers.
constexpr std::size_t kNoCameraMessage = 2;
constexpr char kRootKey[] = "root";

QString Text(const std::string& text) {
    return QString::fromStdString(text);
}

}  // namespace

SettingsWindow::SettingsWindow(ViewerContext& context, const ViewerServices& services,
                               WebPageView& web)
    : c_(context), services_(services), web_(web), context_{context, services, *this} {
    QTreeWidget& tree = c_.form.treSetting();
    connections_.push_back(
        QObject::connect(&tree, &QTreeWidget::itemClicked, [this](QTreeWidgetItem* node, int) {
            if (node != nullptr) {
                ui::RunGuarded("treSetting_NodeClick", [&] { NodeClick(*node); });
            }
        }));
    auto& apply = c_.form.ControlAs<QPushButton>("cmdApply");
    connections_.push_back(QObject::connect(&apply, &QPushButton::clicked, [this] {
        ui::RunGuarded("cmdApply_Click", [&] { ApplyClick(); });
    }));
}

// The handlers capture this and were connected without a receiver object, so Qt would not cut them
// when the window is destroyed.
SettingsWindow::~SettingsWindow() {
    for (const QMetaObject::Connection& connection : connections_) {
        QObject::disconnect(connection);
    }
}

const PageEntry& SettingsWindow::Entry(int page) const {
    for (const PageEntry& entry : SettingPageTable()) {
        if (entry.page == page) {
            return entry;
        }
    }
    throw std::out_of_range("no settings page " + std::to_string(page));
}

SettingsPage& SettingsWindow::Page(int page) {
    // Pages count from 1. The number 0 stands for the root node, which has no page object, so
    // callers deal with it before they come here.
    if (page < 1 || page > kSettingPages) {
        throw std::out_of_range("no settings page " + std::to_string(page));
    }
    // A page is made when it is first used: its handlers are connected to
    // the page's controls only once the window works with it.
    std::unique_ptr<SettingsPage>& made = pages_[static_cast<std::size_t>(page)];
    if (!made) {
        made = Entry(page).make(context_);
    }
    return *made;
}

// Entry 0 holds the application title and is skipped. The result is 0 when no page has this key,
// and the lowest page number when several share it.
int SettingsWindow::PageOfKey(const std::string& key) const {
    for (int page = 1; page <= kSettingPages; ++page) {
        if (c_.texts.SettingPageKeys[static_cast<std::size_t>(page)] == key) {
            return page;
        }
    }
    return 0;
}

void SettingsWindow::BuildSettingTree() {
    QTreeWidget& tree = c_.form.treSetting();
    // Deletes the old nodes, so node pointers from before a rebuild must not be kept.
    tree.clear();
    tree.setHeaderHidden(true);
    c_.texts.SettingPageKeys[0] = c_.state.AppTitle;
    auto* root = new QTreeWidgetItem(QStringList{Text(c_.state.AppTitle)});
    // The root's key is this fixed word and not the title it shows. As long as no page has that
    // text, PageOfKey gives 0 for it and PageChanged reports no changes.
    root->setData(0, kRowKeyRole, QString(kRootKey));
    root->setData(0, kNodePageRole, 0);
    tree.addTopLevelItem(root);
    for (const PageEntry& entry : SettingPageTable()) {
        if (entry.parent == kNotInTree) {
            continue;
        }
        // The parent is looked up among the nodes made so far, so the page table must list a
        // parent before its children; any other order ends in the exception below.
        QTreeWidgetItem* parent = entry.parent == kRootNode ? root : NodeOf(entry.parent);
        if (parent == nullptr) {
            throw std::logic_error("a settings page's node comes before its parent's");
        }
        const std::string& key = c_.texts.SettingPageKeys[static_cast<std::size_t>(entry.page)];
        auto* node = new QTreeWidgetItem(parent, QStringList{Text(key)});
        node->setData(0, kRowKeyRole, Text(key));
        node->setData(0, kNodePageRole, entry.page);
    }
}

// Walks the tree from the root with a stack of nodes still to visit. Page 0 gives the root itself;
// the result is null when the tree is empty or the page has no node.
QTreeWidgetItem* SettingsWindow::NodeOf(int page) const {
    QTreeWidget& tree = c_.form.treSetting();
    QTreeWidgetItem* root = tree.topLevelItemCount() > 0 ? tree.topLevelItem(0) : nullptr;
    if (root == nullptr || page == 0) {
        return root;
    }
    std::vector<QTreeWidgetItem*> open{root};
    while (!open.empty()) {
        QTreeWidgetItem* node = open.back();
        open.pop_back();
        if (node->data(0, kNodePageRole).toInt() == page) {
            return node;
        }
        for (int i = 0; i < node->childCount(); ++i) {
            open.push_back(node->child(i));
        }
    }
    return nullptr;
}

// setCurrentItem does not emit itemClicked, so selecting a node from code does not start NodeClick
// again.
void SettingsWindow::SelectNode(int page) {
    if (QTreeWidgetItem* node = NodeOf(page)) {
        c_.form.treSetting().setCurrentItem(node);
    }
}

void SettingsWindow::ExpandNode(int page) {
    if (QTreeWidgetItem* node = NodeOf(page)) {
        node->setExpanded(true);
    }
}

// The argument describes the whole row: a button whose bit is missing is hidden, not left as it
// was.
void SettingsWindow::ShowButtons(int buttons) {
    c_.form.ControlAs<QPushButton>("cmdApply").setVisible((buttons & kApplyButton) != 0);
    c_.form.ControlAs<QPushButton>("cmdOpen").setVisible((buttons & kOpenButton) != 0);
    c_.form.ControlAs<QPushButton>("cmdSaveAs").setVisible((buttons & kSaveAsButton) != 0);
}

// Page numbers serve directly as tab indexes, so the order of the tabs must match them. ShownPage
// relies on the same rule.
void SettingsWindow::ShowPage(int page) {
    c_.form.tab().setCurrentIndex(page);
}

int SettingsWindow::ShownPage() const {
    return c_.form.tab().currentIndex();
}

// With selectNode false the tree keeps the node the operator clicked, although the camera list is
// what is shown.
void SettingsWindow::ShowCameraList(bool selectNode) {
    Page(kPageCameraList).Load();
    ExpandNode(kPageCameraList);
    ExpandNode(kPageRecord);
    ShowPage(kPageCameraList);
    if (selectNode) {
        SelectNode(kPageCameraList);
    }
}

bool SettingsWindow::AskApplyChanges() {
    return c_.runtime.MsgBox(c_.texts.SettingMessages[kApplyChangesQuestion], ui::vbYesNo,
                             c_.state.AppTitle) == ui::vbYes;
}

void SettingsWindow::NodeClick(QTreeWidgetItem& node) {
    MainWindowVariables& w = c_.window;
    const std::string key = node.data(0, kRowKeyRole).toString().toStdString();
    const int page = node.data(0, kNodePageRole).toInt();
    // 1. A LAN search started from the camera list keeps the tree there.
    if (w.m_bSearch) {
        SelectNode(kPageCameraList);
        return;
    }
    const bool leaving = key != w.CurrentPageKey;
    // 2.
    if (w.RegionsChanged) {
        // A yes applies the page being left; after a no, the reset below drops the mark, so the
        // question does not come back at the next click.
        if (leaving && AskApplyChanges()) {
            ApplyPage(w.CurrentPageKey);
        }
        w.RegionsChanged = false;
    }
    // 3. A refused apply keeps the page shown, and its node selected, so that
    // Apply acts on the page the operator sees.
    if (leaving && PageChanged(w.CurrentPageKey)) {
        if (AskApplyChanges() && !ApplyPage(w.CurrentPageKey)) {
            // Nothing has switched the tab yet, so ShownPage is still the page that refused.
            // CurrentPageKey also stays, and the next click checks that page again.
            SelectNode(ShownPage());
            return;
        }
        w.RegionsChanged = false;
    }
    // 4.
    if (page != kPageMotionSetting && w.PageCamera > 0 && w.PageCamera <= kCameraSlots) {
        // PageCamera is a position in the list and CameraOrder turns it into a slot: if position 2
        // holds slot 5, the flag of slot 5 is cleared. Both numbers are checked against the range
        // before they are used.
        const int slot = c_.state.CameraOrder(w.PageCamera);
        if (slot >= 1 && slot <= kCameraSlots) {
            w.EditorPictureWanted(slot) = false;
        }
    }
    // 5.
    OpenPage(page);
    // 6.
    w.CurrentPageKey = key;
}

void SettingsWindow::OpenPage(int page) {
    // The root has no page of its own, so the camera list tab is shown, without loading it again.
    if (page == 0) {
        c_.form.ControlAs<QPushButton>("cmdApply").setVisible(true);
        SelectNode(kPageCameraList);
        ShowPage(kPageCameraList);
        return;
    }
    const PageEntry& entry = Entry(page);
    if (entry.cameraGuard) {
        if (c_.state.CamCount <= 0) {
            c_.runtime.MsgBox(c_.texts.SettingMessages[kNoCameraMessage], ui::vbOKOnly,
                              c_.state.AppTitle);
            ShowCameraList(true);
            return;
        }
        // The motion page's Load also serves as the check for the other guarded pages, so it runs
        // first whichever of them was clicked. When it returns false the camera list is shown
        // instead. The comparison below keeps the motion page from loading twice.
        if (!Page(kPageMotionSetting).Load()) {
            ShowCameraList(false);
            return;
        }
        if (page != kPageMotionSetting) {
            Page(page).Load();
        }
        ShowPage(page);
        return;
    }
    Page(page).Load();
    if (page == kPageCameraList) {
        ExpandNode(kPageCameraList);
        ExpandNode(kPageRecord);
    } else if (page == kPageRecord) {
        ExpandNode(kPageRecord);
    }
    ShowPage(page);
    if (page == kPageWeb) {
        c_.form.tabMain().SelectKey("Web");
    }
}

// A page that is not per camera is asked with 0 in place of a slot. For a per-camera page the list
// position is turned into a slot first, and without a valid camera the answer is false, so
// NodeClick asks nothing.
bool SettingsWindow::PageChanged(const std::string& key) {
    const int page = PageOfKey(key);
    if (page == 0) {
        return false;
    }
    if (!Entry(page).perCamera) {
        return Page(page).Changed(0);
    }
    const std::int16_t position = c_.window.PageCamera;
    if (position <= 0 || position > kCameraSlots) {
        return false;
    }
    const int slot = c_.state.CameraOrder(position);
    return slot >= 1 && slot <= kCameraSlots && Page(page).Changed(slot);
}

bool SettingsWindow::ApplyPage(const std::string& key) {
    const bool isTitle = key == c_.texts.SettingPageKeys[0];
    return ApplyPageNumber(isTitle ? 0 : PageOfKey(key));
}

// Page 0 has nothing to apply and counts as a success; ApplyPage also ends up there with an
// unknown key. The ini file is saved and the region mark cleared even when the page refuses, so
// false speaks of the page alone.
bool SettingsWindow::ApplyPageNumber(int page) {
    const bool applied = page == 0 || Page(page).Apply();
    SaveMainIni(c_.state);
    c_.window.RegionsChanged = false;
    return applied;
}

void SettingsWindow::ApplyClick() {
    QTreeWidgetItem* node = c_.form.treSetting().currentItem();
    if (node == nullptr) {
        return;
    }
    // Needs a name: an unnamed object would be destroyed at once instead of lasting until the
    // apply has returned.
    const BusyFlag busy(c_.window.ApplyBusy);
    // The selected node's own page, also when another page has the same text.
    ApplyPageNumber(node->data(0, kNodePageRole).toInt());
}

}  // namespace pv::viewer
