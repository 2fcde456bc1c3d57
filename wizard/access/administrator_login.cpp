/*
 * Checks the administrator page's boxes and logs in to a camera by the route that
 * settings.Protocol selects: an encoded token, a web form or a broadcast challenge.
 * CheckAdminBoxes and LoginAdministrator do not call each other, so the caller has to run the
 * check itself. The web form and broadcast routes store the credentials in the settings only after
 * acceptance; the token route stores them before it asks.
 */
#include "wizard/access/administrator_login.h"

#include <array>
#include <charconv>

#include "pv/common/cookie_id.h"
#include "pv/common/regex_engine.h"
#include "pv/common/text_helpers.h"
#include "pv/common/utf.h"
#include "wizard/access/read_camera_config.h"

namespace pv::wizard {

namespace {

// The image control's answers.
constexpr std::int32_t kControlTrue = -1;
constexpr std::int32_t kCredentialsWanted = 2;
constexpr std::int32_t kBroadcastAccepted = 3;
constexpr std::int32_t kNoAnswer = 0;

bool LettersAndDigitsOnly(const std::string& text) {
    // The second alternative lets an empty box pass, so a caller that needs a value must test for
    // it separately. "ab12" passes; "ab 12" and "ab-12" do not.
    return common::RegexFullMatch(common::Utf8ToUtf16(text), u"([A-Za-z0-9]+|^$)");
}

// The whole-text check of one box, then the two confirmations, in the order
// the page reports them.
struct BoxRule {
    AdminBox box;
    std::string AdminBoxTexts::*text;
    int first;
    int second;
};
// The order of rows decides what is reported, because the check stops at the first bad box: with
// both adminPWD and newPWD bad, only 13 and 9 come back.
constexpr std::array<BoxRule, 6> kBoxRules = {{
    {AdminBox::AdminID, &AdminBoxTexts::adminID, 12, 7},
    {AdminBox::AdminPWD, &AdminBoxTexts::adminPWD, 13, 9},
    {AdminBox::NewAdminID, &AdminBoxTexts::newAdminID, 14, 15},
    {AdminBox::ConfirmNewAdminID, &AdminBoxTexts::confirmNewAdminID, 14, 15},
    {AdminBox::NewPWD, &AdminBoxTexts::newPWD, 14, 16},
    {AdminBox::ConfirmNewPWD, &AdminBoxTexts::confirmNewPWD, 14, 16},
}};

AdminLoginOutcome Judged(bool accepted) {
    return accepted ? AdminLoginOutcome::Accepted : AdminLoginOutcome::Refused;
}

AdminLoginOutcome LoginUlvond(AdminLoginAccess& access, const std::string& id,
                              const std::string& password) {
    ImageControlClient& cam = access.cam;
    cam.RemotePort(cam.RemoteWebPort());
    access.settings.AdminID = id;
    access.settings.AdminPassword = password;
    access.zelViewer.SetID(id);
    access.zelViewer.SetPwd(password);
    const std::string token =
        common::Utf16ToUtf8(common::UrlEncode(common::Utf8ToUtf16(access.zelViewer.encode())));
    // A fresh cookie for every attempt; the control sends it with its later
    // requests to this camera.
    const std::string cookie = common::FourNumberCookie();
    // The control's user name and password carry the token and the cookie here, not what was
    // typed, and match the pair given to UlvondLogin.
    cam.UserName(token);
    cam.Password(cookie);
    return Judged(cam.UlvondLogin(token, cookie) == kControlTrue);
}

AdminLoginOutcome LoginWebForm(AdminLoginAccess& access, std::int32_t family, const std::string& id,
                               const std::string& password) {
    if (id.empty()) {
        return AdminLoginOutcome::EmptyID;
    }
    ImageControlClient& web = access.camWeb;
    // The form goes out through the second control, so it needs the first one's host and web port
    // before GetCGIConfig.
    web.RemoteHost(access.cam.RemoteHost());
    web.RemotePort(access.cam.RemoteWebPort());
    web.Protocol(family);
    web.DeviceSerialNo("");
    web.CGIAPNAME(family == kFamilyGoform ? "goform/login" : "login.cgi");
    web.UserName(id);
    web.Password(password);
    if (web.GetCGIConfig(1) != kControlTrue) {
        return AdminLoginOutcome::Refused;
    }
    bool accepted = false;
    if (family == kFamilyGoform) {
        // Any whole number but zero accepts: "1" does, while "0", an empty value or "yes" is
        // refused.
        const std::optional<std::int32_t> administrator =
            WholeNumberOf(web.GetParameterValue("Administrator"));
        accepted = administrator && *administrator != 0;
    } else {
        const std::optional<std::int32_t> login = WholeNumberOf(web.GetParameterValue("login"));
        const std::optional<std::int32_t> group = WholeNumberOf(web.GetParameterValue("group"));
        // An empty optional equals no number, so a missing or malformed group is refused rather
        // than taken for the required 0.
        accepted = login == 1 && group == 0;
    }
    if (accepted) {
        access.settings.AdminID = id;
        access.settings.AdminPassword = password;
    }
    return Judged(accepted);
}

AdminLoginOutcome LoginBroadcast(AdminLoginAccess& access, const std::string& id,
                                 const std::string& password) {
    // The scrambled check answers the camera's latest challenge: ask for a
    // fresh one right before, so that a challenge kept from an earlier
    // exchange (or another camera) is never used.
    const std::int32_t challenge = access.cam.IsRequireAuthenticationBroadcast();
    // Without a challenge the password check is not sent at all.
    if (challenge == kNoAnswer) {
        return AdminLoginOutcome::Refused;
    }
    const bool accepted = access.cam.CheckPasswordBroadcast(id, password) == kBroadcastAccepted;
    if (accepted) {
        access.settings.AdminID = id;
        access.settings.AdminPassword = password;
    }
    return Judged(accepted);
}

}  // namespace

std::optional<AdminBoxFault> CheckAdminBoxes(const AdminBoxTexts& boxes) {
    for (const BoxRule& rule : kBoxRules) {
        if (!LettersAndDigitsOnly(boxes.*rule.text)) {
            return AdminBoxFault{rule.first, rule.second, rule.box, std::nullopt};
        }
    }
    // Reached only when all six boxes hold allowed characters. The comparison is exact, so "Abc"
    // and "abc" differ, while two empty boxes agree.
    if (boxes.newAdminID != boxes.confirmNewAdminID) {
        return AdminBoxFault{17, 15, AdminBox::NewAdminID, AdminBox::ConfirmNewAdminID};
    }
    if (boxes.newPWD != boxes.confirmNewPWD) {
        return AdminBoxFault{18, 16, AdminBox::NewPWD, AdminBox::ConfirmNewPWD};
    }
    return std::nullopt;
}

// The whole text must be one decimal number that fits 32 bits. from_chars takes no leading plus
// sign, so one is skipped first: "+5" gives 5. "5 " fails because the end is not reached, " 5"
// because blanks are not skipped, and "2147483648" because it overflows; empty text and a lone "+"
// give nothing either.
std::optional<std::int32_t> WholeNumberOf(const std::string& text) {
    const char* first = text.data();
    const char* last = text.data() + text.size();
    if (first != last && *first == '+') {
        ++first;
    }
    std::int32_t value = 0;
    const auto [end, error] = std::from_chars(first, last, value);
    if (error != std::errc() || end != last || first == last) {
        return std::nullopt;
    }
    return value;
}

AdminLoginOutcome LoginAdministrator(AdminLoginAccess& access, const std::string& id,
                                     const std::string& password) {
    switch (access.settings.Protocol) {
        case kFamilyUlvond:
            return LoginUlvond(access, id, password);
        case kFamilyGoform:
        case kFamilySystemPages:
            return LoginWebForm(access, access.settings.Protocol, id, password);
        case 0:
        case 1:
            return LoginBroadcast(access, id, password);
        default:
            return AdminLoginOutcome::Refused;
    }
}

}  // namespace pv::wizard
