/*
 * Ties the wizard's buttons and form events to moves between pages. Connect attaches the handlers,
 * and SetNextStep fills a table of steps that GoNextPage looks up by m_iWizardPage in the shared
 * window state. GoNextPage changes no page itself, as that is left to the step, while GoBackPage
 * holds the way back in a fixed switch. Moves made through ShowWizardPage keep the stored number
 * and the page shown together.
 */
#include "wizard/pages/page_flow.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

#include <stdexcept>
#include <string>

#include "platform/ui/entry_point.h"
#include "pv/common/text_helpers.h"
#include "pv/common/utf.h"
#include "wizard/pages/frm_main.h"
#include "wizard/pages/language_texts.h"

namespace pv::wizard {

namespace {

// A button's Click: the handler runs guarded, so that a failed control call
// ends only the handler.
void OnClick(QPushButton& button, std::string where, std::function<void()> handler) {
    // The connection has no context object and lasts as long as the button, so whatever the
    // handler captures, such as the PageFlow, must still exist at a click.
    QObject::connect(&button, &QPushButton::clicked,
                     [where = std::move(where), handler = std::move(handler)] {
                         ui::RunGuarded(where, handler);
                     });
}

template <class Array, class Handler>
void OnArrayClick(Array& array, Handler handler) {
    // Both bounds are included. Each button gets its own copy of the handler together with its
    // index.
    for (int index = Array::kFirst; index <= Array::kLast; ++index) {
        OnClick(array(index), ControlKey(array.Name(), index),
                [handler, index] { handler(index); });
    }
}

}  // namespace

PageFlow::PageFlow(WizardContext& context) : c_(context) {}

void PageFlow::Connect() {
    frmMain& form = c_.form;
    OnClick(*form.CmdWizard, "CmdWizard", [this] { CmdWizard_Click(); });
    OnClick(*form.CmdSearch, "CmdSearch", [this] { StartSearch(); });
    OnClick(*form.CmdAbout, "CmdAbout", [this] { CmdAbout_Click(); });
    OnClick(*form.cmdOK, "cmdOK", [this] { cmdOK_Click(); });
    OnArrayClick(form.CmdNext, [this](int index) { CmdNext_Click(index); });
    OnArrayClick(form.CmdBack, [this](int index) { CmdBack_Click(index); });
    OnArrayClick(form.CmdExit, [this](int index) { CmdExit_Click(index); });
    OnArrayClick(form.CmdRestart, [this](int index) { CmdRestart_Click(index); });
    form.OnActivate = [this] { ui::RunGuarded("frmMain activate", [this] { Form_Activate(); }); };
    form.OnQueryUnload = [this] { return Form_QueryUnload(); };
}

// A step is stored under the page's own number. A second call for the same page replaces the
// first, and an empty function makes Next do nothing there.
void PageFlow::SetNextStep(int page, std::function<void()> step) {
    if (page < kFirstStepPage || page > kLastStepPage) {
        throw std::out_of_range("page " + std::to_string(page) + " has no Next step");
    }
    nextSteps_[static_cast<std::size_t>(page)] = std::move(step);
}

void PageFlow::ShowWizardPage(int page) {
    // The number is stored before the page is shown, so code run by the change already reads the
    // new page.
    c_.window.m_iWizardPage = static_cast<std::int16_t>(page);
    c_.form.ShowPage(page);
}

void PageFlow::StartSearch() {
    if (searchStart_) {
        searchStart_();
    }
}

void PageFlow::Form_Activate() {
    if (!c_.window.FirstActivationPending) {
        return;  // later activations do nothing
    }
    // Cleared first: an activation while the search starts must not start
    // a second one.
    c_.window.FirstActivationPending = false;
    c_.window.m_bFirstSearch = true;
    // The clock starts before the search, so the time StartSearch itself takes counts towards the
    // bound in Form_QueryUnload.
    firstSearchStart_ = c_.runtime.TickCount();
    StartSearch();
    ShowWizardPage(1);
    c_.form.ListViewSearch.Widget()->setFocus();
}

// True while m_bFirstSearch is set and less than kFirstSearchCloseBound has passed since the first
// activation; at exactly the bound the answer is false.
bool PageFlow::Form_QueryUnload() {
    if (!c_.window.m_bFirstSearch) {
        return false;
    }
    return c_.runtime.TickCount() - firstSearchStart_ < kFirstSearchCloseBound.count();
}

void PageFlow::GoNextPage() {
    const int page = c_.window.m_iWizardPage;
    if (page < kFirstStepPage || page > kLastStepPage) {
        return;  // pages 7 to 10: nothing
    }
    if (const auto& step = nextSteps_[static_cast<std::size_t>(page)]) {
        step();
    }
}

void PageFlow::GoBackPage() {
    frmMain& form = c_.form;
    // The cases are indexes of Back buttons, one less than the page the button is on: Back on page
    // 8 has index 7 and leads to page 4.
    switch (c_.window.m_iWizardPage) {
        case 1:  // on page 2: the account boxes empty, the texts again, a new search
            for (QLineEdit* box :
                 {form.txtAdminID, form.txtAdminPWD, form.txtNewAdminID, form.txtComfirmNewAdminID,
                  form.txtNewPWD, form.txtComfirmNewPWD}) {
                box->clear();
            }
            form.ChkUserName->setChecked(false);
            form.ChkPassword->setChecked(false);
            c_.window.m_iWizardPage = 1;
            LoadLanguageTexts(c_);
            ShowWizardPage(1);
            StartSearch();
            break;
        case 2:  // on page 3: undo the new account taken on page 2
            c_.settings.AdminID = c_.window.m_sSavedAdminID;
            c_.settings.AdminPassword = c_.window.m_sSavedAdminPassword;
            ShowWizardPage(2);
            break;
        case 3:  // on page 4
        case 4:  // on page 5
        case 6:  // on page 7
            ShowWizardPage(3);
            break;
        case 5:  // on page 6
            ShowWizardPage(5);
            break;
        case 7:  // on page 8
            ShowWizardPage(4);
            break;
        case 8:  // on page 9: the keys page only when wireless was switched on
            ShowWizardPage(common::Val(common::Utf8ToUtf16(c_.settings.WirelessEnable)) == 1 ? 6
                                                                                             : 5);
            break;
        default:
            break;
    }
}

void PageFlow::CmdWizard_Click() {
    GoNextPage();
}

void PageFlow::CmdNext_Click(int /*index: the page number decides*/) {
    GoNextPage();
}

void PageFlow::CmdBack_Click(int index) {
    // The page number carries the button's index into the switch in GoBackPage; ShowWizardPage
    // then replaces it with the page gone to.
    c_.window.m_iWizardPage = static_cast<std::int16_t>(index);
    GoBackPage();
}

void PageFlow::CmdExit_Click(int /*index*/) {
    c_.form.close();
}

void PageFlow::CmdAbout_Click() {
    ShowWizardPage(10);
    c_.form.tab->update();
}

// Returns from the page CmdAbout_Click shows to page 1, without starting a new search.
void PageFlow::cmdOK_Click() {
    ShowWizardPage(1);
    c_.form.tab->update();
}

void PageFlow::CmdRestart_Click(int /*index*/) {
    WriteOutcome outcome;
    if (cameraWrite_) {
        const std::string fault =
            ui::RunGuarded("WriteCameraConfig", [this, &outcome] { outcome = cameraWrite_(); });
        // A fault means the assignment to outcome did not complete, so the fault text is put into
        // failure, from which the message below is built.
        if (!fault.empty()) {
            outcome.failure = "the write failed: " + fault;
        }
    }
    if (!outcome.Written()) {
        // The summary page stays, so that the operator can check the camera
        // and restart again, or go back and change the settings.
        c_.runtime.MsgBox(RestartFailureText(outcome), ui::vbCritical);
        return;
    }
    c_.form.hide();
    c_.form.close();
}

// The failure text lands in mid-sentence and gets its full stop here, so it should not bring one:
// "the write failed: no reply" reads on as "no reply." and the advice.
std::string RestartFailureText(const WriteOutcome& outcome) {
    return "The new settings could not be written: " + outcome.failure +
           ".\r\nThe camera was not restarted. Please check the camera and press Restart "
           "again.";
}

}  // namespace pv::wizard
