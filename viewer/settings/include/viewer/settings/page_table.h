// The settings pages by number, one row each: where the page's node hangs in
// the tree, whether it needs a camera first, whether its change test is for
// the page's camera, and the page class that loads, tests and applies it.
// The rows are in the order of the tree's nodes; a page plugs in by naming
// its class in its row of page_table.cpp.
#pragma once

#include <memory>
#include <span>

#include "viewer/settings/settings_page.h"

namespace pv::viewer {

inline constexpr int kSettingPages = 14;
inline constexpr int kRootNode = 0;    // the parent of a top-level page
inline constexpr int kNotInTree = -1;  // a page the tree never offers

// The pages a row names by number.
enum SettingPageNumber : int {
    kPageCameraList = 1,
    kPageWeb = 2,
    kPageMotionSetting = 3,
    kPageMotionFunction = 4,
    kPageTools = 5,
    kPageMail = 6,
    kPageProxy = 7,
    kPageRecord = 8,
    kPageSchedule = 9,
    kPageOthers = 10,
    kPageAbout = 11,
    kPagePanTilt = 12,
    kPageLog = 13,
    kPageAccount = 14,
};

struct PageEntry {
    int page;          // 1 to kSettingPages
    int parent;        // kRootNode, another page's number, or kNotInTree
    bool cameraGuard;  // needs a camera: the motion setting page loads first
    bool perCamera;    // the change test is for the camera the page shows
    std::unique_ptr<SettingsPage> (*make)(PageContext&);
};

template <class Page>
std::unique_ptr<SettingsPage> MakePage(PageContext& context) {
    return std::make_unique<Page>(context);
}

// Every page once, in the order of the tree (the page not in the tree last).
std::span<const PageEntry> SettingPageTable();

}  // namespace pv::viewer
