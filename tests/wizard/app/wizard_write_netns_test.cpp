// Calderin from the search to the restart, against the kit's cameras: the
// whole program on the offscreen platform with the fake Runtime (boxes,
// pointer, virtual waits) and the real image and viewer controls made
// through the class registry, inside a namespace pair of the test's own
// (the wizard in A; the cameras answer the search from B, the web cameras
// serve their pages on A's loopback). The operator's part is played on the
// window's own controls: the camera is chosen in the search list, logged
// in to with a new administrator password, given new addresses and new
// wireless settings, and restarted. The camera then holds exactly what was
// typed (family 0: its configuration block; families 4 and 5: their
// settings pages; family 3: the commands it was sent), and nothing else
// changed. A camera that refuses the write leaves the wizard on its summary
// page with the failure said.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "app_environment.h"
#include "discovery_camera.h"
#include "first_search.h"
#include "http_server.h"
#include "imagecontrol/discovery/address_text.h"
#include "imagecontrol/discovery/config_block.h"
#include "kit_base64.h"
#include "multicast_camera.h"
#include "netns_pair.h"
#include "platform/dispatch/control_factory.h"
#include "platform/dispatch/registry.h"
#include "platform/ui/fake_runtime.h"
#include "platform/window/window.h"
#include "pv/common/text_helpers.h"
#include "pv/common/utf.h"
#include "temp_folder.h"
#include "ulvond_camera.h"
#include "waits.h"
#include "web_form_camera.h"
#include "wizard/app/wizard_app.h"
#include "wizard/core/zel_viewer_client.h"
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

ConfigBlock BlockOf(const testkit::DiscoveryCamera& camera) {
    const std::optional<ConfigBlock> block = discovery::ConfigBlockFrom(camera.configBlock());
    EXPECT_TRUE(block);
    return block.value_or(ConfigBlock{});
}

// A field of the camera's block by its index, as text (numbers in decimal).
std::string FieldOf(const ConfigBlock& block, std::int32_t index) {
    const ConfigSelectors selectors;
    if (discovery::TakesConfigText(index)) {
        return discovery::GetConfigText(block, selectors, index).value_or("<none>");
    }
    const std::optional<std::int32_t> number = discovery::GetConfigNumber(block, selectors, index);
    return number ? std::to_string(*number) : "<none>";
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

// The bytes of the block outside the given fields and the checksum word.
std::vector<std::uint8_t> BytesBesides(const ConfigBlock& block,
                                       const std::set<std::int32_t>& fields) {
    std::vector<bool> skipped(block.size(), false);
    skipped[0] = skipped[1] = true;  // the checksum
    for (const std::int32_t index : fields) {
        const discovery::ConfigField field = discovery::ConfigFieldOf(index, ConfigSelectors{});
        for (std::size_t at = field.offset; at < field.offset + field.width; ++at) {
            skipped[at] = true;
        }
    }
    std::vector<std::uint8_t> kept;
    for (std::size_t at = 0; at < block.size(); ++at) {
        kept.push_back(skipped[at] ? 0 : block[at]);
    }
    return kept;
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

// The same camera without a wireless interface.
void FillPlainCamera(ConfigBlock& block, const testkit::NetnsPair& pair) {
    FillWirelessCamera(block, pair);
    SetField(block, 1, 0);
}

// The fields a write of a families-0/1 camera of the newer layout sends:
// the wireless settings, the account and the addresses.
const std::set<std::int32_t> kNewerLayoutFields = {29, 60, 30, 31, 73, 82, 83, 74, 61, 67,
                                                   68, 69, 40, 41, 47, 48, 45, 44, 2,  43};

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

    // A camera of the Ulvond family: its web pages and its port of tagged
    // commands on A's loopback, its answer to the multicast search from
    // namespace B, which gives the loopback address and the web port. Its
    // login page takes the viewer control's token of admin/secret.
    void MakeUlvondCamera(std::map<std::uint32_t, std::string> replies) {
        std::shared_ptr<dispatch::Control> viewer;
        ASSERT_EQ(factory_.Create(kZelViewerProgId, viewer), dispatch::S_OK);
        ZelViewerClient encoder(viewer);
        encoder.SetID("admin");
        encoder.SetPwd("secret");
        testkit::UlvondCameraConfig config;
        config.login =
            common::Utf16ToUtf8(common::UrlEncode(common::Utf8ToUtf16(encoder.encode())));
        config.status[81] = 1;  // a wireless interface
        config.values = std::move(replies);
        ulvondCamera_ = std::make_unique<testkit::UlvondCamera>(web_, config);
        web_.route("/getPort.asp",
                   {testkit::HttpText("HTTP/1.0 200 OK", {"Content-Type: text/plain"},
                                      "MD-CONTROL-PORT=6000@MD-STREAM-PORT=6001@PLX-SERVER-PORT=" +
                                          std::to_string(ulvondCamera_->packetPort()) + "@")});
        testkit::MulticastCameraConfig finder;
        finder.netns = pair_.nameB();
        finder.localAddress = pair_.addressB();
        finder.address = {127, 0, 0, 1};
        finder.webPort = web_.port();
        finder.name = "Hall";
        multicastFinder_ = std::make_unique<testkit::MulticastCamera>(finder);
    }

    // The program started and its first search ended with the one camera
    // listed, at `address` under `name`.
    void StartAndSearch(const std::string& address, const std::string& name) {
        app_ = std::make_unique<WizardApp>(
            WizardAppSetup{runtime_, factory_, programFolder_.path(), lockFolder_.path()});
        ASSERT_EQ(app_->Start(), AppOutcome::Running);
        ASSERT_TRUE(FirstSearchEnded(*app_)) << "the first search did not end";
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
        Form().ChkPassword->click();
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

    // The web-form camera was only read so far: nothing is written before
    // Restart.
    void ExpectOnlyReads() const {
        for (const testkit::FormRequest& request : webCamera_->requests()) {
            EXPECT_EQ(request.method, "GET")
                << "nothing is written before Restart: " << request.path;
        }
    }

    // Page 5: channel 11, the network name "e2e-net", shared authentication,
    // and Next, which the page takes.
    void ChannelElevenNewNameSharedAndNext() {
        Form().CboChannel(1).setCurrentIndex(Form().CboChannel(1).findText("11"));
        Form().txtWlanESSID(1).setText("e2e-net");
        Form().optAUTHS->click();
        Form().CmdNext(4).click();
        ExpectNoBox();
    }

    // Restart on the summary whose button is CmdRestart(index): the write
    // succeeds and the wizard ends.
    void RestartAndEnd(int index) {
        Form().CmdRestart(index).click();
        ExpectNoBox();
        EXPECT_FALSE(Form().isVisible()) << "the wizard ends after the restart";
    }

    frmMain& Form() { return app_->Form(); }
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
    std::unique_ptr<testkit::UlvondCamera> ulvondCamera_;
    std::unique_ptr<testkit::MulticastCamera> multicastFinder_;
    std::unique_ptr<WizardApp> app_;
};

TEST_F(WizardWriteNetns, AWirelessCameraHoldsExactlyTheNewSettingsAfterRestart) {
    const std::unique_ptr<testkit::DiscoveryCamera> camera =
        MakeCamera([&](ConfigBlock& block) { FillWirelessCamera(block, pair_); });
    const ConfigBlock before = BlockOf(*camera);
    ASSERT_NO_FATAL_FAILURE(StartAndSearch(pair_.addressB(), "Porch"));
    ASSERT_NO_FATAL_FAILURE(ChooseAndRead());
    EXPECT_EQ(Context().settings.WirelessSupport, "True");
    EXPECT_EQ(Context().settings.WpaCapable, -1);
    ASSERT_NO_FATAL_FAILURE(LogIn("n3wpass"));
    EXPECT_EQ(Form().txtIPAddress->text().toStdString(), pair_.addressB());
    EXPECT_EQ(Form().txtSubnetMask->text().toStdString(), "255.255.255.0");
    EXPECT_EQ(Form().txtDefaultGateway->text().toStdString(), pair_.addressA());
    // A camera with a pre-shared key takes the newer wireless page.
    ASSERT_NO_FATAL_FAILURE(ChangeAddresses("10.213.1.77", "255.255.0.0", "10.213.1.254", 5));

    // Page 5 shows the camera's wireless settings: infrastructure (the
    // channel list closed), WEP, open authentication.
    EXPECT_EQ(Form().txtWlanESSID(1).text().toStdString(), "kitnet");
    EXPECT_TRUE(Form().optConnectionModeI->isChecked());
    EXPECT_FALSE(Form().CboChannel(1).isEnabled());
    EXPECT_EQ(Form().CboChannel(1).currentText().toStdString(), "6");
    EXPECT_EQ(Form().ComSecurityMode->currentIndex(), 1);
    EXPECT_TRUE(Form().optAUTHO->isChecked());
    // Ad hoc on channel 11 under a new name, shared authentication.
    Form().optConnectionModeA->click();
    ASSERT_TRUE(Form().CboChannel(1).isEnabled());
    ChannelElevenNewNameSharedAndNext();
    ASSERT_EQ(Form().ShownPage(), 6);

    // The keys page: four ASCII keys of 64 bits; key 1 becomes a 128-bit
    // key, keys 2 to 4 are removed, the pre-shared key stays.
    EXPECT_EQ(Form().ComEncryptionMode->currentIndex(), 0);
    EXPECT_EQ(Form().ComKeyFormat->currentIndex(), 1);
    EXPECT_EQ(Form().txtWirelessWepKey(1).text().toStdString(), "key01");
    EXPECT_EQ(Form().txtWirelessWepKey(5).text().toStdString(), "pre-shared-key");
    Form().ComEncryptionMode->setCurrentIndex(1);
    EXPECT_EQ(Form().txtWirelessWepKey(1).maxLength(), 13);
    Form().txtWirelessWepKey(1).setText("thirteen-key1");
    for (int key = 2; key <= 4; ++key) {
        Form().txtWirelessWepKey(key).clear();
    }
    Form().CmdNext(5).click();
    ExpectNoBox();
    ASSERT_EQ(Form().ShownPage(), 9);

    // The summary shows what will be written, passwords and keys masked.
    EXPECT_EQ(Form().LblID(2).text().toStdString(), "admin");
    EXPECT_EQ(Form().LblPassword(2).text().toStdString(), "*******");
    EXPECT_EQ(Form().LblIP(2).text().toStdString(), "10.213.1.77");
    EXPECT_EQ(Form().LblSubnet(2).text().toStdString(), "255.255.0.0");
    EXPECT_EQ(Form().LblWLanSet->text().toStdString(), "Enable");
    EXPECT_EQ(Form().LblESSID(1).text().toStdString(), "e2e-net");
    EXPECT_EQ(Form().LblChannel(1).text().toStdString(), "11");
    EXPECT_EQ(Form().LblWebKey(1).text().toStdString(), std::string(13, '*'));
    EXPECT_EQ(Form().LblWebKey(2).text().toStdString(), "");

    // Searched, read, logged in to: nothing written so far.
    EXPECT_GE(camera->RequestsWithOpcode(kSearchOpcode), 1u);
    EXPECT_EQ(camera->RequestsWithOpcode(kReadPageOpcode), 8u);
    EXPECT_EQ(camera->RequestsWithOpcode(kChallengeOpcode), 1u);
    EXPECT_EQ(camera->RequestsWithOpcode(kPasswordCheckOpcode), 1u);
    EXPECT_EQ(camera->RequestsWithOpcode(kWritePageOpcode), 0u);
    EXPECT_EQ(camera->RequestsWithOpcode(kResetOpcode), 0u);
    EXPECT_EQ(BlockOf(*camera), before);

    RestartAndEnd(2);
    EXPECT_EQ(camera->RequestsWithOpcode(kWritePageOpcode), 8u)
        << "the block once, every page taken";
    EXPECT_EQ(camera->RequestsWithOpcode(kResetOpcode), 1u);
    EXPECT_EQ(camera->resets(), 1);

    const ConfigBlock after = BlockOf(*camera);
    const std::vector<std::pair<std::int32_t, std::string>> written = {
        {29, "1"},  // ad hoc
        {60, "e2e-net"},
        {30, "11"},
        {31, "-32755"},  // 0x800D: WEP on, ASCII, key 1 default, key 1 of 13 bytes
        {73, "0"},       // keys 2 to 4 empty
        {82, "1"},       // WEP, not the pre-shared key
        {83, "pre-shared-key"},
        {74, "1"},  // shared authentication
        {61, "thirteen-key1"},
        {67, ""},
        {68, ""},
        {69, ""},
        {40, "admin"},
        {41, "n3wpass"},
        {47, "10.213.1.53"},
        {48, "0.0.0.0"},
        {45, "10.213.1.254"},
        {44, "255.255.0.0"},
        {2, "20497"},  // a fixed address
        {43, "10.213.1.77"}};
    for (const auto& [index, value] : written) {
        EXPECT_EQ(FieldOf(after, index), value) << "field " << index;
    }
    EXPECT_EQ(BytesBesides(after, kNewerLayoutFields), BytesBesides(before, kNewerLayoutFields))
        << "a field outside the settings changed";
    // The camera's own address record is not touched by the block.
    EXPECT_EQ(discovery::FormatIPv4(camera->address()), pair_.addressB());
}

TEST_F(WizardWriteNetns, ACameraThatRefusesTheWriteKeepsTheSummaryAndSaysSo) {
    const std::unique_ptr<testkit::DiscoveryCamera> camera =
        MakeCamera([&](ConfigBlock& block) { FillPlainCamera(block, pair_); });
    ASSERT_NO_FATAL_FAILURE(StartAndSearch(pair_.addressB(), "Porch"));
    ASSERT_NO_FATAL_FAILURE(ChooseAndRead());
    ASSERT_NO_FATAL_FAILURE(LogIn("n3wpass"));
    // Without wireless the summary follows the network page.
    ASSERT_NO_FATAL_FAILURE(ChangeAddresses("10.213.1.77", "255.255.0.0", "10.213.1.254", 7));
    EXPECT_EQ(Form().LblID(0).text().toStdString(), "admin");
    EXPECT_EQ(Form().LblPassword(0).text().toStdString(), "*******");
    EXPECT_EQ(Form().LblIP(0).text().toStdString(), "10.213.1.77");
    EXPECT_EQ(Form().LblSubnet(0).text().toStdString(), "255.255.0.0");

    // The camera refuses the first page of the block on each of the image
    // control's three tries, in the write and in its retry.
    const ConfigBlock before = BlockOf(*camera);
    const std::size_t requestsBefore = camera->Requests().size();
    camera->InjectFault(testkit::KitFault::BadStatus, 2 * 3, false, std::uint16_t{0});
    Form().CmdRestart(0).click();
    ASSERT_EQ(runtime_.Boxes().size(), 1u);
    EXPECT_EQ(runtime_.Boxes()[0].style & ui::vbCritical, ui::vbCritical);
    EXPECT_EQ(runtime_.Boxes()[0].title, Form().windowTitle().toStdString());
    EXPECT_NE(runtime_.Boxes()[0].prompt.find("settings block"), std::string::npos)
        << runtime_.Boxes()[0].prompt;
    EXPECT_TRUE(Form().isVisible());
    EXPECT_EQ(Form().ShownPage(), 7);
    EXPECT_EQ(Context().window.m_iWizardPage, 7);
    EXPECT_EQ(camera->resets(), 0);
    EXPECT_EQ(camera->RequestsWithOpcode(kResetOpcode, requestsBefore), 0u);
    EXPECT_EQ(camera->RequestsWithOpcode(kWritePageOpcode, requestsBefore), 2u * (3u + 7u))
        << "the block is sent twice";

    // Restart again once the camera takes the block: written and restarted.
    runtime_.ClearRecords();
    Form().CmdRestart(0).click();
    ExpectNoBox();
    EXPECT_FALSE(Form().isVisible());
    EXPECT_EQ(camera->resets(), 1);
    const ConfigBlock after = BlockOf(*camera);
    EXPECT_EQ(FieldOf(after, 41), "n3wpass");
    EXPECT_EQ(FieldOf(after, 43), "10.213.1.77");
    EXPECT_EQ(FieldOf(after, 1), FieldOf(before, 1)) << "no wireless interface";
    const std::set<std::int32_t> accountAndNetwork = {40, 41, 47, 48, 45, 44, 2, 43};
    EXPECT_EQ(BytesBesides(after, accountAndNetwork), BytesBesides(before, accountAndNetwork))
        << "without wireless only the account and the addresses are written";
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

// What a web-form camera holds, as "name=value" lines in the pages' order.
std::vector<std::string> Held(const std::vector<testkit::FormParameter>& parameters) {
    std::vector<std::string> lines;
    for (const testkit::FormParameter& p : parameters) {
        lines.push_back(p.name + "=" + p.value);
    }
    return lines;
}

TEST_F(WizardWriteNetns, AFamilyFourCameraHoldsExactlyTheNewSettingsAfterRestart) {
    MakeWebCamera(GoformCamera());
    ASSERT_NO_FATAL_FAILURE(StartAndSearch("127.0.0.1", "Garden"));
    ASSERT_NO_FATAL_FAILURE(ChooseAndRead());
    EXPECT_EQ(Context().settings.Protocol, 4);
    ASSERT_NO_FATAL_FAILURE(LogIn("n3wpass"));
    EXPECT_EQ(Form().txtIPAddress->text().toStdString(), "10.213.1.40");
    // Family 4 takes the older wireless page.
    ASSERT_NO_FATAL_FAILURE(ChangeAddresses("10.213.1.41", "255.255.0.0", "10.213.1.254", 4));

    // Page 4 shows the camera's settings: infrastructure (the channel list
    // closed), a 64-bit ASCII key.
    EXPECT_EQ(Form().txtWlanESSID(0).text().toStdString(), "kitnet");
    EXPECT_TRUE(Form().optConnectionMode(0).isChecked());
    EXPECT_FALSE(Form().CboChannel(0).isEnabled());
    EXPECT_EQ(Form().CboChannel(0).currentText().toStdString(), "6");
    EXPECT_TRUE(Form().optWEPKeyFormat(0).isChecked());
    EXPECT_TRUE(Form().optWLanEncryption(0).isChecked());
    EXPECT_EQ(Form().txtWlanWEPKey->text().toStdString(), "key01");
    // Ad hoc on channel 12 under a new name, and a new 128-bit key.
    Form().optConnectionMode(1).click();
    ASSERT_TRUE(Form().CboChannel(0).isEnabled());
    Form().CboChannel(0).setCurrentIndex(Form().CboChannel(0).findText("12"));
    Form().txtWlanESSID(0).setText("e2e-net");
    Form().CheckEWK->click();
    ASSERT_TRUE(Form().txtNewWlanWEPKey->isEnabled());
    Form().optWLanEncryption(1).click();
    Form().txtNewWlanWEPKey->setText("thirteen-key1");
    Form().txtWlanWEPKeyConfirm->setText("thirteen-key1");
    Form().CmdNext(3).click();
    ExpectNoBox();
    ASSERT_EQ(Form().ShownPage(), 8);

    EXPECT_EQ(Form().LblID(1).text().toStdString(), "admin");
    EXPECT_EQ(Form().LblPassword(1).text().toStdString(), "*******");
    EXPECT_EQ(Form().LblIP(1).text().toStdString(), "10.213.1.41");
    EXPECT_EQ(Form().LblSubnet(1).text().toStdString(), "255.255.0.0");
    EXPECT_EQ(Form().LblESSID(0).text().toStdString(), "e2e-net");
    EXPECT_EQ(Form().LblChannel(0).text().toStdString(), "12");
    EXPECT_EQ(Form().LblWebKey(0).text().toStdString(), std::string(13, '*'));
    ExpectOnlyReads();

    RestartAndEnd(1);
    EXPECT_EQ(Held(webCamera_->network()),
              (std::vector<std::string>{"Policy=Static", "StaticIp=10.213.1.41",
                                        "Gateway=10.213.1.254", "SubnetMask=255.255.0.0",
                                        "Primary=10.213.1.53", "Second=0.0.0.0"}));
    EXPECT_EQ(Held(webCamera_->wireless()),
              (std::vector<std::string>{
                  "WlanEnabled=1", "Mode=1", "ESSID=e2e-net", "Channel=12", "Encryption=2",
                  "Key=" + testkit::KitBase64("thirteen-key1"), "KeyFormat=0"}));
    EXPECT_EQ(webCamera_->userName(), "admin");
    EXPECT_EQ(webCamera_->password(), "n3wpass");
    EXPECT_EQ(webCamera_->resets(), 1);
}

TEST_F(WizardWriteNetns, AFamilyFiveCameraHoldsExactlyTheNewSettingsAfterRestart) {
    MakeWebCamera(SystemPagesCamera());
    ASSERT_NO_FATAL_FAILURE(StartAndSearch("127.0.0.1", "Garden"));
    ASSERT_NO_FATAL_FAILURE(ChooseAndRead());
    EXPECT_EQ(Context().settings.Protocol, 5);
    ASSERT_NO_FATAL_FAILURE(LogIn("n3wpass"));
    EXPECT_EQ(Form().txtIPAddress->text().toStdString(), "10.213.1.50");
    ASSERT_NO_FATAL_FAILURE(ChangeAddresses("10.213.1.51", "255.255.0.0", "10.213.1.254", 5));

    // Page 5 in the family's form: wireless on, infrastructure (the channel
    // list closed), WEP, open authentication.
    EXPECT_TRUE(Form().optWLanSetE->isChecked());
    EXPECT_TRUE(Form().optConnectionModeI->isChecked());
    EXPECT_FALSE(Form().CboChannel(1).isEnabled());
    EXPECT_EQ(Form().CboChannel(1).currentText().toStdString(), "6");
    EXPECT_EQ(Form().ComSecurityMode->currentIndex(), 1);
    EXPECT_TRUE(Form().optAUTHO->isChecked());
    // Ad hoc on channel 11 under a new name, with the first WPA mode.
    Form().optConnectionModeA->click();
    ASSERT_TRUE(Form().CboChannel(1).isEnabled());
    Form().CboChannel(1).setCurrentIndex(Form().CboChannel(1).findText("11"));
    Form().txtWlanESSID(1).setText("e2e-net");
    Form().ComSecurityMode->setCurrentIndex(2);
    EXPECT_TRUE(Form().optAUTHB->isChecked());
    Form().CmdNext(4).click();
    ExpectNoBox();
    ASSERT_EQ(Form().ShownPage(), 6);

    // The keys page: the pass phrase is the only key box open.
    ASSERT_TRUE(Form().txtWirelessWepKey(5).isEnabled());
    EXPECT_FALSE(Form().txtWirelessWepKey(1).isEnabled());
    Form().txtWirelessWepKey(5).setText("e2e-passphrase");
    Form().CmdNext(5).click();
    ExpectNoBox();
    ASSERT_EQ(Form().ShownPage(), 9);
    EXPECT_EQ(Form().LblWLanSet->text().toStdString(), "Enable");
    EXPECT_EQ(Form().LblESSID(1).text().toStdString(), "e2e-net");
    EXPECT_EQ(Form().LblChannel(1).text().toStdString(), "11");
    EXPECT_EQ(Form().LblWebKey(5).text().toStdString(), std::string(14, '*'));
    ExpectOnlyReads();

    RestartAndEnd(2);
    EXPECT_EQ(Held(webCamera_->network()),
              (std::vector<std::string>{"f_IpFrom=0",     "f_Ip1=10",
                                        "f_Ip2=213",      "f_Ip3=1",
                                        "f_Ip4=51",       "f_Gateway1=10",
                                        "f_Gateway2=213", "f_Gateway3=1",
                                        "f_Gateway4=254", "f_Netmask1=255",
                                        "f_Netmask2=255", "f_Netmask3=0",
                                        "f_Netmask4=0",   "f_Mac=0:17:34:51:68:85",
                                        "f_Dns1_1=10",    "f_Dns1_2=213",
                                        "f_Dns1_3=1",     "f_Dns1_4=53",
                                        "f_Dns2_1=0",     "f_Dns2_2=0",
                                        "f_Dns2_3=0",     "f_Dns2_4=0",
                                        "f_WlanExist=1"}));
    EXPECT_EQ(Held(webCamera_->wireless()),
              (std::vector<std::string>{
                  "f_WlanEnable=1", "f_WlanConnMode=1", "f_WlanESSID=e2e-net", "f_WlanChannel=11",
                  "f_WlanAuth=2", "f_WlanSecMethod=2", "f_WlanKeyLength=0", "f_WlanKeyFormat=0",
                  "f_WlanDefaultWepKey=1", "f_WlanWepKey1=key01", "f_WlanWepKey2=key02",
                  "f_WlanWepKey3=key03", "f_WlanWepKey4=key04", "f_WlanWpaKey=e2e-passphrase"}));
    EXPECT_EQ(webCamera_->userName(), "admin");
    EXPECT_EQ(webCamera_->password(), "n3wpass");
    EXPECT_EQ(webCamera_->resets(), 1);
}

using testkit::UlvondCommand;

// The replies of a wireless Ulvond camera: fixed address, infrastructure,
// WEP with four 64-bit HEX keys, key 1 the default, open authentication, no
// pre-shared key.
std::map<std::uint32_t, std::string> UlvondWepReplies() {
    return {{30, "0"},
            {31, "10.213.1.60"},
            {32, "00-0F-7C-A1-B2-C3"},
            {33, "255.255.255.0"},
            {34, "10.213.1.1"},
            {35, "10.213.1.53"},
            {36, "0.0.0.0"},
            {83, ""},
            {65, "1"},
            {66, "2"},
            {67, "kitnet"},
            {68, "6"},
            {69, "0"},
            {70, "1"},
            {71, "1"},
            {72, "0"},
            {73, "1"},
            {74, "0123456789"},
            {75, "1123456789"},
            {76, "2123456789"},
            {77, "3123456789"},
            {78, ""},
            {79, "0"}};
}

TEST_F(WizardWriteNetns, AnUlvondCameraIsSentExactlyTheNewSettings) {
    ASSERT_NO_FATAL_FAILURE(MakeUlvondCamera(UlvondWepReplies()));
    ASSERT_NO_FATAL_FAILURE(StartAndSearch("127.0.0.1", "Hall"));
    ASSERT_NO_FATAL_FAILURE(ChooseAndRead());
    EXPECT_EQ(Context().settings.Protocol, 3);
    ASSERT_NO_FATAL_FAILURE(LogIn("n3wpass"));
    EXPECT_EQ(ulvondCamera_->sessions().size(), 1u) << "logged in with the viewer's token";
    EXPECT_EQ(Form().txtIPAddress->text().toStdString(), "10.213.1.60");
    ASSERT_NO_FATAL_FAILURE(ChangeAddresses("10.213.1.61", "255.255.0.0", "10.213.1.254", 5));

    // Page 5 in the family's form: infrastructure with the channel list
    // open, WEP, open authentication.
    EXPECT_TRUE(Form().optWLanSetE->isChecked());
    EXPECT_TRUE(Form().optConnectionModeI->isChecked());
    EXPECT_TRUE(Form().CboChannel(1).isEnabled());
    EXPECT_EQ(Form().CboChannel(1).currentText().toStdString(), "6");
    EXPECT_EQ(Form().ComSecurityMode->currentIndex(), 1);
    EXPECT_TRUE(Form().optAUTHO->isChecked());
    EXPECT_FALSE(Form().optAUTHB->isVisibleTo(&Form()));
    // Channel 11 under a new name, shared authentication.
    ChannelElevenNewNameSharedAndNext();
    ASSERT_EQ(Form().ShownPage(), 6);

    // The keys page: 64-bit HEX keys; key 1 is replaced.
    EXPECT_EQ(Form().ComEncryptionMode->currentIndex(), 1);
    EXPECT_EQ(Form().ComKeyFormat->currentIndex(), 0);
    EXPECT_EQ(Form().txtWirelessWepKey(1).maxLength(), 10);
    Form().txtWirelessWepKey(1).setText("A1B2C3D4E5");
    Form().CmdNext(5).click();
    ExpectNoBox();
    ASSERT_EQ(Form().ShownPage(), 9);
    EXPECT_EQ(Form().LblESSID(1).text().toStdString(), "e2e-net");
    EXPECT_EQ(Form().LblChannel(1).text().toStdString(), "11");
    EXPECT_EQ(Form().LblWebKey(1).text().toStdString(), std::string(10, '*'));

    // Searched, read (one command a value), logged in to: nothing set so far.
    const std::size_t read = ulvondCamera_->packets().size();
    std::vector<std::uint32_t> readCommands;
    for (const UlvondCommand& c : ulvondCamera_->commands()) {
        readCommands.push_back(c.command);
    }
    EXPECT_EQ(readCommands,
              (std::vector<std::uint32_t>{30, 31, 34, 33, 32, 35, 36, 83, 65, 66, 67, 68,
                                          69, 70, 71, 72, 73, 74, 75, 76, 77, 78, 79}));

    Form().CmdRestart(2).click();
    ExpectNoBox();
    EXPECT_FALSE(Form().isVisible()) << "the wizard ends after the write";
    // The account, the wireless settings, then the network; a camera of
    // this family is not restarted.
    EXPECT_EQ(ulvondCamera_->commands(read), (std::vector<UlvondCommand>{{46, "admin/n3wpass"},
                                                                         {50, "1"},
                                                                         {51, "2"},
                                                                         {52, "e2e-net"},
                                                                         {53, "11"},
                                                                         {55, "1"},
                                                                         {54, "1"},
                                                                         {56, "1"},
                                                                         {57, "0"},
                                                                         {58, "1"},
                                                                         {59, "A1B2C3D4E5"},
                                                                         {60, "1123456789"},
                                                                         {61, "2123456789"},
                                                                         {62, "3123456789"},
                                                                         {63, ""},
                                                                         {23, "0"},
                                                                         {26, "255.255.0.0"},
                                                                         {27, "10.213.1.254"},
                                                                         {28, "10.213.1.53"},
                                                                         {29, "0.0.0.0"},
                                                                         {24, "10.213.1.61"}}));
}

}  // namespace
}  // namespace pv::wizard::test
