// The address repair against a real camera: the image control loaded
// through the class registry, the system's ping and a kit camera of family 0
// at an address outside the PC's network, all inside a namespace pair of the
// test's own (the wizard in A, the camera in B). The camera's network stays
// silent to pings until it has restarted, so the sweep finds B's address
// free; the camera takes it by the broadcast command, restarts when told at
// that address, and the reboot wait finds it answering there.
#include <gtest/gtest.h>

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>

#include "app_environment.h"
#include "child_process.h"
#include "discovery_camera.h"
#include "imagecontrol/discovery/address_text.h"
#include "netns_pair.h"
#include "platform/dispatch/control_factory.h"
#include "platform/dispatch/registry.h"
#include "platform/ui/fake_runtime.h"
#include "platform/window/window.h"
#include "waits.h"
#include "wizard/access/frm_change_ip_address.h"
#include "wizard/access/ip_repair.h"
#include "wizard/access/repair_dialogs.h"

namespace pv::wizard {
namespace {

class SearchEnds : public dispatch::IEventSink {
public:
    dispatch::HRESULT OnEvent(dispatch::DispId id, std::span<const dispatch::Variant>) override {
        if (id == kEndSearchDevice) {
            ++ends;
        }
        return dispatch::S_OK;
    }
    int ends = 0;
};

std::shared_ptr<dispatch::Control> MakeImageControl(dispatch::ControlFactory& factory) {
    std::shared_ptr<dispatch::Control> control;
    EXPECT_EQ(factory.Create(kImageControlProgId, control), dispatch::S_OK);
    return control;
}

void SearchAndWait(ImageControlClient& cam, const SearchEnds& events) {
    const int before = events.ends;
    cam.SearchDevice(1, "");
    ASSERT_TRUE(window::PumpUntil([&] { return events.ends > before; }, 2 * testkit::kPatience))
        << "the search did not end";
}

TEST(RepairNetns, ACameraAtAForeignAddressMovesToAFreeOneAndAnswersThere) {
    testkit::AppEnvironment::App();
    testkit::NetnsPair pair;
    testkit::ScopedNetns inA(pair.nameA());
    testkit::DiscoveryCameraConfig config;
    config.netns = pair.nameB();
    config.address = {192, 168, 77, 9};
    config.gateway = {192, 168, 77, 1};
    config.wantsPassword = false;
    testkit::DiscoveryCamera camera(config);
    const auto echo = [&pair](bool on) {
        ASSERT_EQ(testkit::Run({"ip", "netns", "exec", pair.nameB(), "sysctl", "-q", "-w",
                                std::string("net.ipv4.icmp_echo_ignore_all=") + (on ? "0" : "1")}),
                  0);
    };
    echo(false);
    const std::string mac = discovery::FormatMac(config.mac);

    dispatch::RegistryControlFactory factory(dispatch::DefaultRegistryPath().path);
    ImageControlClient cam(MakeImageControl(factory));
    ImageControlClient adapters(MakeImageControl(factory));
    auto events = std::make_shared<SearchEnds>();
    ASSERT_NE(cam.Control().events().Advise(events), 0u);

    // As the reader leaves it for the repair: the chosen camera's record.
    SearchAndWait(cam, *events);
    cam.FoundIndex(0);
    ASSERT_EQ(cam.FoundMACAddress(), mac);
    ASSERT_EQ(cam.FoundIPAddress(), "192.168.77.9");
    CameraSettings settings;
    settings.Protocol = cam.FoundProtocol();
    settings.IPAddress = cam.FoundIPAddress();
    ASSERT_EQ(settings.Protocol, 0);

    ui::FakeRuntime runtime;
    net::SystemPinger pinger;
    MessageTable messages;
    WizardState state;
    const ini::IniFile noTexts;
    RepairContext context{runtime, cam,      adapters, pinger, messages,
                          state,   settings, noTexts,  nullptr};
    IpRepair repair(context);

    std::string proposed;
    std::string proposedMask;
    std::string proposedGateway;
    runtime.OnNextModal([](QDialog& d) { static_cast<FrmMessage&>(d).CmdYes->click(); });
    runtime.OnNextModal([](QDialog&) {});
    runtime.OnNextModal([&](QDialog& d) {
        auto& change = static_cast<frmChangeIPAddress&>(d);
        proposed = change.txtIPAddress->text().toStdString();
        proposedMask = change.txtSubnetMask->text().toStdString();
        proposedGateway = change.txtDefaultGateway->text().toStdString();
        change.cmdOK->click();
    });
    repair.ShowIpRepairChoice();

    ASSERT_EQ(runtime.ModalForms(),
              (std::vector<std::string>{"FrmMessage", "frmSearchDisp", "frmChangeIPAddress"}));
    EXPECT_TRUE(runtime.Boxes().empty());
    // .1 is the PC itself; .2 is silent.
    EXPECT_EQ(proposed, pair.addressB());
    EXPECT_EQ(proposedMask, "255.255.255.0");
    EXPECT_EQ(state.IpRepairChoice, kRepairFreeAddress);
    EXPECT_EQ(settings.IPAddress, pair.addressB());
    EXPECT_EQ(discovery::FormatIPv4(camera.address()), pair.addressB());
    EXPECT_EQ(discovery::FormatIPv4(camera.mask()), "255.255.255.0");
    EXPECT_EQ(discovery::FormatIPv4(camera.gateway()), proposedGateway);
    EXPECT_EQ(camera.resets(), 1) << "the restart, sent to the new address";

    // The restarted camera answers pings.
    echo(true);
    runtime.OnNextModal([](QDialog&) {});
    repair.ShowRebootWait();
    EXPECT_TRUE(state.RebootAnswered);

    // A new search lists it at its new address.
    SearchAndWait(cam, *events);
    cam.FoundIndex(0);
    EXPECT_EQ(cam.FoundIPAddress(), pair.addressB());
}

}  // namespace
}  // namespace pv::wizard
