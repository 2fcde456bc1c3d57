// The repair question and the credential check per camera family: which
// dialog follows Yes and No, what the camera is asked, and what a refusal
// shows; Cancel, Esc and the close box end the repair.
#include <QLineEdit>
#include <QPushButton>

#include "repair_fixture.h"
#include "wizard/access/repair_dialogs.h"

namespace pv::wizard::test {
namespace {

using dispatch::Variant;

// One row holds the camera's scripted answers, the button pressed, and what must follow from them.
struct ChoiceCase {
    std::int32_t family;
    std::int32_t probe;       // IsRequireAuthenticationBroadcast
    std::int32_t emptyCheck;  // CheckPasswordBroadcast with empty credentials
    bool yes;                 // Yes, else No
    // The dialogs in the order they open, the question included.
    std::vector<std::string> forms;
    bool asksBroadcast;
};

// Families 0 and 1 are probed first. Probe 3 goes straight on to the button's dialog; probe 2
// leads to a check with empty credentials, where 3 goes on and 2 opens the credential dialog. An
// answer of 0 to either leaves the question open. Families 3, 4 and 5 go to the credential dialog
// without a probe, and family 2 stays at the question.
TEST_F(RepairTest, EachFamilyGoesFromTheQuestionToItsNextDialog) {
    const std::vector<std::string> stays = {"FrmMessage"};
    const ChoiceCase cases[] = {
        {0, 3, 0, true, {"FrmMessage", "frmSearchDisp"}, true},
        {0, 3, 0, false, {"FrmMessage", "frmChangeIPAddress"}, true},
        {1, 2, 3, true, {"FrmMessage", "frmSearchDisp"}, true},
        {1, 2, 3, false, {"FrmMessage", "frmChangeIPAddress"}, true},
        {0, 2, 2, true, {"FrmMessage", "frmCheckPassword"}, true},
        {0, 0, 0, true, stays, true},
        {1, 2, 0, false, stays, true},
        {3, 0, 0, true, {"FrmMessage", "frmCheckPassword"}, false},
        {4, 0, 0, false, {"FrmMessage", "frmCheckPassword"}, false},
        {5, 0, 0, true, {"FrmMessage", "frmCheckPassword"}, false},
        {2, 0, 0, true, stays, false},
    };
    FoundCamera("192.168.77.9", "0.17.34.51.68.85");
    // This differs from the broadcast port 8481, so the port checks below can tell which of the
    // two was set.
    Answer(*camControl, "RemoteWebPort", Variant::I4(8080));
    for (const ChoiceCase& c : cases) {
        SCOPED_TRACE("family " + std::to_string(c.family) + " probe " + std::to_string(c.probe) +
                     (c.yes ? " Yes" : " No"));
        // Dialogs and control calls are both cleared for each case, because the checks below
        // compare the whole list of dialogs and count the probes.
        runtime.ClearRecords();
        camControl->ClearCalls();
        settings.Protocol = c.family;
        Answer(*camControl, "IsRequireAuthenticationBroadcast", Variant::I4(c.probe));
        Answer(*camControl, "CheckPasswordBroadcast", Variant::I4(c.emptyCheck));
        const std::int16_t choice = c.yes ? kRepairFreeAddress : kRepairTypedAddress;
        // If the handler never ran, -5 would remain and the comparison with the button's choice
        // would fail.
        std::int16_t choiceWhileOpen = -5;
        bool stillOpen = false;
        // The handler runs while the question is open. It has to note the choice there, because
        // the choice is back to kRepairNone by the time ShowIpRepairChoice returns.
        Next<FrmMessage>([&](FrmMessage& question) {
            (c.yes ? question.CmdYes : question.CmdNo)->click();
            stillOpen = question.isVisible();
            choiceWhileOpen = state.IpRepairChoice;
            // When the button led nowhere the question is still waiting, and Cancel ends it. When
            // it led on, the question is already hidden and must not be clicked again.
            if (stillOpen) {
                question.CmdCancel->click();
            }
        });
        repair->ShowIpRepairChoice();

        EXPECT_EQ(runtime.ModalForms(), c.forms);
        EXPECT_EQ(choiceWhileOpen, choice) << "the choice is set by the button";
        // The question stays open exactly in the cases where no second dialog is expected.
        EXPECT_EQ(stillOpen, c.forms == stays);
        EXPECT_EQ(state.IpRepairChoice, kRepairNone) << "the later dialogs were not answered";
        const auto probes = camControl->CallsTo(MemberId("IsRequireAuthenticationBroadcast"));
        // The probe is sent once per press for families 0 and 1 and not at all for the others.
        EXPECT_EQ(probes.size(), c.asksBroadcast ? 1u : 0u);
        if (c.asksBroadcast) {
            // The broadcast commands go to the found camera as family 0.
            EXPECT_EQ(CallArgs(*camControl, "RemoteHost").back(), "192.168.77.9");
            EXPECT_EQ(CallArgs(*camControl, "RemotePort").back(), "8481");
            EXPECT_EQ(CallArgs(*camControl, "Protocol").back(), "0");
            EXPECT_EQ(CallArgs(*camControl, "MACAddress").back(), "0.17.34.51.68.85");
            // Only probe 2 asks for the empty check. CallArgs joins a call's arguments with a bar,
            // so two empty credentials show as "|".
            const bool checkedEmpty = c.probe == 2;
            EXPECT_EQ(CallArgs(*camControl, "CheckPasswordBroadcast"),
                      checkedEmpty ? std::vector<std::string>{"|"} : std::vector<std::string>{});
        }
        // These two families are addressed by their own number and through the camera's web port,
        // 8080, instead of the broadcast port.
        if (c.family == 4 || c.family == 5) {
            EXPECT_EQ(CallArgs(*camControl, "Protocol").back(), std::to_string(c.family));
            EXPECT_EQ(CallArgs(*camControl, "RemotePort").back(), "8080");
        }
    }
}

TEST_F(RepairTest, TheQuestionsCloseBoxAndEscAreCancel) {
    // With probe 0 a press of Yes sets the choice but opens nothing, which leaves a choice for the
    // closing to undo.
    Answer(*camControl, "IsRequireAuthenticationBroadcast", Variant::I4(0));
    for (const bool escape : {false, true}) {
        Next<FrmMessage>([&](FrmMessage& question) {
            question.CmdYes->click();  // unanswered: stays open with choice 1
            // Inside the handler a failed assertion leaves only the handler, not the whole test.
            ASSERT_EQ(state.IpRepairChoice, kRepairFreeAddress);
            if (escape) {
                // QDialog turns Esc into reject(), while the close box arrives as close(). Both
                // paths are tried because they enter the dialog differently.
                question.reject();
            } else {
                question.close();
            }
        });
        repair->ShowIpRepairChoice();
        // Closing must take back the choice that Yes had already set, or the repair would seem to
        // be still under way.
        EXPECT_EQ(state.IpRepairChoice, kRepairNone);
        EXPECT_EQ(runtime.ModalForms().back(), "FrmMessage");
    }
}

// The empty check of the question is refused with 2, which opens the credential dialog. There the
// first OK is refused and the second accepted, so the control sees three checks in all.
TEST_F(RepairTest, BroadcastCheckAsksAFreshChallengeAndRefusesWrongCredentials) {
    FoundCamera("192.168.77.9", "0.17.34.51.68.85");
    Answer(*camControl, "IsRequireAuthenticationBroadcast", Variant::I4(2));
    Answer(*camControl, "CheckPasswordBroadcast", Variant::I4(2));
    bool openAfterRefusal = false;
    std::string focused;
    std::string selected;
    Next<FrmMessage>([](FrmMessage& question) { question.CmdYes->click(); });
    Next<frmCheckPassword>([&](frmCheckPassword& check) {
        // The spaces test the trimming: the camera is sent "admin" and "pw", while the field
        // itself keeps " admin ", as the selected text shows.
        check.txtAdminID->setText(" admin ");
        check.txtPassword->setText(" pw ");
        check.cmdOK->click();
        openAfterRefusal = check.isVisible();
        // A dialog without focus gives an empty name, so the comparison below fails instead of the
        // test crashing on a null widget.
        focused = check.focusWidget() ? check.focusWidget()->objectName().toStdString() : "";
        selected = check.txtAdminID->selectedText().toStdString();
        // The answer changes from 2 to 3 while the dialog is open. The second OK sends the same
        // credentials again, so only the camera's answer makes the difference.
        Answer(*camControl, "CheckPasswordBroadcast", Variant::I4(3));
        check.cmdOK->click();
    });
    repair->ShowIpRepairChoice();

    EXPECT_TRUE(openAfterRefusal);
    // The refusal is one box with two messages on separate lines, not two boxes.
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"M4\r\nM5"});
    EXPECT_EQ(runtime.Boxes().front().style, ui::vbOKOnly + ui::vbCritical);
    EXPECT_EQ(focused, "txtAdminID");
    EXPECT_EQ(selected, " admin ");
    EXPECT_EQ(runtime.ModalForms(),
              (std::vector<std::string>{"FrmMessage", "frmCheckPassword", "frmSearchDisp"}));
    // The first entry is the question's own check with empty credentials; the other two come from
    // the two presses of OK.
    EXPECT_EQ(CallArgs(*camControl, "CheckPasswordBroadcast"),
              (std::vector<std::string>{"|", "admin|pw", "admin|pw"}));
    EXPECT_EQ(CallArgs(*camControl, "UserName").back(), "admin");
    EXPECT_EQ(CallArgs(*camControl, "Password").back(), "pw");
    // Every check follows its own challenge request.
    std::vector<std::string> order;
    // Other calls, such as those setting the host or the user name, are passed over, so only the
    // order of challenge and check matters.
    for (const auto& call : camControl->Calls()) {
        if (call.id == MemberId("IsRequireAuthenticationBroadcast")) {
            order.push_back("challenge");
        } else if (call.id == MemberId("CheckPasswordBroadcast")) {
            order.push_back("check");
        }
    }
    // One pair belongs to the question and one to each OK. A challenge used for two checks would
    // show as two checks in a row.
    EXPECT_EQ(order, (std::vector<std::string>{"challenge", "check", "challenge", "check",
                                               "challenge", "check"}));
}

// OK probes again instead of relying on the question's probe. When the new answer is 3, the dialog
// accepts without checking, even with both fields empty, and no box is shown.
TEST_F(RepairTest, BroadcastCheckPassesWhenTheCameraNoLongerWantsCredentials) {
    Answer(*camControl, "IsRequireAuthenticationBroadcast", Variant::I4(2));
    Answer(*camControl, "CheckPasswordBroadcast", Variant::I4(2));
    Next<FrmMessage>([](FrmMessage& question) { question.CmdNo->click(); });
    Next<frmCheckPassword>([&](frmCheckPassword& check) {
        // This is set while the dialog is open, after the question's probe was answered with 2.
        Answer(*camControl, "IsRequireAuthenticationBroadcast", Variant::I4(3));
        check.cmdOK->click();
    });
    repair->ShowIpRepairChoice();
    EXPECT_EQ(runtime.ModalForms(),
              (std::vector<std::string>{"FrmMessage", "frmCheckPassword", "frmSearchDisp"}));
    EXPECT_EQ(CallArgs(*camControl, "CheckPasswordBroadcast").size(), 1u)
        << "only the empty check of the question";
    EXPECT_TRUE(runtime.Boxes().empty());
}

// Family 3 has answers of its own: 0 refuses and -1 accepts, where the broadcast check uses 2 and
// 3.
TEST_F(RepairTest, MulticastCheckGoesWithTheTagOfTheAdapterThatFoundTheCamera) {
    settings.Protocol = 3;
    FoundCamera("192.168.77.9", "0.17.34.51.68.85");
    // The 2 answered here must come back as the argument of GetLocalUUID. The tag which that call
    // returns is then handed to SetLocalUUID, after a 0 as first argument.
    Answer(*camControl, "FoundDevServerStatus", Variant::I2(2));
    Answer(*camControl, "GetLocalUUID", "0.1.2.3.4.5.10.213.1.1");
    Answer(*camControl, "CheckPasswordMulticast", Variant::I4(0));
    bool openAfterRefusal = false;
    Next<FrmMessage>([](FrmMessage& question) { question.CmdYes->click(); });
    Next<frmCheckPassword>([&](frmCheckPassword& check) {
        // The trailing spaces must reach the camera, since the multicast check does not trim as
        // the broadcast check does.
        check.txtAdminID->setText("Admin ");
        check.txtPassword->setText("pw ");
        check.cmdOK->click();
        openAfterRefusal = check.isVisible();
        Answer(*camControl, "CheckPasswordMulticast", Variant::I4(-1));
        check.cmdOK->click();
    });
    repair->ShowIpRepairChoice();

    EXPECT_TRUE(openAfterRefusal);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"M4\r\nM5"});
    EXPECT_EQ(runtime.ModalForms(),
              (std::vector<std::string>{"FrmMessage", "frmCheckPassword", "frmSearchDisp"}));
    EXPECT_EQ(CallArgs(*camControl, "GetLocalUUID").back(), "2");
    EXPECT_EQ(CallArgs(*camControl, "SetLocalUUID").back(), "0|0.1.2.3.4.5.10.213.1.1");
    EXPECT_EQ(CallArgs(*camControl, "CheckPasswordMulticast").back(), "Admin |pw ")
        << "typed values as they are";
    EXPECT_EQ(CallArgs(*camControl, "MACAddress").back(), "0.17.34.51.68.85");
    EXPECT_EQ(CallArgs(*camControl, "RemoteHost").back(), "192.168.77.9");
    // This family is not probed by broadcast, neither by the question nor by OK.
    EXPECT_TRUE(CallArgs(*camControl, "IsRequireAuthenticationBroadcast").empty());
}

// The comparison is exact: "Admin" fails for its case, and "admin " and "1234 " fail for the
// trailing space. A wrong name and a wrong password have different boxes, and each puts the focus
// into its own field.
TEST_F(RepairTest, WebFamiliesHoldTheTypedAccountAgainstTheWorkingCopy) {
    const struct {
        const char* id;
        const char* password;
        const char* box;  // nullptr: accepted
        const char* focus;
    } cases[] = {
        {"Admin", "1234", "M6\r\nM7", "txtAdminID"}, {"admin ", "1234", "M6\r\nM7", "txtAdminID"},
        {"admin", "123", "M8\r\nM9", "txtPassword"}, {"admin", "1234 ", "M8\r\nM9", "txtPassword"},
        {"admin", "1234", nullptr, nullptr},
    };
    settings.AdminID = "admin";
    settings.AdminPassword = "1234";
    for (const std::int32_t family : {4, 5}) {
        settings.Protocol = family;
        for (const auto& c : cases) {
            SCOPED_TRACE(std::to_string(family) + " '" + c.id + "' '" + c.password + "'");
            // The box texts and the number of dialogs are compared for each case, so records of
            // the case before must be gone.
            runtime.ClearRecords();
            bool open = false;
            std::string focused;
            std::string selected;
            Next<FrmMessage>([](FrmMessage& question) { question.CmdYes->click(); });
            Next<frmCheckPassword>([&](frmCheckPassword& check) {
                check.txtAdminID->setText(c.id);
                check.txtPassword->setText(c.password);
                check.cmdOK->click();
                open = check.isVisible();
                if (QWidget* widget = check.focusWidget()) {
                    focused = widget->objectName().toStdString();
                    selected = static_cast<QLineEdit*>(widget)->selectedText().toStdString();
                }
            });
            repair->ShowIpRepairChoice();
            if (c.box != nullptr) {
                EXPECT_EQ(BoxTexts(), std::vector<std::string>{c.box});
                EXPECT_TRUE(open);
                EXPECT_EQ(focused, c.focus);
                // The refused text is selected whole, spaces included, so that typing replaces it
                // at once.
                EXPECT_EQ(selected, focused == "txtAdminID" ? c.id : c.password);
                // Just the question and the credential dialog were opened; a refusal does not lead
                // on to the search.
                EXPECT_EQ(runtime.ModalForms().size(), 2u);
            } else {
                EXPECT_TRUE(BoxTexts().empty());
                EXPECT_EQ(runtime.ModalForms().back(), "frmSearchDisp");
            }
        }
    }
}

// The typed account outlives a cancelled dialog but not an accepted one. The test runs four
// repairs on the same object, because that is what keeps the text between them.
TEST_F(RepairTest, CancelledCredentialsEndTheRepairAndAreOfferedAgain) {
    settings.Protocol = 4;
    Next<FrmMessage>([](FrmMessage& question) { question.CmdYes->click(); });
    Next<frmCheckPassword>([](frmCheckPassword& check) {
        EXPECT_EQ(check.txtPassword->echoMode(), QLineEdit::Password);
        check.txtAdminID->setText("typed");
        check.txtPassword->setText("secret");
        // Cancel here must end the whole repair, not lead back to the question, and so resets the
        // choice made with Yes.
        check.cmdCancel->click();
    });
    repair->ShowIpRepairChoice();
    EXPECT_EQ(state.IpRepairChoice, kRepairNone);

    std::string shown;
    // The other button is used this time: the text is offered again whichever way the user goes.
    Next<FrmMessage>([](FrmMessage& question) { question.CmdNo->click(); });
    Next<frmCheckPassword>([&](frmCheckPassword& check) {
        shown = check.txtAdminID->text().toStdString();
        check.close();  // the close box is Cancel too
    });
    repair->ShowIpRepairChoice();
    EXPECT_EQ(shown, "typed");
    EXPECT_EQ(state.IpRepairChoice, kRepairNone);
    // Two repairs with two dialogs each; the records are not cleared in between.
    EXPECT_EQ(runtime.ModalForms().size(), 4u);

    // Accepted credentials are gone by the next repair.
    settings.AdminID = "typed";
    // The working copy now matches what was typed in the first repair.
    settings.AdminPassword = "secret";
    Next<FrmMessage>([](FrmMessage& question) { question.CmdYes->click(); });
    // Nothing is typed before OK, so acceptance proves that the password was kept along with the
    // name.
    Next<frmCheckPassword>([](frmCheckPassword& check) { check.cmdOK->click(); });
    repair->ShowIpRepairChoice();
    EXPECT_EQ(runtime.ModalForms().back(), "frmSearchDisp");
    Next<FrmMessage>([](FrmMessage& question) { question.CmdYes->click(); });
    Next<frmCheckPassword>([&](frmCheckPassword& check) {
        // Name and password are joined so that one comparison covers both. The variable still
        // holds "typed" from before, so a handler that did not run would fail the test too.
        shown = check.txtAdminID->text().toStdString() + check.txtPassword->text().toStdString();
    });
    repair->ShowIpRepairChoice();
    EXPECT_EQ(shown, "");
}

}  // namespace
}  // namespace pv::wizard::test
