// The family probe, the login check and the password members of port 62976
// and family 1 (camera_admin.h).
#include <algorithm>
#include <cstdlib>

#include "imagecontrol/control/camera_admin.h"
#include "imagecontrol/control/form_value.h"
#include "imagecontrol/control/member_results.h"
#include "imagecontrol/discovery/address_text.h"
#include "imagecontrol/discovery/datagram_bytes.h"
#include "imagecontrol/discovery/device_record.h"
#include "imagecontrol/discovery/udp_requests.h"
#include "imagecontrol/fetch/camera_family.h"
#include "imagecontrol/http/camera_admin_pages.h"

namespace pv::imagecontrol {

namespace {

// The answer for a refused account in the unicast and HTTP checks; the broadcast checks use
// numbers of their own.
constexpr int32_t kRefused = 1;
constexpr int kModelProbeTries = 3;
constexpr int kModelLoginTries = 3;
constexpr std::size_t kRecordHeader = 18;
// An offset into the whole record, not into the answer: with the 18 header bytes taken off, it is
// byte 204 of the body.
constexpr std::size_t kRecordMacCopy = 222;

// The record of a model-family camera that answered "/getInfo.asp".
discovery::DeviceRecord ModelFamilyRecord(const std::string& host, const std::string& body) {
    using namespace discovery;
    // The record starts zeroed, so fields not filled in below read as 0.
    DeviceRecord record{};
    base::PutU16Le(record, 0, kBuiltRecordMagic);
    const ParsedIPv4 parsed = ParseIPv4(host);
    // The record holds the camera's address in three places, and all three get the same value.
    for (std::size_t at : {std::size_t{12}, std::size_t{30}, std::size_t{170}}) {
        base::PutBytes(record, at, parsed.address);
    }
    base::PutTextField(record, 38, 32, kUnknownText);
    // The name follows the first three characters of the page, so "abcCam" gives "Cam". The size
    // test matters because substr throws when the start lies beyond the end of a shorter body.
    const std::string name = body.size() > 3 ? body.substr(3, 32) : std::string();
    base::PutTextField(record, 70, 32, name);
    // These two addresses are fixed values, not something the camera reported.
    base::PutBytes(record, 174, Ipv4{255, 255, 255, 0});
    base::PutBytes(record, 178, Ipv4{192, 168, 1, 1});
    base::PutU16Le(record, 168, kBuiltFlagsC7C8);
    base::PutU16Le(record, 166, 2);
    return record;
}

}  // namespace

// Takes the first answer in up to three tries and builds CurrentDevice from the page text left in
// CGIALLValue. With setFamily false, Protocol stays as it was; when no try succeeds, the device
// record does too.
bool CameraAdmin::ProbeModelFamily(bool setFamily) {
    for (int attempt = 0; attempt < kModelProbeTries; ++attempt) {
        if (GetPage("/getInfo.asp", 0)) {
            r_.devices->CurrentDevice.set(ModelFamilyRecord(r_.connection->RemoteHost.get(),
                                                            r_.cgi->texts().CGIALLValue.get()));
            if (setFamily) {
                r_.connection->Protocol = kFamilyUlvond;
            }
            return true;
        }
    }
    return false;
}

bool CameraAdmin::ProbeDevInfo() {
    const std::optional<std::string> body = http::ReadDevInfo(r_.connection->Http());
    if (!body) {
        return false;
    }
    // Starting from the current record keeps its header bytes, which the answer does not contain.
    // Protocol and CameraMac are not touched by this probe.
    discovery::DeviceRecord record = r_.devices->CurrentDevice.get();
    // A longer answer is cut to the room behind the header; a shorter one leaves the old bytes
    // after it.
    std::copy_n(body->begin(), std::min(body->size(), record.size() - kRecordHeader),
                record.begin() + kRecordHeader);
    // Has to follow the copy above, because it takes the six bytes from the body just stored and
    // puts them into the header.
    std::copy_n(record.begin() + kRecordMacCopy, 6, record.begin() + 6);
    r_.devices->CurrentDevice.set(record);
    return true;
}

// On an answer, the device record, CameraMac and Protocol are all updated from it; without one,
// none of them changes.
bool CameraAdmin::ProbeUdp() {
    const uint16_t sequence = discovery::NextSequence(r_.devices->search.udpSequence);
    const discovery::ExchangeResult result = discovery::RunExchange(
        UdpTarget(), discovery::plans::kProbe, discovery::ProbeRequest(sequence));
    if (!result.answered()) {
        return false;
    }
    const discovery::DeviceRecord record = discovery::RecordFromBytes(result.reply);
    r_.devices->CurrentDevice.set(record);
    r_.connection->CameraMac.set(discovery::RecordMac(record));
    r_.connection->Protocol = kFamilyProprietary;
    return true;
}

// Sends the challenge as a broadcast and takes either known status as proof that the camera is on
// the local network. Silence or another status clears LocalCamera. A challenge reply also replaces
// AuthTable, through Challenge.
void CameraAdmin::LocalTest() {
    const std::optional<uint16_t> status = Challenge(discovery::plans::kChallengeLocalTest, true);
    const bool local = status && (*status == discovery::kStatusChallengeOrRefused ||
                                  *status == discovery::kStatusDone);
    r_.connection->LocalCamera = local ? 1 : 0;
}

int32_t CameraAdmin::ProbeDevice() {
    bool found = ProbeModelFamily(true);
    // The error code must be read right after the first probe, before another request can
    // overwrite it.
    if (!found && r_.connection->longErrCode->load() == http::kConnectFailed) {
        return kFailed;  // the web port is not reachable: nothing else is tried
    }
    // The probes run from left to right and stop at the first success, so the UDP probe sets the
    // family only when the HTTP ones found nothing.
    found = found || ProbeDevInfo() || GetConfigGoform() == kDone || ProbeUdp();
    if (!found) {
        return kFailed;
    }
    // The local test sets LocalCamera but has no say in the result: a found device gives kDone
    // either way.
    if (r_.connection->SkipAuthQuery.load() == 0) {
        LocalTest();
    }
    return kDone;
}

// ---- Challenge and password checks of port 62976.

std::optional<uint16_t> CameraAdmin::Challenge(const discovery::ExchangePlan& plan,
                                               bool broadcast) {
    const uint16_t sequence = discovery::NextSequence(r_.devices->search.udpSequence);
    // A broadcast, or a camera with this one firmware version, gets the challenge with the plain
    // status; other unicast requests carry kStatusUnicast.
    const bool plain =
        broadcast || discovery::RecordFirmwareVersion(r_.devices->CurrentDevice.get()) ==
                         discovery::kPlainChallengeFirmware;
    const discovery::Bytes request = discovery::AddressedRequest(
        discovery::Opcode::Challenge, sequence, r_.connection->CameraMac.get(),
        r_.connection->CameraAddress.get(),
        plain ? discovery::kStatusDone : discovery::kStatusUnicast);
    const discovery::ExchangeTarget target = broadcast ? discovery::BroadcastTarget() : UdpTarget();
    const discovery::ExchangeResult result = discovery::RunExchange(target, plan, request);
    if (!result.answered()) {
        return std::nullopt;
    }
    const std::optional<discovery::DiscoveryHeader> header = discovery::DecodeHeader(result.reply);
    if (!header) {
        return std::nullopt;
    }
    // The table is kept because PasswordCheck scrambles the account with it. Other replies leave
    // the former table in place.
    if (header->status == discovery::kStatusChallengeOrRefused) {
        r_.config->AuthTable.set(discovery::ReadChallengeTable(result.reply));
    }
    return header->status;
}

// Gives 1 when a password is needed, 2 when it is not, and 0 for no usable answer. LoginCheck
// branches on these numbers.
int32_t CameraAdmin::IsNeedPassword() {
    const std::optional<uint16_t> status = Challenge(discovery::plans::kChallengeUnicast, false);
    if (!status) {
        return 0;
    }
    if (*status == discovery::kStatusChallengeOrRefused) {
        return 1;
    }
    return *status == discovery::kStatusDone ? 2 : 0;
}

// The same question by broadcast, with other numbers: 2 when a password is needed, 3 when it is
// not, 0 for no usable answer.
int32_t CameraAdmin::IsRequireAuthenticationBroadcast() {
    const std::optional<uint16_t> status = Challenge(discovery::plans::kChallengeBroadcast, true);
    if (!status) {
        return 0;
    }
    if (*status == discovery::kStatusChallengeOrRefused) {
        return 2;
    }
    return *status == discovery::kStatusDone ? 3 : 0;
}

// Uses the table that the last challenge left in AuthTable, so a challenge has to come first. The
// broadcast form leaves out CameraAddress, and the camera is named by its MAC. It returns 3 for
// accepted and 2 for refused, where the unicast form returns kDone and kRefused.
int32_t CameraAdmin::PasswordCheck(bool broadcast) {
    const uint16_t sequence = discovery::NextSequence(r_.devices->search.udpSequence);
    const discovery::Credentials scrambled = discovery::ScrambleCredentials(
        discovery::PackCredentials(r_.connection->UserName.get(), r_.connection->Password.get()),
        r_.config->AuthTable.get());
    const discovery::Bytes request = discovery::PasswordCheckRequest(
        sequence, r_.connection->CameraMac.get(),
        broadcast ? discovery::Ipv4{} : r_.connection->CameraAddress.get(),
        broadcast ? discovery::kStatusDone : discovery::kStatusUnicast, scrambled);
    const discovery::ExchangeResult result = discovery::RunExchange(
        broadcast ? discovery::BroadcastTarget() : UdpTarget(),
        broadcast ? discovery::plans::kPasswordBroadcast : discovery::plans::kPasswordUnicast,
        request);
    if (!result.answered()) {
        return kFailed;
    }
    const uint16_t status = discovery::DecodeHeader(result.reply)->status;
    if (status == discovery::kStatusDone) {
        return broadcast ? 3 : kDone;
    }
    if (status == discovery::kStatusChallengeOrRefused) {
        return broadcast ? 2 : kRefused;
    }
    return kFailed;
}

// Asks for the clock just to see whether the account is accepted; only the outcome of the request
// is used.
int32_t CameraAdmin::ClockQueryCheck() {
    switch (http::GetTimeCgi(r_.connection->Http()).outcome) {
        case http::AdminOutcome::Done:
            return kDone;
        case http::AdminOutcome::Refused:
            return kRefused;
        default:
            return kFailed;
    }
}

// An empty result means that the family has no check here, which is different from kFailed, a
// check that got no clear answer.
std::optional<int32_t> CameraAdmin::CheckPassword() {
    switch (family()) {
        case kFamilyProprietary:
            return PasswordCheck(false);
        case kFamilyHttpJpeg:
            return ClockQueryCheck();
        default:
            return std::nullopt;
    }
}

int32_t CameraAdmin::CheckPasswordBroadcast() {
    return PasswordCheck(true);
}

// ---- The login check.

int32_t CameraAdmin::LoginModelFamily(const std::string& user, const std::string& cookie) {
    // Form-encoded: "&" or "=" in the cookie or the name adds no field.
    const std::optional<std::string> cookieValue = FormFieldValue(cookie);
    const std::optional<std::string> userValue = FormFieldValue(user);
    if (!cookieValue || !userValue) {
        return kFailed;
    }
    const std::string form = "f_CookieValue=" + *cookieValue + "&f_LOGIN=" + *userValue;
    r_.cgi->texts().CGIAPNAME.set("/goform/formLogin");
    for (int attempt = 0; attempt < kModelLoginTries; ++attempt) {
        // CGIALLValue carries the form out and the reply back, so it is filled again before each
        // try.
        r_.cgi->texts().CGIALLValue.set(form);
        if (r_.cgi->HttpPostCgiEx(0, "302") == kDone) {
            const std::string reply = r_.cgi->texts().CGIALLValue.get();
            // Success and refusal both arrive as a redirect, and only the page named in the reply
            // tells them apart. A refusal ends the loop at once; just failed posts are repeated.
            return reply.find("error.asp") != std::string::npos ? kRefused : kDone;
        }
    }
    return kFailed;
}

int32_t CameraAdmin::LoginCheck() {
    switch (family()) {
        case kFamilyProprietary:
            // The challenge runs first, so that PasswordCheck works with a fresh table. A camera
            // that asks for no password counts as logged in without a check.
            switch (IsNeedPassword()) {
                case 1:
                    return PasswordCheck(false);
                case 2:
                    return kDone;
                default:
                    return kFailed;
            }
        case kFamilyHttpJpeg:
        case kFamilyHttpMjpeg:
            return ClockQueryCheck();
        case kFamilyUlvond:
            // The host keeps the model family's session cookie in Password.
            return LoginModelFamily(r_.connection->UserName.get(), r_.connection->Password.get());
        case kFamilyGoform:
        case kFamilySystemPages: {
            const bool goform = family() == kFamilyGoform;
            r_.cgi->authorization()->set("");
            if (!GetPage(goform ? "/goform/login" : "/login.cgi", 1)) {
                return kFailed;
            }
            // A missing parameter or a text that is no number counts as not set, and so does any
            // number other than 1.
            const auto flagged = [this](const char* name) {
                const std::optional<std::string> value = r_.cgi->FindParameterValue(name, 63);
                return value && std::atoi(value->c_str()) == 1;
            };
            if (goform) {
                // Either role is enough here, and neither means refused. The system pages report a
                // missing flag as kFailed instead.
                return flagged("User") || flagged("Administrator") ? kDone : kRefused;
            }
            return flagged("login") ? kDone : kFailed;
        }
        default:
            return kFailed;
    }
}

}  // namespace pv::imagecontrol
