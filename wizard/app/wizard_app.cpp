/*
 * Builds the window, the hosted controls, the context that refers to them, the page flow and last
 * the page handlers, then runs the start and takes it all down again. The parts hold references
 * and lambdas into one another, so the order of construction and of teardown matters. The
 * constructor has no return value to report a failed control with: it stops early and leaves
 * context_ null, and Start turns that into a message. After a full construction, control passes
 * through the flow, whose Next steps, search start and camera write call back into the objects
 * held here.
 */
#include "wizard/app/wizard_app.h"

#include <QCheckBox>
#include <QPushButton>
#include <QTimer>

#include "platform/ui/entry_point.h"
#include "wizard/access/write_camera_config.h"
#include "wizard/pages/summaries.h"

namespace pv::wizard {

namespace {

// Takes the code from an event's first argument. No arguments, or a first one that toI4 cannot
// give as a number, both yield -1, so the search list is still told of the event.
std::int32_t EventCode(std::span<const dispatch::Variant> args) {
    return args.empty() ? -1 : args[0].toI4().value_or(-1);
}

}  // namespace

// The parameter is moved from in the first initializer, so everything after it reads setup_. That
// relies on setup_ being declared before form_ and controls_, since members are initialized in
// declaration order.
WizardApp::WizardApp(WizardAppSetup setup)
    : setup_(std::move(setup)),
      form_(std::make_unique<frmMain>()),
      controls_(std::make_unique<WizardControls>(setup_.controls)) {
    controlProblems_ = controls_->CreateAll(form_->ControlPark(), form_->CamWebSite());
    // Returning here leaves context_, flow_ and start_ null, which is the state Start tests for.
    if (!controls_->Complete()) {
        return;
    }
    // Gets the same problem list that CreateAll filled, so Start can show both kinds of failure in
    // one message.
    localAdapters_ = MakeImageControl(setup_.controls, "the adapter list's image control",
                                      form_->ControlPark(), controlProblems_);
    if (!localAdapters_) {
        return;
    }
    // The initializers are positional and must follow the order of the context's members; the
    // empty braces start the remaining ones with default values.
    context_ = std::make_unique<WizardContext>(WizardContext{setup_.runtime,
                                                             *form_,
                                                             controls_->cam(),
                                                             controls_->camWeb(),
                                                             controls_->ZelViewer1(),
                                                             {},
                                                             {},
                                                             {},
                                                             {},
                                                             {}});
    flow_ = std::make_unique<PageFlow>(*context_);
    flow_->Connect();
    // The settings and the password check box are read when the flow runs the write, not now, so
    // what the user enters on the pages is included.
    flow_->SetCameraWrite([this] {
        return WriteCameraConfig({context_->cam, context_->runtime, context_->settings,
                                  form_->ChkPassword->isChecked()});
    });
    ConnectPageHandlers();
    start_ = std::make_unique<WizardStart>(*context_,
                                           StartSetup{setup_.programFolder, setup_.lockFolder});
}

// Needs context_, flow_ and localAdapters_ in place. Lambdas that capture this look their target
// up when called, so they may name an object made further down; references such as *pinger_ need
// theirs made first.
void WizardApp::ConnectPageHandlers() {
    WizardContext& c = *context_;

    searchList_ =
        std::make_unique<SearchList>(c.runtime, c.cam, form_->ListViewSearch, *form_->CmdDisPlay,
                                     c.window.m_lFoundCount, c.window.m_bFirstSearch);
    flow_->SetSearchStart([this] { searchList_->StartSearch(); });
    controls_->OnCamEvent(kGetImageEvent, [this](std::span<const dispatch::Variant> args) {
        searchList_->OnImageEvent(EventCode(args));
    });
    controls_->OnCamEvent(kEndSearchDevice, [this](std::span<const dispatch::Variant>) {
        searchList_->OnEndSearch();
    });

    pinger_ = std::make_unique<net::SystemPinger>();
    repairContext_ = std::make_unique<RepairContext>(
        RepairContext{c.runtime, c.cam, *localAdapters_, *pinger_, c.messages, c.state, c.settings,
                      c.configIni, form_.get()});
    ipRepair_ = std::make_unique<IpRepair>(*repairContext_);
    readAccess_ = std::make_unique<ReadCameraAccess>(
        ReadCameraAccess{c.cam, c.runtime, c.messages, c.state, c.settings,
                         [this] { ipRepair_->ShowIpRepairChoice(); }});

    administratorPage_ = std::make_unique<AdministratorPage>(
        AdministratorPageControlsOf(*form_),
        AdministratorPageContext{
            c.runtime, c.cam, c.camWeb, c.ZelViewer1, c.settings, c.state, c.messages,
            c.window.m_sSavedAdminID, c.window.m_sSavedAdminPassword,
            [this](std::int16_t mode) {
                // The cast checks no range, so the page must pass a number that is a ReadMode
                // value.
                return ReadCameraConfig(*readAccess_, static_cast<ReadMode>(mode));
            },
            [this] { ipRepair_->ShowRebootWait(); },
            [this](int page) { flow_->ShowWizardPage(page); }});
    flow_->SetNextStep(1, [this] { administratorPage_->NextFromCameraList(); });
    flow_->SetNextStep(2, [this] { administratorPage_->NextFromAdministratorPage(); });

    wirelessSteps_ =
        std::make_unique<WirelessSteps>(c, [this](int page) { flow_->ShowWizardPage(page); });
    flow_->SetNextStep(4, [this] { wirelessSteps_->NextFromOlderWirelessPage(); });
    flow_->SetNextStep(5, [this] { wirelessSteps_->NextFromNewerWirelessPage(); });
    flow_->SetNextStep(6, [this] { wirelessSteps_->NextFromKeysPage(); });

    wirelessControls_ = std::make_unique<WirelessControls>(c);
    newerWirelessSetup_ =
        std::make_unique<NewerWirelessSetup>(c, [this](int page) { flow_->ShowWizardPage(page); });

    networkPage_ = std::make_unique<NetworkPage>(
        c, NetworkPageHooks{[this](WirelessForm form) { newerWirelessSetup_->SetUp(form); },
                            [this] { FillSummaryWithoutWireless(*form_, context_->settings); },
                            [this](int page) { flow_->ShowWizardPage(page); }});
    flow_->SetNextStep(3, [this] { networkPage_->NextFromNetworkPage(); });

    // The ping lambda keeps a reference to the pinger itself, so webPageAccess_ must go before
    // pinger_, as the destructor does.
    net::Pinger& pinger = *pinger_;
    webPageAccess_ = std::make_unique<CameraWebPageAccess>(CameraWebPageAccess{
        c.runtime, c.cam, form_->ListViewSearch, c.state, c.settings, c.messages,
        [&pinger](const std::string& address) { return pinger.Ping(address); }, DefaultBrowser()});
    const auto openWebPage = [this] {
        ui::RunGuarded("the camera's web page", [this] { OpenCameraWebPage(*webPageAccess_); });
    };
    // The link and a double click in the search list share one guarded handler.
    QObject::connect(form_->CmdLink, &QPushButton::clicked, form_.get(), openWebPage);
    OpenOnDoubleClick(form_->ListViewSearch, openWebPage);
}

// Also runs after a constructor that stopped early, when many of these pointers are null: reset
// does nothing on null, and form_ and controls_ are tested before use.
WizardApp::~WizardApp() {
    start_.reset();
    if (form_) {
        // The window's handlers reach the flow: none may run from here on.
        form_->OnActivate = nullptr;
        form_->OnQueryUnload = nullptr;
        form_->OnUnload = nullptr;
    }
    if (controls_) {
        // The control's events reach the search list: none may from here on.
        controls_->OnCamEvent(kGetImageEvent, nullptr);
        controls_->OnCamEvent(kEndSearchDevice, nullptr);
    }
    webPageAccess_.reset();
    networkPage_.reset();
    wirelessSteps_.reset();
    newerWirelessSetup_.reset();
    wirelessControls_.reset();
    administratorPage_.reset();
    searchList_.reset();
    readAccess_.reset();
    ipRepair_.reset();
    repairContext_.reset();
    // By now the page handlers that call the flow are gone, and the context outlives the flow
    // built on it.
    flow_.reset();
    context_.reset();
    localAdapters_.reset();
    pinger_.reset();
    // The controls were created inside the window's ControlPark and CamWebSite, so they end before
    // the window does.
    controls_.reset();
    form_.reset();
}

// Must come before the message loop runs: the zero-delay timer fires only once main reaches
// app.exec. With form_ as its context object, the timer's call is dropped if the window is
// destroyed first.
AppOutcome WizardApp::Start() {
    if (!context_) {
        std::string text = "Calderin cannot start:";
        for (const std::string& problem : controlProblems_) {
            text += "\n" + problem;
        }
        setup_.runtime.MsgBox(text, ui::vbCritical, "Calderin");
        return AppOutcome::ControlsMissing;
    }
    if (start_->Load() == StartOutcome::AlreadyRunning) {
        return AppOutcome::AlreadyRunning;
    }
    form_->show();
    form_->activateWindow();
    // A window that the window system never activates (no window manager)
    // still gets its first activation once it is shown.
    QTimer::singleShot(0, form_.get(), [this] {
        ui::RunGuarded("first activation", [this] { flow_->Form_Activate(); });
    });
    return AppOutcome::Running;
}

}  // namespace pv::wizard
