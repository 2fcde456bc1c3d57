// The start of the wizard window (its Load): the program's title, one
// instance per user, the web families' image control moved out of sight,
// the variables reset, the window centred on the screen, and the texts of
// Config.ini when the file is in the program's folder. A second instance
// ends here without a window or a message.
#pragma once

#include <filesystem>
#include <memory>
#include <string_view>

#include "platform/ui/single_instance.h"
#include "wizard/pages/wizard_context.h"

namespace pv::wizard {

inline constexpr std::string_view kProgramTitle = "Calderin";
inline constexpr std::string_view kConfigFileName = "Config.ini";

enum class StartOutcome {
    Running,         // the window may be shown
    AlreadyRunning,  // another instance runs: end at once
};

struct StartSetup {
    std::filesystem::path programFolder;
    std::filesystem::path lockFolder;  // where the instance lock lives
};

class WizardStart {
public:
    WizardStart(WizardContext& context, StartSetup setup);

    StartOutcome Load();

private:
    void LoadConfigIni();

    WizardContext& c_;
    StartSetup setup_;
    // Held while the program runs.
    std::unique_ptr<ui::SingleInstance> instance_;
};

}  // namespace pv::wizard
