// The administrator page's box checks and the login per family, against the
// recording fakes of the image and viewer controls.
#include <gtest/gtest.h>

#include <algorithm>

#include "app_environment.h"
#include "wizard/access/administrator_login.h"
#include "wizard_access_fixture.h"

namespace pv::wizard {
namespace {

using dispatch::Variant;

TEST(CheckAdminBoxes, ReportsTheFirstFaultyBoxInThePagesOrder) {
    const AdminBoxTexts good{"admin", "Secret9", "", "", "", ""};
    // The texts stand in the page's order: ID, password, new ID and its confirmation, new password
    // and its confirmation. Letters A to Z in either case and digits pass. An empty box is no
    // fault here; the web-form login reports an empty ID itself. A confirmation that differs names
    // both boxes, and none is compared before all six texts have passed: in the last case x and y
    // differ, yet p- is reported.
    const struct {
        const char* what;
        AdminBoxTexts boxes;
        std::optional<AdminBoxFault> fault;
    } cases[] = {
        {"letters and digits", good, std::nullopt},
        {"all empty", {}, std::nullopt},
        {"new values confirmed", {"a", "b", "NewID", "NewID", "pw2", "pw2"}, std::nullopt},
        {"blank in the ID", {"ad min", "x", "", "", "", ""}, {{12, 7, AdminBox::AdminID}}},
        {"hyphen in the ID", {"ad-min", "x", "", "", "", ""}, {{12, 7, AdminBox::AdminID}}},
        {"underscore", {"ad_min", "x", "", "", "", ""}, {{12, 7, AdminBox::AdminID}}},
        {"letter outside A to Z",
         {"\xc3\xa9t\xc3\xa9", "x", "", "", "", ""},
         {{12, 7, AdminBox::AdminID}}},
        {"password", {"admin", "p w", "", "", "", ""}, {{13, 9, AdminBox::AdminPWD}}},
        {"the ID is checked before the password",
         {"a.b", "p w", "", "", "", ""},
         {{12, 7, AdminBox::AdminID}}},
        {"new ID", {"a", "b", "n!", "n!", "", ""}, {{14, 15, AdminBox::NewAdminID}}},
        {"new ID confirmation",
         {"a", "b", "n", "n!", "", ""},
         {{14, 15, AdminBox::ConfirmNewAdminID}}},
        {"new password", {"a", "b", "", "", "p*", ""}, {{14, 16, AdminBox::NewPWD}}},
        {"new password confirmation",
         {"a", "b", "", "", "p", "p*"},
         {{14, 16, AdminBox::ConfirmNewPWD}}},
        {"confirmation differs in letter case",
         {"a", "b", "NewID", "newid", "", ""},
         {{17, 15, AdminBox::NewAdminID, AdminBox::ConfirmNewAdminID}}},
        {"password confirmation differs",
         {"a", "b", "", "", "pw1", "pw2"},
         {{18, 16, AdminBox::NewPWD, AdminBox::ConfirmNewPWD}}},
        {"every character check comes before the confirmations",
         {"a", "b", "x", "y", "p", "p-"},
         {{14, 16, AdminBox::ConfirmNewPWD}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(CheckAdminBoxes(c.boxes), c.fault);
    }
}

TEST(WholeNumberOf, ReadsOnlyWholeNumbers) {
    // The whole text has to be the number, with at most a leading sign: "1a", " 1" and "1.5" give
    // no value rather than 1. 99999999999 lies above the 32-bit limit of 2147483647 and gives none
    // either, so it cannot wrap to a wrong number.
    const struct {
        const char* text;
        std::optional<std::int32_t> value;
    } cases[] = {
        {"1", 1},    {"0", 0},   {"-3", -3}, {"+7", 7},           {"ERROR", {}}, {"", {}},
        {"1.5", {}}, {"1a", {}}, {" 1", {}}, {"99999999999", {}}, {"-", {}},     {"+", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(WholeNumberOf(c.text), c.value);
    }
}

class AdministratorLoginTest : public kit::WizardAccessTest {
protected:
    // The family picks the login's way through `settings`, which lives as long as the test: what
    // one login stores is still there at the next, so a test that wants a known start must reset
    // it.
    AdminLoginOutcome Login(std::int32_t family, const std::string& id,
                            const std::string& password) {
        settings.Protocol = family;
        AdminLoginAccess access{cam, camWeb, zelViewer, settings};
        return LoginAdministrator(access, id, password);
    }
    // The members the fake was called by, by name, in order.
    static std::vector<std::string> CallNames(const testkit::ui::FakeControl& control,
                                              std::initializer_list<std::string_view> names) {
        std::vector<std::string> order;
        for (const auto& call : control.Calls()) {
            for (const std::string_view name : names) {
                if (call.id == kit::ImageMember(name)) {
                    order.emplace_back(name);
                }
            }
        }
        return order;
    }
};

// The scrambled check answers a challenge: a fresh one is asked for right
// before every check, and a camera that gives none is refused unchecked.
TEST_F(AdministratorLoginTest, BroadcastFamiliesCheckAgainstAFreshChallenge) {
    // A challenge answer of 2 or 3 lets the check go on; 0 ends the login before it, even though
    // the check would have answered 3. Of the check's own answers 3 alone is accepted here: 2,
    // good enough as a challenge, is a refusal.
    const struct {
        std::int32_t family;
        std::int32_t challenge;
        std::int32_t check;
        AdminLoginOutcome outcome;
        int checks;
    } cases[] = {
        {0, 2, 3, AdminLoginOutcome::Accepted, 1}, {1, 2, 3, AdminLoginOutcome::Accepted, 1},
        {0, 3, 3, AdminLoginOutcome::Accepted, 1}, {0, 2, 2, AdminLoginOutcome::Refused, 1},
        {0, 2, 0, AdminLoginOutcome::Refused, 1},  {0, 0, 3, AdminLoginOutcome::Refused, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.family) + " challenge " + std::to_string(c.challenge) +
                     " check " + std::to_string(c.check));
        camFake->ClearCalls();
        // Old values rather than empty ones, so a refusal shows that it keeps what was stored.
        settings.AdminID = "old";
        settings.AdminPassword = "oldpw";
        Answer(*camFake, "IsRequireAuthenticationBroadcast", Variant::I4(c.challenge));
        Answer(*camFake, "CheckPasswordBroadcast", Variant::I4(c.check));
        EXPECT_EQ(Login(c.family, "admin", "secret"), c.outcome);
        std::vector<std::string> expected = {"IsRequireAuthenticationBroadcast"};
        // Asking for the arguments of a check that was not made would throw from at(0), so they
        // are looked at only in the cases that expect one.
        if (c.checks == 1) {
            expected.emplace_back("CheckPasswordBroadcast");
            const auto check = camFake->CallsTo("CheckPasswordBroadcast").at(0);
            EXPECT_EQ(check.args.at(0).text().str(), "admin");
            EXPECT_EQ(check.args.at(1).text().str(), "secret");
        }
        EXPECT_EQ(
            CallNames(*camFake, {"IsRequireAuthenticationBroadcast", "CheckPasswordBroadcast"}),
            expected);
        const bool accepted = c.outcome == AdminLoginOutcome::Accepted;
        EXPECT_EQ(settings.AdminID, accepted ? "admin" : "old");
        EXPECT_EQ(settings.AdminPassword, accepted ? "secret" : "oldpw");
    }
}

TEST_F(AdministratorLoginTest, UlvondLoginSendsTheEncodedTokenAndAFreshCookie) {
    Answer(*camFake, "RemoteWebPort", Variant::I4(8080));
    // The token holds characters that URL encoding has to change: the blank becomes +, the plus
    // %2B, the slash %2F and the equals sign %3D, which gives a+b%2Bc%2F%3D.
    zelFake->SetResult(kit::ZelMember("encode"), Variant::BStr(dispatch::Text("a b+c/=")));
    // -1 is the control's yes, 0 its no.
    Answer(*camFake, "UlvondLogin", Variant::I4(-1));
    EXPECT_EQ(Login(3, "admin", "secret"), AdminLoginOutcome::Accepted);
    Answer(*camFake, "UlvondLogin", Variant::I4(0));
    EXPECT_EQ(Login(3, "guest", "pw"), AdminLoginOutcome::Refused);
    // The account is taken before the login, whatever the camera says.
    EXPECT_EQ(settings.AdminID, "guest");
    EXPECT_EQ(settings.AdminPassword, "pw");

    EXPECT_EQ(zelFake->CallsTo("SetID").at(0).args.at(0).text().str(), "admin");
    EXPECT_EQ(zelFake->CallsTo("SetPwd").at(0).args.at(0).text().str(), "secret");
    EXPECT_EQ(camFake->CallsTo("RemotePort").at(0).args.at(0).i4(), 8080);
    // The records are not cleared between the two logins, so entry i of each list belongs to login
    // i. Token and cookie also become the control's UserName and Password, whether the camera
    // accepts or not.
    const auto logins = camFake->CallsTo("UlvondLogin");
    ASSERT_EQ(logins.size(), 2u);
    const auto passwords = camFake->CallsTo("Password");
    ASSERT_EQ(passwords.size(), 2u);
    for (std::size_t i = 0; i < logins.size(); ++i) {
        const std::string token = logins[i].args.at(0).text().str();
        const std::string cookie = logins[i].args.at(1).text().str();
        EXPECT_EQ(token, "a+b%2Bc%2F%3D");
        EXPECT_EQ(camFake->CallsTo("UserName").at(i).args.at(0).text().str(), token);
        EXPECT_EQ(passwords[i].args.at(0).text().str(), cookie);
        EXPECT_FALSE(cookie.empty());
        EXPECT_LE(cookie.size(), 16u);
        EXPECT_TRUE(std::all_of(cookie.begin(), cookie.end(), [](char ch) {
            return ch >= '0' && ch <= '9';
        })) << cookie;
    }
    // A cookie made once and kept would pass the checks above; this one shows that the second
    // login made a new one.
    EXPECT_NE(logins[0].args.at(1).text().str(), logins[1].args.at(1).text().str());
}

TEST_F(AdministratorLoginTest, WebFormFamiliesLogInThroughTheSecondControl) {
    // Host and port are read from the first control and copied to the second, which makes the
    // request.
    Answer(*camFake, "RemoteHost", Variant::BStr(dispatch::Text("10.213.1.3")));
    Answer(*camFake, "RemoteWebPort", Variant::I4(8081));
    // `got` is the answer of GetCGIConfig: -1 for a page that was fetched, 0 for a failure. Then
    // the Administrator value counts: 1 and 2 are accepted, 0 and the non-number ERROR are not.
    // After a failed fetch a 1 is not believed.
    const struct {
        std::int32_t family;
        const char* page;
        std::int32_t got;
        const char* administrator;
        AdminLoginOutcome outcome;
    } cases[] = {
        {4, "goform/login", -1, "1", AdminLoginOutcome::Accepted},
        {4, "goform/login", -1, "2", AdminLoginOutcome::Accepted},
        {4, "goform/login", -1, "0", AdminLoginOutcome::Refused},
        {4, "goform/login", -1, "ERROR", AdminLoginOutcome::Refused},
        {4, "goform/login", 0, "1", AdminLoginOutcome::Refused},
        {5, "login.cgi", 0, "1", AdminLoginOutcome::Refused},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.page) + " " + c.administrator);
        camWebFake->ClearCalls();
        settings.AdminID.clear();
        Answer(*camWebFake, "GetCGIConfig", Variant::I4(c.got));
        Answer(*camWebFake, "GetParameterValue", Variant::BStr(dispatch::Text(c.administrator)));
        EXPECT_EQ(Login(c.family, "admin", "secret"), c.outcome);
        EXPECT_EQ(settings.AdminID, c.outcome == AdminLoginOutcome::Accepted ? "admin" : "");
        const auto text = [this](std::string_view name) {
            return camWebFake->CallsTo(name).at(0).args.at(0).text().str();
        };
        EXPECT_EQ(text("RemoteHost"), "10.213.1.3");
        EXPECT_EQ(camWebFake->CallsTo("RemotePort").at(0).args.at(0).i4(), 8081);
        EXPECT_EQ(camWebFake->CallsTo("Protocol").at(0).args.at(0).i4(), c.family);
        EXPECT_EQ(text("DeviceSerialNo"), "");
        EXPECT_EQ(text("CGIAPNAME"), c.page);
        EXPECT_EQ(text("UserName"), "admin");
        EXPECT_EQ(text("Password"), "secret");
        EXPECT_EQ(camWebFake->CallsTo("GetCGIConfig").at(0).args.at(0).i4(), 1);
        // After a failed fetch no parameter need be read, and family 5 goes by other names, so
        // at(0) is asked only here.
        if (c.family == 4 && c.got == -1) {
            EXPECT_EQ(text("GetParameterValue"), "Administrator");
        }
    }
}

TEST_F(AdministratorLoginTest, WebFormFamiliesRefuseAnEmptyIDWithoutAsking) {
    for (const std::int32_t family : {4, 5}) {
        EXPECT_EQ(Login(family, "", "secret"), AdminLoginOutcome::EmptyID);
    }
    // Not even a property is set on the second control: the empty ID is noticed before the login
    // begins.
    EXPECT_TRUE(camWebFake->Calls().empty());
}

TEST_F(AdministratorLoginTest, OtherFamiliesAreRefused) {
    // None of these has a way to log in, and the empty AdminID shows that the refusal stores no
    // ID.
    for (const std::int32_t family : {2, 50, -1}) {
        EXPECT_EQ(Login(family, "admin", "secret"), AdminLoginOutcome::Refused);
    }
    EXPECT_TRUE(settings.AdminID.empty());
}

}  // namespace
}  // namespace pv::wizard
