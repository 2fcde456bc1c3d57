// The Search button in the whole program, against the kit's cameras: the
// program on the offscreen platform with the fake Runtime and the real
// controls made through the class registry, in namespace A of a pair of the
// test's own; the cameras answer the search from namespace B. Clicked after
// the first search, the button empties the list and lists the cameras that
// answer now.
#include <gtest/gtest.h>

#include <QPushButton>

#include <filesystem>
#include <memory>

#include "app_environment.h"
#include "discovery_camera.h"
#include "first_search.h"
#include "imagecontrol/discovery/address_text.h"
#include "netns_pair.h"
#include "platform/dispatch/registry.h"
#include "platform/ui/fake_runtime.h"
#include "platform/window/window.h"
#include "temp_folder.h"
#include "waits.h"
#include "wizard/app/wizard_app.h"
#include "wizard/pages/frm_main.h"

namespace pv::wizard::test {
namespace {

class SearchAgainNetns : public ::testing::Test {
protected:
    SearchAgainNetns() : inA_(pair_.nameA()) {
        testkit::AppEnvironment::App();
        std::filesystem::copy_file(PV_WIZARD_CONFIG_INI, programFolder_ / "Config.ini");
    }

    // A family-0 camera in namespace B under `name`, with the MAC's last
    // byte given.
    std::unique_ptr<testkit::DiscoveryCamera> Camera(const std::string& name, uint8_t macByte) {
        testkit::DiscoveryCameraConfig config;
        config.netns = pair_.nameB();
        config.address = discovery::ParseIPv4(pair_.addressB()).address;
        config.mac[5] = macByte;
        config.name = name;
        return std::make_unique<testkit::DiscoveryCamera>(config);
    }
    // The names the list shows, in order.
    std::vector<std::string> Listed() {
        std::vector<std::string> names;
        for (int row = 0; row < app_->Form().ListViewSearch.RowCount(); ++row) {
            names.push_back(app_->Form().ListViewSearch.Cell(row, 3));
        }
        return names;
    }
    bool SearchEnded() {
        return window::PumpUntil([&] { return !app_->Form().CmdDisPlay->isVisible(); },
                                 2 * testkit::kPatience);
    }

    testkit::NetnsPair pair_;
    testkit::ScopedNetns inA_;
    testkit::TempFolder programFolder_;
    testkit::TempFolder lockFolder_;
    ui::FakeRuntime runtime_;
    dispatch::RegistryControlFactory factory_{dispatch::DefaultRegistryPath().path};
    std::unique_ptr<WizardApp> app_;
};

TEST_F(SearchAgainNetns, TheSearchButtonListsTheCamerasThatAnswerNow) {
    auto porch = Camera("Porch", 0x55);
    app_ = std::make_unique<WizardApp>(
        WizardAppSetup{runtime_, factory_, programFolder_.path(), lockFolder_.path()});
    ASSERT_EQ(app_->Start(), AppOutcome::Running);
    ASSERT_TRUE(FirstSearchEnded(*app_)) << "the first search did not end";
    ASSERT_EQ(Listed(), std::vector<std::string>{" Porch"});

    // The porch camera goes, another comes: only a new search knows.
    porch.reset();
    auto garden = Camera("Garden", 0x56);
    app_->Form().CmdSearch->click();
    EXPECT_TRUE(app_->Form().CmdDisPlay->isVisible()) << "the search banner shows";
    ASSERT_TRUE(SearchEnded());
    EXPECT_EQ(Listed(), std::vector<std::string>{" Garden"});
    EXPECT_FALSE(app_->Context()->window.m_bFirstSearch);
    EXPECT_EQ(app_->Form().ShownPage(), 1);
    EXPECT_TRUE(runtime_.Boxes().empty());
}

}  // namespace
}  // namespace pv::wizard::test
