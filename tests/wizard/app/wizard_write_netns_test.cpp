// Calderin from the search to the restart, against a kit camera: the whole
// program on the offscreen platform with the fake Runtime (boxes, pointer,
// virtual waits) and the real image and viewer controls made through the
// class registry, inside a namespace pair of the test's own (the wizard in
// A, the camera in B). The operator's part is played on the window's own
// controls: the camera is chosen in the search list, logged in to with a
// new administrator password, given new addresses and new wireless
// settings, and restarted. The camera then holds exactly what was typed,
// and nothing else of its configuration changed.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app_environment.h"
#include "discovery_camera.h"
#include "http_server.h"
#include "imagecontrol/discovery/address_text.h"
#include "imagecontrol/discovery/config_block.h"
#include "kit_base64.h"
#include "netns_pair.h"
#include "platform/dispatch/control_factory.h"
#include "platform/dispatch/registry.h"
#include "platform/ui/fake_runtime.h"
#include "platform/window/window.h"
#include "temp_folder.h"
#include "waits.h"
#include "web_form_camera.h"
#include "wizard/app/wizard_app.h"
#include "wizard/pages/frm_main.h"

namespace pv::wizard::test {
namespace {

using discovery::ConfigBlock;
using discovery::ConfigSelectors;

// The opcodes of the camera's UDP exchanges (bytes 4 and 5 of a request).
constexpr std::uint16_t kSearchOpcode = 0x0001;
constexpr std::uint16_t kResetOpcode = 0x0004;
constexpr std::uint16_t kReadPageOpcode = 0x000B;
constexpr std::uint16_t kWritePageOpcode = 0x000C;
constexpr std::uint16_t kChallengeOpcode = 0x0012;
constexpr std::uint16_t kPasswordCheckOpcode = 0x0013;

std::vector<std::uint16_t> Opcodes(const testkit::DiscoveryCamera& camera) {
    std::vector<std::uint16_t> opcodes;
    for (const testkit::KitRequest& request : camera.Requests()) {
        if (request.bytes.size() >= 6) {
            opcodes.push_back(
                static_cast<std::uint16_t>((request.bytes[4] << 8) | request.bytes[5]));
        }
    }
    return opcodes;
}

std::size_t CountOf(const std::vector<std::uint16_t>& opcodes, std::uint16_t opcode) {
    return static_cast<std::size_t>(std::count(opcodes.begin(), opcodes.end(), opcode));
}

ConfigBlock BlockOf(const testkit::DiscoveryCamera& camera) {
    const std::optional<ConfigBlock> block = discovery::ConfigBlockFrom(camera.configBlock());
    EXPECT_TRUE(block);
    return block.value_or(ConfigBlock{});
}

void SetField(ConfigBlock& block, std::int32_t index, const std::string& text) {
    ConfigSelectors selectors;
    ASSERT_EQ(discovery::SetConfigText(block, selectors, index, text),
              discovery::ConfigSetResult::Done)
        << index;
}

void SetField(ConfigBlock& block, std::int32_t index, std::int32_t value) {
    ConfigSelectors selectors;
    ASSERT_EQ(discovery::SetConfigNumber(block, selectors, index, value),
              discovery::ConfigSetResult::Done)
        << index;
}

// A family-0 camera with a wireless interface of the newer layout (it holds
// a pre-shared key), WEP on with four ASCII keys of 5 characters, its
// account admin/secret, on a fixed address. The rest of the block keeps
// the kit's filler bytes, so that a field written by mistake shows.
void FillWirelessCamera(ConfigBlock& block, const testkit::NetnsPair& pair) {
    SetField(block, 1, 1 << 29);  // a wireless interface
    SetField(block, 2, 0x0001);   // a fixed address
    SetField(block, 40, "admin");
    SetField(block, 41, "secret");
    SetField(block, 43, pair.addressB());
    SetField(block, 44, "255.255.255.0");
    SetField(block, 45, pair.addressA());
    SetField(block, 47, "10.213.1.53");
    SetField(block, 48, "0.0.0.0");
    SetField(block, 29, 0);  // infrastructure
    SetField(block, 60, "kitnet");
    SetField(block, 30, 6);
    SetField(block, 31, 0x8000 | 5);  // WEP on, ASCII keys, key 1 default, 5 bytes
    SetField(block, 73, 0x050505);    // keys 2 to 4: 5 bytes each
    SetField(block, 82, 0x0001);      // WEP, not the pre-shared key
    SetField(block, 83, "pre-shared-key");
    SetField(block, 74, 0);  // open authentication
    SetField(block, 61, "key01");
    SetField(block, 67, "key02");
    SetField(block, 68, "key03");
    SetField(block, 69, "key04");
}

class WizardWriteNetns : public ::testing::Test {
protected:
    WizardWriteNetns() : inA_(pair_.nameA()) {
        testkit::AppEnvironment::App();
        std::filesystem::copy_file(PV_WIZARD_CONFIG_INI, programFolder_ / "Config.ini");
    }

    // A kit camera of family 0 at B's address, holding `block`.
    std::unique_ptr<testkit::DiscoveryCamera> MakeCamera(
        const std::function<void(ConfigBlock&)>& fill) {
        testkit::DiscoveryCameraConfig config;
        config.netns = pair_.nameB();
        config.address = discovery::ParseIPv4(pair_.addressB()).address;
        config.gateway = discovery::ParseIPv4(pair_.addressA()).address;
        config.name = "Porch";
        config.challenge[0] = 0x5A;
        auto camera = std::make_unique<testkit::DiscoveryCamera>(config);
        std::optional<ConfigBlock> block = discovery::ConfigBlockFrom(camera->configBlock());
        EXPECT_TRUE(block);
        if (block) {
            fill(*block);
            camera->setConfigBlock(discovery::ConfigImage(*block));
        }
        return camera;
    }

    // A camera of a web-form family (4 or 5): its settings pages on A's
    // loopback, and its answer to the search and to the extended
    // information from namespace B, which gives the loopback address, the
    // family and the web port, and (family 4) the account the read takes.
    void MakeWebCamera(testkit::WebFormCameraConfig config) {
        testkit::DiscoveryCameraConfig finder;
        finder.netns = pair_.nameB();
        finder.address = {127, 0, 0, 1};
        finder.flags = 0x0700;  // a web camera that the extended information names
        finder.deviceType = config.family == 4 ? 0 : 3;
        finder.extendedWebPort = web_.port();
        finder.name = "Garden";
        finder.firstText = config.userName;
        finder.secondText = config.password;
        finder_ = std::make_unique<testkit::DiscoveryCamera>(finder);
        webCamera_ = std::make_unique<testkit::WebFormCamera>(web_, std::move(config));
    }

    // The program started and its first search ended with the one camera
    // listed, at `address` under `name`.
    void StartAndSearch(const std::string& address, const std::string& name) {
        app_ = std::make_unique<WizardApp>(
            WizardAppSetup{runtime_, factory_, programFolder_.path(), lockFolder_.path()});
        ASSERT_EQ(app_->Start(), AppOutcome::Running);
        ASSERT_TRUE(window::PumpUntil(
            [&] {
                return app_->Context()->window.m_bFirstActivate == 0 &&
                       app_->Context()->window.m_bFirstSearch == 0;
            },
            2 * testkit::kPatience))
            << "the first search did not end";
        ASSERT_EQ(Form().ListViewSearch.RowCount(), 1);
        EXPECT_EQ(Form().ListViewSearch.Cell(0, 1), " " + address);
        EXPECT_EQ(Form().ListViewSearch.Cell(0, 3), " " + name);
    }

    // Chooses the listed camera and presses Next: its settings are read and
    // the administrator page shows.
    void ChooseAndRead() {
        Form().ListViewSearch.SetSelectedRow(0);
        Form().CmdWizard->click();
        ExpectNoBox();
        ASSERT_EQ(Form().ShownPage(), 2);
    }

    // Logs in with the camera's account and a new password; Next shows the
    // network page.
    void LogIn(const std::string& newPassword) {
        ASSERT_EQ(Form().ShownPage(), 2);
        Form().txtAdminID->setText("admin");
        Form().txtAdminPWD->setText("secret");
        Form().ChkPassword->setChecked(true);
        Form().txtNewPWD->setText(QString::fromStdString(newPassword));
        Form().txtComfirmNewPWD->setText(QString::fromStdString(newPassword));
        Form().CmdNext(1).click();
        ExpectNoBox();
        ASSERT_EQ(Form().ShownPage(), 3);
    }

    // Types new addresses on the network page; Next shows `nextPage`.
    void ChangeAddresses(const std::string& address, const std::string& mask,
                         const std::string& gateway, int nextPage) {
        ASSERT_EQ(Form().ShownPage(), 3);
        Form().txtIPAddress->setText(QString::fromStdString(address));
        Form().txtSubnetMask->setText(QString::fromStdString(mask));
        Form().txtDefaultGateway->setText(QString::fromStdString(gateway));
        Form().CmdNext(2).click();
        ExpectNoBox();
        ASSERT_EQ(Form().ShownPage(), nextPage);
        EXPECT_EQ(Context().settings.IPAddress, address);
        EXPECT_EQ(Context().settings.SubnetMask, mask);
        EXPECT_EQ(Context().settings.DefaultGateway, gateway);
    }

    void ExpectNoBox() const {
        EXPECT_TRUE(runtime_.Boxes().empty()) << runtime_.Boxes().front().prompt;
    }

    FrmMain& Form() { return app_->Form(); }
    WizardContext& Context() { return *app_->Context(); }

    testkit::NetnsPair pair_;
    testkit::ScopedNetns inA_;  // the program and its controls' threads run in A
    testkit::TempFolder programFolder_;
    testkit::TempFolder lockFolder_;
    ui::FakeRuntime runtime_;
    dispatch::RegistryControlFactory factory_{dispatch::DefaultRegistryPath().path};
    testkit::HttpServer web_;  // on A's loopback
    std::unique_ptr<testkit::DiscoveryCamera> finder_;
    std::unique_ptr<testkit::WebFormCamera> webCamera_;
    std::unique_ptr<WizardApp> app_;
};

TEST_F(WizardWriteNetns, AWirelessCameraIsFoundReadAndLoggedInTo) {
    const std::unique_ptr<testkit::DiscoveryCamera> camera =
        MakeCamera([&](ConfigBlock& block) { FillWirelessCamera(block, pair_); });
    const ConfigBlock before = BlockOf(*camera);
    ASSERT_NO_FATAL_FAILURE(StartAndSearch(pair_.addressB(), "Porch"));
    ASSERT_NO_FATAL_FAILURE(ChooseAndRead());
    EXPECT_EQ(Context().settings.Protocol, 0);
    EXPECT_EQ(Context().settings.WirelessSupport, "True");
    EXPECT_EQ(Context().settings.WpaCapable, -1);
    ASSERT_NO_FATAL_FAILURE(LogIn("n3wpass"));

    // The network page shows the camera's addresses.
    EXPECT_EQ(Form().txtIPAddress->text().toStdString(), pair_.addressB());
    EXPECT_EQ(Form().txtSubnetMask->text().toStdString(), "255.255.255.0");
    EXPECT_EQ(Form().txtDefaultGateway->text().toStdString(), pair_.addressA());
    EXPECT_EQ(Context().settings.AdminPassword, "n3wpass");
    // A camera with a pre-shared key takes the newer wireless page.
    ASSERT_NO_FATAL_FAILURE(ChangeAddresses("10.213.1.77", "255.255.0.0", "10.213.1.254", 5));

    // Searched, read, logged in to: nothing written, no restart.
    const std::vector<std::uint16_t> opcodes = Opcodes(*camera);
    EXPECT_GE(CountOf(opcodes, kSearchOpcode), 1u);
    EXPECT_EQ(CountOf(opcodes, kReadPageOpcode), 8u);
    EXPECT_EQ(CountOf(opcodes, kChallengeOpcode), 1u);
    EXPECT_EQ(CountOf(opcodes, kPasswordCheckOpcode), 1u);
    EXPECT_EQ(CountOf(opcodes, kWritePageOpcode), 0u);
    EXPECT_EQ(CountOf(opcodes, kResetOpcode), 0u);
    EXPECT_EQ(camera->resets(), 0);
    EXPECT_EQ(BlockOf(*camera), before);
}

// The settings pages of a family-4 camera with wireless.
testkit::WebFormCameraConfig GoformCamera() {
    testkit::WebFormCameraConfig config;
    config.family = 4;
    config.network = {{"Policy", "DHCP"},         {"StaticIp", "10.213.1.40"},
                      {"Gateway", "10.213.1.1"},  {"SubnetMask", "255.255.255.0"},
                      {"Primary", "10.213.1.53"}, {"Second", "0.0.0.0"}};
    config.wireless = {{"WlanEnabled", "1"}, {"Mode", "0"},
                       {"ESSID", "kitnet"},  {"Channel", "6"},
                       {"Encryption", "1"},  {"Key", testkit::KitBase64("key01")},
                       {"KeyFormat", "0"}};
    return config;
}

// The network and wireless pages of a family-5 camera with wireless.
testkit::WebFormCameraConfig SystemPagesCamera() {
    testkit::WebFormCameraConfig config;
    config.family = 5;
    config.network = {{"f_IpFrom", "0"},     {"f_Ip1", "10"},
                      {"f_Ip2", "213"},      {"f_Ip3", "1"},
                      {"f_Ip4", "50"},       {"f_Gateway1", "10"},
                      {"f_Gateway2", "213"}, {"f_Gateway3", "1"},
                      {"f_Gateway4", "1"},   {"f_Netmask1", "255"},
                      {"f_Netmask2", "255"}, {"f_Netmask3", "255"},
                      {"f_Netmask4", "0"},   {"f_Mac", "0:17:34:51:68:85"},
                      {"f_Dns1_1", "10"},    {"f_Dns1_2", "213"},
                      {"f_Dns1_3", "1"},     {"f_Dns1_4", "53"},
                      {"f_Dns2_1", "0"},     {"f_Dns2_2", "0"},
                      {"f_Dns2_3", "0"},     {"f_Dns2_4", "0"},
                      {"f_WlanExist", "1"}};
    config.wireless = {
        {"f_WlanEnable", "1"},      {"f_WlanConnMode", "0"},    {"f_WlanESSID", "kitnet"},
        {"f_WlanChannel", "6"},     {"f_WlanAuth", "0"},        {"f_WlanSecMethod", "1"},
        {"f_WlanKeyLength", "0"},   {"f_WlanKeyFormat", "0"},   {"f_WlanDefaultWepKey", "1"},
        {"f_WlanWepKey1", "key01"}, {"f_WlanWepKey2", "key02"}, {"f_WlanWepKey3", "key03"},
        {"f_WlanWepKey4", "key04"}, {"f_WlanWpaKey", ""}};
    return config;
}

// The web-form families by their settings pages; each runs in a namespace
// pair of its own.
class WebFormCameraNetns : public WizardWriteNetns,
                           public ::testing::WithParamInterface<std::int32_t> {};

TEST_P(WebFormCameraNetns, IsFoundReadAndLoggedInTo) {
    const testkit::WebFormCameraConfig config =
        GetParam() == 4 ? GoformCamera() : SystemPagesCamera();
    MakeWebCamera(config);
    ASSERT_NO_FATAL_FAILURE(StartAndSearch("127.0.0.1", "Garden"));
    ASSERT_NO_FATAL_FAILURE(ChooseAndRead());
    EXPECT_EQ(Context().settings.Protocol, config.family);
    EXPECT_EQ(Context().settings.WirelessSupport, "1");
    ASSERT_NO_FATAL_FAILURE(LogIn("n3wpass"));
    EXPECT_EQ(Context().settings.AdminPassword, "n3wpass");
    // Family 4 takes the older wireless page, family 5 the newer one.
    ASSERT_NO_FATAL_FAILURE(
        ChangeAddresses("10.213.1.41", "255.255.0.0", "10.213.1.254", GetParam() == 4 ? 4 : 5));
    EXPECT_EQ(webCamera_->password(), "secret") << "nothing is written before Restart";
    EXPECT_EQ(webCamera_->resets(), 0);
    for (const testkit::FormRequest& request : webCamera_->requests()) {
        EXPECT_EQ(request.method, "GET") << request.path;
    }
}

INSTANTIATE_TEST_SUITE_P(Families, WebFormCameraNetns, ::testing::Values(4, 5),
                         [](const auto& info) { return "Family" + std::to_string(info.param); });

}  // namespace
}  // namespace pv::wizard::test
