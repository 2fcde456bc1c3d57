// The wizard's camera access on the harness: the fake Runtime, the image
// controls cam and camWeb and the viewer control as recording fakes reached
// through the wizard's typed clients, and the working data.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>

#include "fake_control.h"
#include "platform/ui/fake_runtime.h"
#include "wizard/core/camera_settings.h"
#include "wizard/core/control_clients.h"
#include "wizard/core/message_table.h"
#include "wizard/core/wizard_state.h"

namespace pv::wizard::kit {

std::shared_ptr<testkit::ui::FakeControl> MakeFakeImageControl();
std::shared_ptr<testkit::ui::FakeControl> MakeFakeZelViewer();
// The DISPID the wizard's image-control client calls `name` by.
dispatch::DispId ImageMember(std::string_view name);
dispatch::DispId ZelMember(std::string_view name);

// Every message reads "Msg(n)", so a test sees which one a box showed.
MessageTable NumberedMessages();

class WizardAccessTest : public ::testing::Test {
protected:
    void TearDown() override { EXPECT_TRUE(runtime.ScriptProblems().empty()); }

    // Scripts what the fake image control answers for `name` from now on.
    static void Answer(testkit::ui::FakeControl& control, std::string_view name,
                       dispatch::Variant value) {
        control.SetResult(ImageMember(name), std::move(value));
    }

    ui::FakeRuntime runtime;
    std::shared_ptr<testkit::ui::FakeControl> camFake = MakeFakeImageControl();
    std::shared_ptr<testkit::ui::FakeControl> camWebFake = MakeFakeImageControl();
    std::shared_ptr<testkit::ui::FakeControl> zelFake = MakeFakeZelViewer();
    ImageControlClient cam{camFake};
    ImageControlClient camWeb{camWebFake};
    ZelViewerClient zelViewer{zelFake};
    CameraSettings settings;
    WizardState state;
    MessageTable messages = NumberedMessages();
};

}  // namespace pv::wizard::kit
