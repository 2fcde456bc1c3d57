// The wizard's page flow: the first activation that starts the first LAN
// search, the close that is refused while that search runs, Next (each
// page's own step, given by the page handlers), Back in full, About, Exit
// and the final Restart. The window shows exactly one page; m_iWizardPage
// of the context says which. UI thread only.
#pragma once

#include <array>
#include <functional>
#include <string>

#include "platform/ui/runtime.h"
#include "wizard/access/write_camera_config.h"
#include "wizard/pages/wizard_context.h"

namespace pv::wizard {

// The box text of a Restart whose write did not succeed.
std::string RestartFailureText(const WriteOutcome& outcome);

class PageFlow {
public:
    // The pages whose Next has a step of its own.
    static constexpr int kFirstStepPage = 1;
    static constexpr int kLastStepPage = 6;
    // The window refuses to close while the first search runs, but no
    // longer than this after its start: a search whose end never comes
    // must not keep the program open for good.
    static constexpr ui::Milliseconds kFirstSearchCloseBound{30000};

    explicit PageFlow(WizardContext& context);
    PageFlow(const PageFlow&) = delete;
    PageFlow& operator=(const PageFlow&) = delete;

    // Connects the window's buttons (CmdWizard, CmdSearch, CmdNext, CmdBack,
    // CmdExit, CmdRestart, CmdAbout, cmdOK) and its activation and close.
    void Connect();

    // What Next does on page 1 to 6 (the page handlers give it); a step
    // that refuses the page's input leaves the page as it is. Another page
    // number throws std::out_of_range.
    void SetNextStep(int page, std::function<void()> step);
    // The LAN search start (the Search button's procedure).
    void SetSearchStart(std::function<void()> start) { searchStart_ = std::move(start); }
    // The final write of the camera's settings, run by Restart: the wizard
    // closes when it succeeded, and stays on its summary page with the
    // failure said when it did not.
    void SetCameraWrite(std::function<WriteOutcome()> write) { cameraWrite_ = std::move(write); }

    // m_iWizardPage = page, and that page shown.
    void ShowWizardPage(int page);
    void GoNextPage();
    // Back; m_iWizardPage holds the index of the pressed CmdBack member.
    void GoBackPage();

    // --- the window's handlers
    void Form_Activate();
    // True: the close is refused.
    bool Form_QueryUnload();
    void CmdWizard_Click();
    void CmdNext_Click(int index);
    void CmdBack_Click(int index);
    void CmdExit_Click(int index);
    void CmdAbout_Click();
    void cmdOK_Click();
    void CmdRestart_Click(int index);

private:
    void StartSearch();

    WizardContext& c_;
    std::array<std::function<void()>, kLastStepPage + 1> nextSteps_;
    std::function<void()> searchStart_;
    std::function<WriteOutcome()> cameraWrite_;
    std::int64_t firstSearchStart_ = 0;
};

}  // namespace pv::wizard
