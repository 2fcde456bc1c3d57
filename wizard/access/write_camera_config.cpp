#include "wizard/access/write_camera_config.h"

#include <chrono>

#include "platform/dispatch/control_client.h"
#include "platform/ui/runtime.h"
#include "wizard/access/camera_replies.h"
#include "wizard/access/read_camera_config.h"
#include "wizard/access/write_steps.h"

namespace pv::wizard {

namespace write_steps {

void WithOneRetry(const std::string& what, const std::function<bool()>& attempt) {
    if (!attempt() && !attempt()) {
        throw WriteStopped{"the camera did not take " + what};
    }
}

bool BlockWirelessSupported(const std::string& text) {
    if (text == "True") {
        return true;
    }
    if (text == "False") {
        return false;
    }
    throw WriteStopped{"the wireless support \"" + text + "\" is no Boolean"};
}

bool NumberWirelessSupported(const std::string& text) {
    const std::optional<std::int32_t> number = NumberOfReply(text);
    if (!number) {
        throw WriteStopped{"the wireless support \"" + text + "\" is no number"};
    }
    return *number == 1;
}

void PauseAndRestart(const WriteCameraAccess& access) {
    access.runtime.Sleep(std::chrono::milliseconds(1000));
    try {
        access.cam.Reset();
    } catch (const dispatch::ControlCallError&) {
        // A camera that goes down at once may not answer its restart.
    }
}

}  // namespace write_steps

namespace {

// The configuration block's password field.
constexpr std::size_t kBlockPasswordBytes = 8;
// The second text of the Ulvond account command.
constexpr std::size_t kUlvondPasswordBytes = 44;
// A form value the image control posts: 63 characters. The Base64 of 45
// characters is 60 long; form-encoded, each of its characters may take
// three, so only the 20 of 15 characters always fit.
constexpr std::size_t kGoformPasswordChars = 45;
constexpr std::size_t kSystemPagesPasswordChars = 15;

}  // namespace

WriteOutcome WriteCameraConfig(const WriteCameraAccess& access) {
    ui::HourglassPointer hourglass(access.runtime);
    try {
        switch (access.settings.Protocol) {
            case kFamilyBlockUdp:
            case kFamilyBlockHttp:
                write_steps::WriteConfigBlock(access);
                break;
            case kFamilyUlvond:
                write_steps::WriteUlvond(access);
                break;
            case kFamilyGoform:
                write_steps::WriteGoformForm(access);
                break;
            case kFamilySystemPages:
                write_steps::WriteSystemPagesForms(access);
                break;
            default:
                // Nothing of this family is written.
                break;
        }
    } catch (const write_steps::WriteStopped& stopped) {
        return {stopped.what};
    } catch (const dispatch::ControlCallError& error) {
        return {std::string("the image control failed: ") + error.what()};
    }
    return {};
}

std::optional<std::size_t> StoredPasswordLength(std::int32_t family) {
    switch (family) {
        case kFamilyBlockUdp:
        case kFamilyBlockHttp:
            return kBlockPasswordBytes;
        case kFamilyUlvond:
            return kUlvondPasswordBytes;
        case kFamilyGoform:
            return kGoformPasswordChars;
        case kFamilySystemPages:
            return kSystemPagesPasswordChars;
        default:
            return std::nullopt;
    }
}

}  // namespace pv::wizard
