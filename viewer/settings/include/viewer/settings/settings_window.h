// The settings window: the tree of pages, the page stack, the node click, the
// change test and apply dispatchers and the Apply button. Nodes carry their
// page number, and page n shows on tab page n + 1 of `tab`, so a page never
// depends on its language text being unique; the texts are the node keys
// and captions and `CurrentPageKey` holds the text as before.
#pragma once

#include <QtCore/qnamespace.h>
#include <QMetaObject>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "viewer/settings/page_table.h"
#include "viewer/settings/web_page_view.h"

class QTreeWidgetItem;

namespace pv::viewer {

// The buttons below the page stack that a page's loader shows.
enum PageButtons : int {
    kNoButtons = 0,
    kApplyButton = 1,
    kOpenButton = 2,
    kSaveAsButton = 4,
};

// The data role of a node's page number (0 for the root).
inline constexpr int kNodePageRole = Qt::UserRole + 2;

class SettingsWindow {
public:
    SettingsWindow(ViewerContext& context, const ViewerServices& services, WebPageView& web);
    ~SettingsWindow();
    SettingsWindow(const SettingsWindow&) = delete;
    SettingsWindow& operator=(const SettingsWindow&) = delete;

    void BuildSettingTree();
    // The operator's click on a node of the tree.
    void NodeClick(QTreeWidgetItem& node);
    bool PageChanged(const std::string& key);
    // Applies the page of the key (nothing for the application title, "root"
    // or an unknown key), then writes main.ini.
    bool ApplyPage(const std::string& key);
    // The Apply button: applies the page of the selected node.
    void ApplyClick();

    // --- for the pages
    // The page with that key: the first of pages 1 to 14 whose text equals
    // it; 0 when none.
    int PageOfKey(const std::string& key) const;
    SettingsPage& Page(int page);
    // Shows exactly the buttons given (PageButtons joined by |).
    void ShowButtons(int buttons);
    // Shows page n in the page stack.
    void ShowPage(int page);
    // The page the stack shows (0 for the root's).
    int ShownPage() const;
    // Selects or expands the node of a page from code (no node click runs).
    void SelectNode(int page);
    void ExpandNode(int page);
    QTreeWidgetItem* NodeOf(int page) const;
    // The camera list page freshly loaded and shown, its node selected, with
    // the branches of pages 1 and 8 open (the fallback of the camera guard).
    void ShowCameraList(bool selectNode);
    WebPageView& Web() { return web_; }

private:
    bool ApplyPageNumber(int page);
    bool AskApplyChanges();
    void OpenPage(int page);
    const PageEntry& Entry(int page) const;

    ViewerContext& c_;
    const ViewerServices& services_;
    WebPageView& web_;
    PageContext context_;
    std::array<std::unique_ptr<SettingsPage>, kSettingPages + 1> pages_;
    std::vector<QMetaObject::Connection> connections_;
};

}  // namespace pv::viewer
