// The free-address sweep window, the set-address dialog and the reboot wait
// on the headless harness: what is proposed, what is refused, what reaches
// the camera per family, and how long the wait goes on.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "repair_fixture.h"
#include "wizard/access/dialog_texts.h"
#include "wizard/access/frm_change_ip_address.h"
#include "wizard/access/repair_dialogs.h"

namespace pv::wizard::test {
namespace {

using dispatch::Variant;

// A family-0 camera that wants no credentials: Yes leads to the sweep, No
// straight to the set-address dialog.
class AddressChangeTest : public RepairTest {
protected:
    AddressChangeTest() {
        FoundCamera("192.168.77.9", "0.17.34.51.68.85");
        Answer(*camControl, "IsRequireAuthenticationBroadcast", Variant::I4(3));
        ListAdapter("192.168.1.10", "255.255.255.0", "192.168.1.1");
    }

    struct Shown {
        std::string address, mask, gateway;
        bool remark = false;
        int height = 0;
        int buttonTop = 0;
    };
    // isVisibleTo asks whether the remark would show with the dialog, so the answer does not hang
    // on the dialog being on screen.
    static Shown Look(const frmChangeIPAddress& d) {
        return {d.txtIPAddress->text().toStdString(),
                d.txtSubnetMask->text().toStdString(),
                d.txtDefaultGateway->text().toStdString(),
                d.LabComm->isVisibleTo(&d),
                d.height(),
                d.cmdOK->y()};
    }
    // Yes or No, then looks at the set-address dialog and cancels it (when
    // the test expects one).
    std::optional<Shown> RepairAndLook(bool yes, bool changeDialog = true) {
        // The handlers are queued in the order in which the chain opens its windows: question,
        // sweep after Yes, set-address dialog. They have to be in place before ShowIpRepairChoice,
        // which runs the chain before it returns. The result is empty when no set-address dialog
        // was looked at.
        std::optional<Shown> shown;
        Next<FrmMessage>([yes](FrmMessage& q) { (yes ? q.CmdYes : q.CmdNo)->click(); });
        if (yes) {
            LetRun();
        }
        if (!changeDialog) {
            repair->ShowIpRepairChoice();
            return shown;
        }
        Next<frmChangeIPAddress>([&shown](frmChangeIPAddress& d) {
            shown = Look(d);
            d.cmdCancel->click();
        });
        repair->ShowIpRepairChoice();
        return shown;
    }
    static QWidget* TopLevel(const char* name) {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (widget->objectName() == name && widget->isVisible()) {
                return widget;
            }
        }
        return nullptr;
    }
};

TEST_F(AddressChangeTest, SweepProposesTheFirstSilentAddressWithThePcsMaskAndGateway) {
    // Hosts 1 to 10 answer, the PC's own 10 among them, so the sweep pings eleven addresses and
    // stops at the first silent one, 11.
    for (int host = 1; host <= 10; ++host) {
        pinger.answering.insert("192.168.1." + std::to_string(host));
    }
    settings.IPAddress = "192.168.77.9";
    const std::optional<Shown> shown = RepairAndLook(true);
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->address, "192.168.1.11");
    EXPECT_EQ(shown->mask, "255.255.255.0");
    EXPECT_EQ(shown->gateway, "192.168.1.1");
    EXPECT_TRUE(shown->remark);
    // 4620 / 15 is 308 pixels, the height with the remark; without it the dialog is 3855 / 15 =
    // 257 high.
    EXPECT_EQ(shown->height, 4620 / 15);
    EXPECT_EQ(pinger.pinged.size(), 11u);
    EXPECT_EQ(CallArgs(*adapterControl, "GetLocalIP"), std::vector<std::string>{"0"});
    EXPECT_TRUE(CallArgs(*camControl, "SearchLocalIP").empty())
        << "the sweep lists the adapters through its own control";
    EXPECT_EQ(state.IpRepairChoice, kRepairNone) << "cancelled in the set-address dialog";
    EXPECT_EQ(settings.IPAddress, "192.168.77.9");
    EXPECT_TRUE(runtime.Boxes().empty());
}

TEST_F(AddressChangeTest, TypedWayAndAFullRangeOpenTheDialogEmptyAndShort) {
    // The typed way after a credential check passes the sweep window by.
    settings.Protocol = 4;
    // Family 4 has its credentials checked between the question and the sweep step, so a handler
    // for the check stands between the two.
    Next<FrmMessage>([](FrmMessage& q) { q.CmdNo->click(); });
    Next<frmCheckPassword>([](frmCheckPassword& check) { check.cmdOK->click(); });
    LetRun();
    std::optional<Shown> typed;
    Next<frmChangeIPAddress>([&typed](frmChangeIPAddress& d) { typed = Look(d); });
    repair->ShowIpRepairChoice();
    ASSERT_TRUE(typed);
    EXPECT_TRUE(pinger.pinged.empty());
    EXPECT_TRUE(runtime.Boxes().empty());

    // Every address of the range answers: said, then the same empty dialog.
    settings.Protocol = 0;
    runtime.ClearRecords();
    ListAdapter("192.168.1.6", "255.255.255.252", "192.168.1.1");
    pinger.answering = {"192.168.1.5", "192.168.1.6"};
    std::optional<Shown> full = RepairAndLook(true);
    ASSERT_TRUE(full);
    for (const Shown* shown : {&typed.value(), &full.value()}) {
        EXPECT_EQ(shown->address + shown->mask + shown->gateway, "");
        EXPECT_FALSE(shown->remark);
        EXPECT_EQ(shown->height, 3855 / 15);
        EXPECT_EQ(shown->buttonTop, 2865 / 15);
    }
    EXPECT_EQ(pinger.pinged, (std::vector<std::string>{"192.168.1.5", "192.168.1.6"}));
    ASSERT_EQ(runtime.Boxes().size(), 1u);
    EXPECT_EQ(runtime.Boxes()[0].prompt,
              "No free IP address was found in this network. Please type an address for the "
              "camera.");
}

TEST_F(AddressChangeTest, SweepEndsOnCancelOnItsBoundAndOnAFailedPing) {
    // Cancel pressed while the third address is pinged.
    pinger.answering = {"192.168.1.1", "192.168.1.2", "192.168.1.3", "192.168.1.4"};
    // The fake notes the address before it calls onPing, so a size of 3 means that the third ping
    // is under way. Cancel is thus pressed from inside the sweep, which has to finish this ping
    // before it can stop and close the window.
    pinger.onPing = [this](const std::string&) {
        if (pinger.pinged.size() == 3) {
            QWidget* window = TopLevel("frmSearchDisp");
            ASSERT_NE(window, nullptr);
            static_cast<frmSearchDisp*>(window)->cmdCancel->click();
            EXPECT_TRUE(window->isVisible()) << "the window closes when the sweep has stopped";
        }
    };
    EXPECT_FALSE(RepairAndLook(true, false));
    EXPECT_EQ(pinger.pinged.size(), 3u);
    EXPECT_EQ(state.IpRepairChoice, kRepairNone);
    EXPECT_EQ(runtime.ModalForms(), (std::vector<std::string>{"FrmMessage", "frmSearchDisp"}));
    EXPECT_TRUE(runtime.Boxes().empty());

    // Every address answers slowly: the bound ends the sweep as finding nothing.
    runtime.ClearRecords();
    pinger.pinged.clear();
    pinger.answering.clear();
    for (int host = 1; host <= 254; ++host) {
        pinger.answering.insert("192.168.1." + std::to_string(host));
    }
    // Each ping moves the fake clock by 3 s, so 100 pings reach 300 s. Without the bound the sweep
    // would go through all 254 hosts, which takes 762 s.
    pinger.onPing = [this](const std::string&) { runtime.Advance(ui::Milliseconds(3000)); };
    const std::optional<Shown> bounded = RepairAndLook(true);
    ASSERT_TRUE(bounded);
    EXPECT_EQ(bounded->address, "");
    EXPECT_EQ(pinger.pinged.size(), 100u) << "300 s of pings 3 s long";
    EXPECT_EQ(runtime.Boxes().size(), 1u);

    // A ping that cannot be made: its error, and the repair ends.
    runtime.ClearRecords();
    pinger.onPing = nullptr;
    // The sweep stops at error 13 and proposes nothing. No set-address dialog is expected, hence
    // the false.
    pinger.failure = 13;
    EXPECT_FALSE(RepairAndLook(true, false));
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"13 no ping"});
    EXPECT_EQ(state.IpRepairChoice, kRepairNone);
}

// The set-address dialog alone, as the chain opens it.
class SetAddressTest : public RepairTest {
protected:
    // The dialog is shown with show(), not run modally, so the tests can call its slots and look
    // at it afterwards. Address and choice start with known values, which a refusal must keep and
    // a cancel must keep or clear.
    SetAddressTest() {
        FoundCamera("192.168.77.9", "0.17.34.51.68.85");
        settings.IPAddress = "192.168.77.9";
        state.IpRepairChoice = kRepairFreeAddress;
        dialog = std::make_unique<frmChangeIPAddress>(*context, nullptr);
        dialog->show();
    }
    void Type(const char* address, const char* mask, const char* gateway) {
        dialog->txtIPAddress->setText(address);
        dialog->txtSubnetMask->setText(mask);
        dialog->txtDefaultGateway->setText(gateway);
    }
    // Turns the recorded ids back into member names, in the order of the calls. Setting a property
    // counts as a call too; an id that the client's member table lacks is left out.
    std::vector<std::string> CameraCalls() const {
        std::vector<std::string> names;
        for (const auto& call : camControl->Calls()) {
            for (const dispatch::ClientMember& member : ImageControlClient::Members()) {
                if (member.id == call.id) {
                    names.emplace_back(member.name);
                }
            }
        }
        return names;
    }
    std::unique_ptr<frmChangeIPAddress> dialog;
};

TEST_F(SetAddressTest, RefusesFieldByFieldBeforeAnythingIsSent) {
    // The boxes are checked from top to bottom, and only the first fault is told: with all three
    // empty it is the address, M1. 256 is the first value too large for a part. The last case
    // passes the three checks and is then refused with M27, because the address answers a ping.
    const struct {
        const char* address;
        const char* mask;
        const char* gateway;
        const char* box;
        const char* focus;
    } cases[] = {
        {"192.168.1.256", "255.255.255.0", "192.168.1.1", "M1", "txtIPAddress"},
        {"192.168.1.300", "255.255.255.0", "192.168.1.1", "M1", "txtIPAddress"},
        {"192.168.1", "255.255.255.0", "192.168.1.1", "M1", "txtIPAddress"},
        {"", "", "", "M1", "txtIPAddress"},
        {"192.168.1.20", "", "", "M2", "txtSubnetMask"},
        {"192.168.1.20", "255.255.255.0", "", "M3", "txtDefaultGateway"},
        {"192.168.1.20", "255.255.255.0", "192.168.1.999", "M3", "txtDefaultGateway"},
        {"192.168.1.20", "255.255.255.0", "192.168.1.1", "M27", "txtIPAddress"},
    };
    pinger.answering = {"192.168.1.20"};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.address) + " " + c.mask + " " + c.gateway);
        runtime.ClearRecords();
        pinger.pinged.clear();
        Type(c.address, c.mask, c.gateway);
        dialog->cmdOK_Click();
        EXPECT_EQ(BoxTexts(), std::vector<std::string>{c.box});
        EXPECT_EQ(runtime.Boxes().front().style, ui::vbOKOnly + ui::vbCritical);
        ASSERT_NE(dialog->focusWidget(), nullptr);
        EXPECT_EQ(dialog->focusWidget()->objectName().toStdString(), c.focus);
        const auto* box = static_cast<QLineEdit*>(dialog->focusWidget());
        // The faulty text is selected whole, so typing replaces it; for an empty box both sides
        // are empty.
        EXPECT_EQ(box->selectedText(), box->text());
        EXPECT_EQ(runtime.Pointer(), ui::PointerShape::Default);
        // A ping is sent only when all three boxes hold good addresses, so M27 alone has one.
        EXPECT_EQ(pinger.pinged.size(), std::string(c.box) == "M27" ? 1u : 0u);
        EXPECT_TRUE(dialog->isVisible());
    }
    EXPECT_TRUE(CameraCalls().empty());
    EXPECT_EQ(settings.IPAddress, "192.168.77.9");
}

TEST_F(SetAddressTest, SendsTheChangeByTheFamilysOwnWay) {
    // Only the multicast way of family 3 reads these two; the values turn up again in its
    // SetLocalUUID and SetIPAddressMulticast calls, checked below.
    Answer(*camControl, "FoundDevServerStatus", Variant::I2(1));
    Answer(*camControl, "GetLocalUUID", "0.1.2.3.4.5.10.213.1.1");
    // Families 0, 1, 4 and 5 send the change, point the control at the new address and reset the
    // camera, with 3000 ms of pause in all. Family 3 first takes the camera's MAC and address from
    // the Found members and sends no reset. Family 2 sends nothing, yet its dialog ends as
    // accepted and the address is taken.
    const struct {
        std::int32_t family;
        std::vector<std::string> calls;
        std::int64_t pause;
    } cases[] = {
        {0, {"SetIPAddress", "RemoteHost", "Reset"}, 3000},
        {1, {"SetIPAddress", "RemoteHost", "Reset"}, 3000},
        {4, {"SetIPAddress", "RemoteHost", "Reset"}, 3000},
        {5, {"SetIPAddress", "RemoteHost", "Reset"}, 3000},
        {3,
         {"FoundMACAddress", "MACAddress", "FoundIPAddress", "RemoteHost", "FoundDevServerStatus",
          "GetLocalUUID", "SetLocalUUID", "SetIPAddressMulticast"},
         0},
        {2, {}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("family " + std::to_string(c.family));
        camControl->ClearCalls();
        settings.Protocol = c.family;
        settings.IPAddress = "192.168.77.9";
        dialog->show();
        Type("192.168.1.20", "255.255.255.0", "192.168.1.1");
        const std::int64_t before = runtime.TickCount();
        dialog->cmdOK_Click();
        EXPECT_EQ(CameraCalls(), c.calls);
        EXPECT_EQ(runtime.TickCount() - before, c.pause);
        EXPECT_EQ(settings.IPAddress, "192.168.1.20");
        EXPECT_EQ(dialog->result(), QDialog::Accepted);
        EXPECT_FALSE(dialog->isVisible());
        EXPECT_FALSE(dialog->m_bCancel);
        EXPECT_EQ(state.IpRepairChoice, kRepairFreeAddress);
        EXPECT_EQ(pinger.pinged.back(), "192.168.1.20");
    }
    settings.Protocol = 0;
    camControl->ClearCalls();
    // The boxes still hold what the last turn typed, so the same change goes out again, now to
    // look at the arguments.
    dialog->show();
    dialog->cmdOK_Click();
    EXPECT_EQ(CallArgs(*camControl, "SetIPAddress"),
              std::vector<std::string>{"192.168.1.20|255.255.255.0|192.168.1.1"});
    EXPECT_EQ(CallArgs(*camControl, "RemoteHost"), std::vector<std::string>{"192.168.1.20"})
        << "the restart goes to the new address";
    settings.Protocol = 3;
    camControl->ClearCalls();
    dialog->show();
    dialog->cmdOK_Click();
    EXPECT_EQ(CallArgs(*camControl, "SetLocalUUID"),
              std::vector<std::string>{"0|0.1.2.3.4.5.10.213.1.1"});
    EXPECT_EQ(CallArgs(*camControl, "SetIPAddressMulticast"),
              std::vector<std::string>{"192.168.1.20|255.255.255.0|192.168.1.1|1"});
    EXPECT_EQ(CallArgs(*camControl, "MACAddress"), std::vector<std::string>{"0.17.34.51.68.85"});
}

TEST_F(SetAddressTest, CancelEscAndTheCloseBoxLeaveTheAddressAndEndTheRepair) {
    for (int way = 0; way < 3; ++way) {
        SCOPED_TRACE(way);
        // Set anew in each turn, so that kRepairNone afterwards is the work of this way of closing
        // alone.
        state.IpRepairChoice = kRepairTypedAddress;
        dialog->show();
        Type("192.168.1.20", "255.255.255.0", "192.168.1.1");
        if (way == 0) {
            dialog->cmdCancel->click();
        } else if (way == 1) {
            // Esc reaches a QDialog as reject().
            dialog->reject();
        } else {
            // close() goes through the close event, as the title bar's box does.
            dialog->close();
        }
        EXPECT_TRUE(dialog->m_bCancel);
        EXPECT_EQ(state.IpRepairChoice, kRepairNone);
        EXPECT_EQ(settings.IPAddress, "192.168.77.9");
        EXPECT_FALSE(dialog->isVisible());
    }
    EXPECT_TRUE(CameraCalls().empty());
    EXPECT_TRUE(pinger.pinged.empty());
}

TEST_F(RepairTest, RebootWaitPingsTheNewAddressUntilItAnswersOrFiftyTimes) {
    // The blanks around the address must be gone before the ping, as the recorded addresses show.
    settings.IPAddress = " 10.0.0.5 ";
    // The address starts to answer during the third ping: the fake looks into `answering` after
    // onPing, so this very ping succeeds. Two failed pings with 2 s of pause each give 4000 ms; no
    // pause follows the answer.
    pinger.onPing = [this](const std::string& address) {
        if (pinger.pinged.size() == 3) {
            pinger.answering.insert(address);
        }
    };
    LetRun();
    repair->ShowRebootWait();
    EXPECT_TRUE(state.RebootAnswered);
    EXPECT_EQ(pinger.pinged, std::vector<std::string>(3, "10.0.0.5"));
    EXPECT_EQ(runtime.TickCount(), 4000) << "two pauses of 2 s";
    EXPECT_EQ(runtime.ModalForms(), std::vector<std::string>{"frmBootDisp"});
    EXPECT_EQ(runtime.Pointer(), ui::PointerShape::Default);

    pinger.onPing = nullptr;
    pinger.answering.clear();
    pinger.pinged.clear();
    // The clock runs on from the first wait, so the second one is measured from here. Each of the
    // 50 failed pings is followed by a pause, the last one too: 50 x 2000 = 100000 ms.
    const std::int64_t start = runtime.TickCount();
    LetRun();
    repair->ShowRebootWait();
    EXPECT_FALSE(state.RebootAnswered);
    EXPECT_EQ(pinger.pinged.size(), 50u);
    EXPECT_EQ(runtime.TickCount() - start, 50 * 2000);

    // A ping that cannot be made: said, and the earlier answer stays.
    state.RebootAnswered = true;
    pinger.failure = 24;
    LetRun();
    repair->ShowRebootWait();
    EXPECT_TRUE(state.RebootAnswered);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"24 no ping"});
    EXPECT_EQ(runtime.Pointer(), ui::PointerShape::Default);
}

TEST_F(RepairTest, DialogTextsComeFromConfigIniOnlyWhenItWasThere) {
    // The file is loaded for both turns, so in the first one its texts are there but must not be
    // used: ConfigIniPresent decides, not the content.
    configIni.LoadFromText(
        "[ChangeIP]\nfrmChangeIPAddress=Adresse neu\nLabIP=Adresse\ncmdOK=Gut\n"
        "[Message]\nCmdYes=Ja\n[SearchDisp]\nLabDisp=Suche\nNoFreeAddress=Nichts frei\n");
    for (const bool present : {false, true}) {
        state.ConfigIniPresent = present;
        // The dialogs take their texts when they are built, so new ones are made in each turn
        // after the flag is set.
        frmChangeIPAddress change(*context, nullptr);
        FrmMessage question(state, configIni, nullptr);
        frmSearchDisp search(state, configIni, nullptr);
        frmBootDisp boot(state, configIni, nullptr);
        if (!present) {
            EXPECT_EQ(change.windowTitle(), "Change IP Address");
            EXPECT_EQ(change.LabIP->text(), "IP Address ");
            EXPECT_EQ(change.LabMask->text(), "Subnet Mask");
            EXPECT_EQ(question.CmdYes->text(), "Yes");
            EXPECT_EQ(search.LabDisp->text(), "Searching, please wait  ...");
            EXPECT_EQ(boot.LabDisp->text(), "Please wait a moment for Camera reboot ...");
        } else {
            EXPECT_EQ(change.windowTitle(), "Adresse neu");
            EXPECT_EQ(change.LabIP->text(), "Adresse");
            EXPECT_EQ(change.cmdOK->text(), "Gut");
            EXPECT_EQ(change.LabMask->text(), "") << "a key the file lacks gives the empty text";
            EXPECT_EQ(question.CmdYes->text(), "Ja");
            EXPECT_EQ(question.CmdNo->text(), "");
            EXPECT_EQ(search.LabDisp->text(), "Suche");
            EXPECT_EQ(boot.LabDisp->text(), "") << "no BootDisp section";
        }
        // Our own message keeps its English text unless the file gives one.
        EXPECT_EQ(DialogText(state, configIni, "SearchDisp", "NoFreeAddress", "none"),
                  present ? "Nichts frei" : "none");
        // The key exists only under SearchDisp, so in BootDisp it falls back to the given text in
        // both turns, whereas a label without a key goes empty.
        EXPECT_EQ(DialogText(state, configIni, "BootDisp", "NoFreeAddress", "none"), "none");
    }
}

}  // namespace
}  // namespace pv::wizard::test
