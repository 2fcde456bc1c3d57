/*
 * Holds the fixed table that ties a settings page to its parent in the tree, its two camera flags
 * and the function that makes its page object. Child pages hang under the camera list or the
 * record page, the others under the root, and the pan-tilt page stands outside the tree.
 * SettingPageTable hands the rows out as a read-only view, so callers share one table.
 */
#include "viewer/settings/page_table.h"

#include <array>

#include "viewer/settings/about_page.h"
#include "viewer/settings/account_page.h"
#include "viewer/settings/alarm_record_page_entries.h"
#include "viewer/settings/camera_list_page.h"
#include "viewer/settings/log_page.h"
#include "viewer/settings/pan_tilt_page.h"
#include "viewer/settings/scan_delay_page.h"
#include "viewer/settings/tools_page_entry.h"
#include "viewer/settings/web_page.h"

namespace pv::viewer {

namespace {

// page, parent, camera guard, change test per camera, page class
constexpr std::array<PageEntry, kSettingPages> kPages = {{
    {kPageCameraList, kRootNode, false, false, MakePage<CameraListPage>},
    {kPageWeb, kPageCameraList, false, false, MakePage<WebPage>},
    {kPageMotionSetting, kPageCameraList, true, false, MakePage<MotionSettingPageEntry>},
    {kPageMotionFunction, kPageCameraList, true, true, MakePage<MotionFunctionPageEntry>},
    {kPageTools, kPageCameraList, true, false, MakePage<ToolsPageEntry>},
    {kPageMail, kRootNode, false, false, MakePage<MailPageEntry>},
    {kPageProxy, kRootNode, false, false, MakePage<ProxyPageEntry>},
    {kPageRecord, kRootNode, false, false, MakePage<RecordPageEntry>},
    {kPageSchedule, kPageRecord, true, true, MakePage<SchedulePageEntry>},
    {kPageOthers, kRootNode, false, false, MakePage<ScanDelayPage>},
    {kPageLog, kRootNode, true, false, MakePage<LogPage>},
    {kPageAccount, kRootNode, false, false, MakePage<AccountPage>},
    {kPageAbout, kRootNode, false, false, MakePage<AboutPage>},
    {kPagePanTilt, kNotInTree, false, false, MakePage<PanTiltPage>},
}};

}  // namespace

std::span<const PageEntry> SettingPageTable() {
    // The table has static storage, so the view stays valid for the whole run and no caller has to
    // copy or free it.
    return kPages;
}

}  // namespace pv::viewer
