// The mail and proxy pages on the harness: loaders, change tests, the
// refused interval and port with their messages (a refused mail page stores
// nothing), and the values reaching all sixteen image controls.
#include <QCheckBox>
#include <QLineEdit>

#include "pages_fixture.h"
#include "viewer/settings/mail_page.h"
#include "viewer/settings/proxy_page.h"

namespace pv::viewer::test {
namespace {

// Drives the mail and proxy pages through their text and check boxes and checks three results: the
// stored GlobalState, the message boxes shown, and the calls recorded for the image controls. A
// test of applying loads a page from the state, edits it, calls Forget to drop earlier records,
// then applies. SetUp stores the values the change tests compare against, with the proxy off. The
// mail page trims the server name before storing it, while the proxy address is stored as typed.
class MailProxyPagesTest : public PagesFixture {
public:
    void SetUp() override {
        StartPages(1);
        GlobalState& state = State();
        state.MailServer = "smtp.example";
        state.MailFrom = "cam@example";
        state.MailTo = "guard@example";
        state.MailSubject = "Motion";
        state.MailUserName = "cam";
        state.MailPassword = "secret";
        state.MailIntervalTime = 60;
        state.EnableProxy = false;
        state.ProxyServerAddress = "proxy.local";
        state.ProxyServerPort = 3128;
        state.BypassProxyServer = true;
        mail_ = std::make_unique<MailPage>(Context());
        proxy_ = std::make_unique<ProxyPage>(Context());
    }
    QLineEdit& Text(std::string_view name) { return Control<QLineEdit>(name); }
    QCheckBox& Check(std::string_view name) { return Control<QCheckBox>(name); }
    std::unique_ptr<MailPage> mail_;
    std::unique_ptr<ProxyPage> proxy_;
};

TEST_F(MailProxyPagesTest, TheMailPageComparesTrimmedTexts) {
    mail_->LoadEmailPage();
    EXPECT_EQ(Text("txtMailServer").text(), "smtp.example");
    EXPECT_EQ(Text("txtIntervalTime").text(), "60");
    EXPECT_EQ(Text("txtPassword").echoMode(), QLineEdit::Password);
    EXPECT_FALSE(mail_->EmailChanged());
    // Blanks around the stored guard@example are no change, since the comparison trims the text.
    Text("txtMailTo").setText("  guard@example ");
    EXPECT_FALSE(mail_->EmailChanged());
    for (std::string_view box : {"txtMailServer", "txtMailFrom", "txtMailTo", "txtMailSubject",
                                 "txtUserName", "txtPassword", "txtIntervalTime"}) {
        SCOPED_TRACE(box);
        // Loading again undoes the edit of the box before; otherwise that edit alone would keep
        // EmailChanged true and hide a box that is not compared.
        mail_->LoadEmailPage();
        Text(box).setText(Text(box).text() + "1");
        EXPECT_TRUE(mail_->EmailChanged());
    }
}

TEST_F(MailProxyPagesTest, ARefusedIntervalStoresNothing) {
    // The whole state is compared afterwards, so a valid field stored before the interval was
    // refused would show up, such as the changed server name.
    const GlobalState before = State();
    for (const char* interval : {"-1", "12a", "", "1e12"}) {
        SCOPED_TRACE(interval);
        mail_->LoadEmailPage();
        Text("txtMailServer").setText("other.example");
        Text("txtIntervalTime").setText(interval);
        Forget();
        EXPECT_FALSE(mail_->ApplyEmailSetting());
        EXPECT_EQ(Prompts(), std::vector<std::string>{Message(kBadInterval)});
        EXPECT_EQ(Runtime().Boxes()[0].style, ui::vbExclamation + ui::vbOKOnly);
        // The refused text is left fully selected, ready to be typed over.
        EXPECT_EQ(Text("txtIntervalTime").selectedText(), Text("txtIntervalTime").text());
        EXPECT_TRUE(State() == before);
        EXPECT_TRUE(CamCalls(1).empty());
    }
}

TEST_F(MailProxyPagesTest, AnAcceptedMailPageReachesEveryImageControl) {
    struct Row {
        const char* typed;
        std::int32_t stored;
    };
    // Halves go to the even neighbour: 2.5 is stored as 2 and 3.5 as 4. Zero is accepted, and
    // blanks around 7 are ignored.
    for (const Row row : {Row{"0", 0}, Row{" 7 ", 7}, Row{"2.5", 2}, Row{"3.5", 4}}) {
        SCOPED_TRACE(row.typed);
        mail_->LoadEmailPage();
        Text("txtMailServer").setText(" mail.example ");
        Text("txtIntervalTime").setText(row.typed);
        Forget();
        EXPECT_TRUE(mail_->ApplyEmailSetting());
        EXPECT_TRUE(Runtime().Boxes().empty());
        EXPECT_EQ(State().MailServer, "mail.example");
        EXPECT_EQ(State().MailIntervalTime, row.stored);
        for (int slot = 1; slot <= 16; ++slot) {
            // The order of the calls counts here, and the recipient comes before the sender in
            // SetEMailProperty. The interval is passed as the stored number, so 2.5 typed arrives
            // as 2.
            EXPECT_EQ(CamCalls(slot),
                      (std::vector<std::string>{
                          "SetEMailProperty(\"mail.example\",\"guard@example\",\"cam@example\","
                          "\"Motion\")",
                          "MailIntervalTime=" + std::to_string(row.stored), "SendMailID=\"cam\"",
                          "SendMailPWD=\"secret\""}));
        }
    }
}

TEST_F(MailProxyPagesTest, TheProxyBoxesFollowTheProxyCheck) {
    proxy_->LoadProxyPage();
    EXPECT_FALSE(Check("chkProxyServer").isChecked());
    EXPECT_FALSE(Text("txtProxyServer").isEnabled());
    EXPECT_FALSE(Check("chkBypassProxyServer").isEnabled());
    EXPECT_EQ(Text("txtProxyServerPort").text(), "3128");
    // Off on both sides: nothing else is compared.
    Text("txtProxyServer").setText("elsewhere");
    EXPECT_FALSE(proxy_->ProxyChanged());
    Check("chkProxyServer").click();
    EXPECT_TRUE(Text("txtProxyServer").isEnabled());
    EXPECT_TRUE(Text("txtProxyServerPort").isEnabled());
    EXPECT_TRUE(proxy_->ProxyChanged());

    // With the switch on in the state as well, the other proxy fields are compared, unlike in the
    // first half.
    State().EnableProxy = true;
    proxy_->LoadProxyPage();
    EXPECT_FALSE(proxy_->ProxyChanged());
    Text("txtProxyServer").setText(" proxy.local ");
    EXPECT_FALSE(proxy_->ProxyChanged());
    Text("txtProxyServerPort").setText("3129");
    EXPECT_TRUE(proxy_->ProxyChanged());
    // Brings port 3128 back so that the bypass box is the only difference left.
    proxy_->LoadProxyPage();
    Check("chkBypassProxyServer").setChecked(false);
    EXPECT_TRUE(proxy_->ProxyChanged());
}

TEST_F(MailProxyPagesTest, ThePortMustBeOneTo65535) {
    struct Row {
        const char* port;
        bool accepted;
        int style;
    };
    // The refusals share one message but differ in style: an empty text or digits outside the
    // range bring the exclamation mark, while a character that is not a digit, as in 80a or -80,
    // brings a plain box.
    const Row rows[] = {
        {"65535", true, 0},
        {"1", true, 0},
        {"65536", false, ui::vbExclamation + ui::vbOKOnly},
        {"0", false, ui::vbExclamation + ui::vbOKOnly},
        {"", false, ui::vbExclamation + ui::vbOKOnly},
        {"80a", false, ui::vbOKOnly},
        {"-80", false, ui::vbOKOnly},
    };
    // The port is checked only while the proxy is on; a later test applies the text nonsense with
    // it off.
    State().EnableProxy = true;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.port);
        proxy_->LoadProxyPage();
        Text("txtProxyServerPort").setText(row.port);
        Forget();
        EXPECT_EQ(proxy_->ApplyProxyServer(), row.accepted);
        if (row.accepted) {
            EXPECT_TRUE(Runtime().Boxes().empty());
            EXPECT_EQ(State().ProxyServerPort, std::stoi(row.port));
            // Slot 16 stands for the whole row of image controls and gets four calls: address,
            // port, switch and bypass.
            EXPECT_EQ(CamCalls(16).size(), 4u);
        } else {
            EXPECT_EQ(Prompts(), std::vector<std::string>{Message(kBadPort)});
            EXPECT_EQ(Runtime().Boxes()[0].style, row.style);
            EXPECT_EQ(Text("txtProxyServerPort").selectedText(), row.port);
            EXPECT_TRUE(CamCalls(1).empty());
        }
    }
}

TEST_F(MailProxyPagesTest, TheProxyReachesEveryImageControlAndOffKeepsItsAddress) {
    proxy_->LoadProxyPage();
    Check("chkProxyServer").click();
    Text("txtProxyServer").setText(" proxy.lan ");
    Text("txtProxyServerPort").setText("8081");
    Check("chkBypassProxyServer").setChecked(false);
    EXPECT_TRUE(proxy_->ApplyProxyServer());
    EXPECT_EQ(State().ProxyServerAddress, " proxy.lan ");  // as typed
    for (int slot = 1; slot <= 16; ++slot) {
        EXPECT_EQ(CamCalls(slot),
                  (std::vector<std::string>{"ProxyServerAddress=\" proxy.lan \"", "ProxyPort=8081",
                                            "EnableProxy=True", "BypassProxyServer=False"}));
    }
    // Off: only the switch changes; switched on again, the address is back.
    Forget();
    // The second click turns the proxy off, so the bad port typed next is neither refused nor
    // stored: 8081 stays.
    Check("chkProxyServer").click();
    Text("txtProxyServerPort").setText("nonsense");
    EXPECT_TRUE(proxy_->ApplyProxyServer());
    EXPECT_FALSE(State().EnableProxy);
    EXPECT_EQ(State().ProxyServerPort, 8081);
    // Index 2 is the switch in the same order of calls as above, sent also when the proxy is
    // turned off.
    EXPECT_EQ(CamCalls(3)[2], "EnableProxy=False");
    proxy_->LoadProxyPage();
    EXPECT_EQ(Text("txtProxyServer").text(), " proxy.lan ");
    EXPECT_EQ(Text("txtProxyServerPort").text(), "8081");
}

}  // namespace
}  // namespace pv::viewer::test
