// The address repair on the headless harness: the fake Runtime, fake image
// controls (the camera's and the adapter lister), a scripted pinger, the
// message table filled with "M<n>" and a camera of family 0.
#pragma once

#include <gtest/gtest.h>

#include <QDialog>

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app_environment.h"
#include "fake_control.h"
#include "platform/ui/fake_runtime.h"
#include "wizard/access/ip_repair.h"

namespace pv::wizard::test {

// Answers for the addresses it is given; records every ping.
class ScriptedPinger : public net::Pinger {
public:
    bool Ping(std::string_view address) override;

    std::set<std::string> answering;
    std::vector<std::string> pinged;
    std::function<void(const std::string&)> onPing;  // runs before the answer
    std::optional<int> failure;                      // every ping throws this number
};

dispatch::DispId MemberId(std::string_view name);

class RepairTest : public ::testing::Test {
protected:
    RepairTest();
    ~RepairTest() override;

    // Scripts the result of an image-control member (get or method).
    static void Answer(testkit::ui::FakeControl& control, std::string_view member,
                       dispatch::Variant value);
    static void Answer(testkit::ui::FakeControl& control, std::string_view member,
                       const std::string& text);
    // The text arguments of every call of a member, joined by "|".
    static std::vector<std::string> CallArgs(const testkit::ui::FakeControl& control,
                                             std::string_view member);
    // The PC's one listed address, mask and gateway.
    void ListAdapter(const std::string& address, const std::string& mask,
                     const std::string& gateway);
    // The found record of the chosen camera.
    void FoundCamera(const std::string& address, const std::string& mac);

    // The operator's part in the next modal dialog of the given type.
    template <typename Dialog>
    void Next(std::function<void(Dialog&)> actions) {
        runtime.OnNextModal([actions](QDialog& dialog) {
            auto* typed = dynamic_cast<Dialog*>(&dialog);
            ASSERT_NE(typed, nullptr) << dialog.objectName().toStdString();
            actions(*typed);
        });
    }
    // A busy window (search or reboot wait) that is left to its work.
    void LetRun() {
        runtime.OnNextModal([](QDialog&) {});
    }
    std::vector<std::string> BoxTexts() const;

    ui::FakeRuntime runtime;
    std::shared_ptr<testkit::ui::FakeControl> camControl;
    std::shared_ptr<testkit::ui::FakeControl> adapterControl;
    std::unique_ptr<ImageControlClient> cam;
    std::unique_ptr<ImageControlClient> adapters;
    ScriptedPinger pinger;
    MessageTable messages;
    WizardState state;
    CameraSettings settings;
    ini::IniFile configIni;
    std::unique_ptr<RepairContext> context;
    std::unique_ptr<IpRepair> repair;
};

}  // namespace pv::wizard::test
