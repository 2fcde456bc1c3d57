// The composition root of Calderin: the Runtime it is given, the window's
// design, its hosted controls, the wizard's context, the page flow, the
// page handlers it joins to the flow (the search list, the camera's web
// page, the camera list's and the administrator page's Next, the address
// repair) and the start. Teardown runs the other way: the handlers, the
// flow, the context, the controls (each ends its threads within its own
// bound), then the window.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/dispatch/control_factory.h"
#include "platform/ui/runtime.h"
#include "pv/net/pinger.h"
#include "wizard/access/camera_web_page.h"
#include "wizard/access/ip_repair.h"
#include "wizard/access/read_camera_config.h"
#include "wizard/access/repair_context.h"
#include "wizard/access/search_list.h"
#include "wizard/pages/administrator_page.h"
#include "wizard/pages/frm_main.h"
#include "wizard/pages/network_page.h"
#include "wizard/pages/newer_wireless_setup.h"
#include "wizard/pages/page_flow.h"
#include "wizard/pages/wireless_controls.h"
#include "wizard/pages/wireless_steps.h"
#include "wizard/pages/wizard_context.h"
#include "wizard/pages/wizard_controls.h"
#include "wizard/pages/wizard_start.h"

namespace pv::wizard {

struct WizardAppSetup {
    ui::Runtime& runtime;
    dispatch::ControlFactory& controls;
    std::filesystem::path programFolder;
    std::filesystem::path lockFolder;
};

enum class AppOutcome {
    Running,         // the window is shown; its first activation follows
    AlreadyRunning,  // another instance runs: end at once, nothing shown
    ControlsMissing  // a control could not be made (a message said which)
};

class WizardApp {
public:
    explicit WizardApp(WizardAppSetup setup);
    ~WizardApp();
    WizardApp(const WizardApp&) = delete;
    WizardApp& operator=(const WizardApp&) = delete;

    // The window's load, then the window shown.
    AppOutcome Start();

    frmMain& Form() { return *form_; }
    WizardControls& Controls() { return *controls_; }
    // Null when the controls could not be made.
    WizardContext* Context() { return context_.get(); }
    PageFlow* Flow() { return flow_.get(); }

private:
    // Joins the search list, the Next steps of pages 1 and 2, the address
    // repair and the camera's web page to the flow and the controls.
    void ConnectPageHandlers();

    WizardAppSetup setup_;
    std::unique_ptr<frmMain> form_;
    std::unique_ptr<WizardControls> controls_;
    std::vector<std::string> controlProblems_;
    std::unique_ptr<WizardContext> context_;
    std::unique_ptr<PageFlow> flow_;
    // The address repair's own hidden image control: it only lists the PC's
    // network adapters for the free-address sweep.
    std::unique_ptr<ImageControlClient> localAdapters_;
    std::unique_ptr<net::Pinger> pinger_;
    std::unique_ptr<RepairContext> repairContext_;
    std::unique_ptr<IpRepair> ipRepair_;
    std::unique_ptr<ReadCameraAccess> readAccess_;
    std::unique_ptr<SearchList> searchList_;
    std::unique_ptr<AdministratorPage> administratorPage_;
    std::unique_ptr<WirelessSteps> wirelessSteps_;
    std::unique_ptr<WirelessControls> wirelessControls_;
    std::unique_ptr<NewerWirelessSetup> newerWirelessSetup_;
    std::unique_ptr<NetworkPage> networkPage_;
    std::unique_ptr<CameraWebPageAccess> webPageAccess_;
    std::unique_ptr<WizardStart> start_;
};

}  // namespace pv::wizard
