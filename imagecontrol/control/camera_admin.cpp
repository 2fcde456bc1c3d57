// The configuration block, image settings, clock, users and resets of each
// camera family (camera_admin.h).
#include "imagecontrol/control/camera_admin.h"

#include <algorithm>
#include <cstdlib>

#include "imagecontrol/control/member_results.h"
#include "imagecontrol/discovery/config_pages.h"
#include "imagecontrol/discovery/device_record.h"
#include "imagecontrol/discovery/udp_requests.h"
#include "imagecontrol/fetch/camera_family.h"
#include "imagecontrol/http/camera_admin_pages.h"

namespace pv::imagecontrol {

namespace {

// Result for AdminOutcome::Refused, where the camera answered but turned the request down.
constexpr int32_t kRefused = 1;
// Offsets within a device record. The 228 body bytes land at 18 to 245, and the six MAC bytes at
// 222 to 227 therefore come from body bytes 204 to 209.
constexpr std::size_t kRecordHeader = 18;
constexpr std::size_t kRecordMacCopy = 222;
constexpr std::size_t kDeviceInfoBytes = 228;

int32_t ResultOf(bool done) {
    return done ? kDone : kFailed;
}

// Every outcome other than Done and Refused counts as a failure, including one added to the enum
// later.
int32_t ResultOf(http::AdminOutcome outcome) {
    switch (outcome) {
        case http::AdminOutcome::Done:
            return kDone;
        case http::AdminOutcome::Refused:
            return kRefused;
        default:
            return kFailed;
    }
}

// The two families whose configuration block travels as a whole over HTTP. Image reading does not
// use this test, as it covers only one of them.
bool IsWebBlockFamily(int32_t family) {
    return family == kFamilyHttpJpeg || family == kFamilyHttpMjpeg;
}

// "a-b-c" or "a:b:c" into three numbers (missing parts read 0).
std::array<int16_t, 3> ThreeParts(const std::string& text, char separator) {
    // "2024-03-15" gives {2024, 3, 15}. For "12:30" the second search finds no separator, so end
    // becomes 5 and pos 6, which is past the text and ends the loop with {12, 30, 0}. An empty
    // text gives three zeros, and so does text that atoi cannot read.
    std::array<int16_t, 3> out{};
    std::size_t pos = 0;
    for (std::size_t i = 0; i < out.size() && pos <= text.size(); ++i) {
        const std::size_t end = std::min(text.find(separator, pos), text.size());
        out[i] = static_cast<int16_t>(std::atoi(text.substr(pos, end - pos).c_str()));
        pos = end + 1;
    }
    return out;
}

}  // namespace

discovery::ExchangeTarget CameraAdmin::UdpTarget() const {
    return {r_.connection->RemoteHost.get(), discovery::kDiscoveryPort, false};
}

// Overwrites the session's CGIAPNAME, so a name set earlier by the caller is lost. Callers here
// pass 1 when parameters are to be read from the reply, and 0 when they use the raw text, split it
// themselves or need only the result.
bool CameraAdmin::GetPage(const char* path, int parseFlag) {
    r_.cgi->texts().CGIAPNAME.set(path);
    return r_.cgi->HttpGetCgi(parseFlag) == kDone;
}

// ---- The configuration block.

std::optional<int32_t> CameraAdmin::GetConfig() {
    // The family is read once and picks the way the configuration is fetched. An empty optional
    // means the family has no such way, which callers can tell from kFailed, a way that was tried
    // and did not work.
    const int32_t f = family();
    if (f == kFamilyProprietary) {
        const discovery::PageTarget target{UdpTarget(), r_.connection->CameraMac.get(),
                                           r_.connection->CameraAddress.get()};
        const std::optional<discovery::Bytes> bytes = discovery::ReadConfigPages(target);
        const std::optional<discovery::ConfigBlock> block =
            bytes ? discovery::ConfigBlockFrom(*bytes) : std::nullopt;
        // Covers both a failed read and bytes that do not form a block. The stored block is
        // replaced only by a complete new one, so a failure leaves the last good one in place.
        if (!block) {
            return kFailed;
        }
        r_.config->Block.set(*block);
        return kDone;
    }
    if (IsWebBlockFamily(f)) {
        const http::ConfigRead read = http::ReadConfigCgi(r_.connection->Http());
        if (read.outcome != http::AdminOutcome::Done) {
            return kFailed;
        }
        // The span only looks into read.block and copies nothing, so read must stay alive until
        // the block has been built.
        const auto* bytes = reinterpret_cast<const uint8_t*>(read.block.data());
        const std::optional<discovery::ConfigBlock> block =
            discovery::ConfigBlockFrom(std::span<const uint8_t>(bytes, read.block.size()));
        if (!block) {
            return kFailed;
        }
        r_.config->Block.set(*block);
        return kDone;
    }
    if (f == kFamilyGoform) {
        return GetConfigGoform();
    }
    if (f == kFamilySystemPages) {
        return GetConfigSystemPages();
    }
    return std::nullopt;
}

bool CameraAdmin::ReadGoformDeviceInfo() {
    // The serial reply's text becomes the authorization value before the next page is asked for.
    // If this read fails the old value stays, and the device page is still tried.
    const bool serial = GetPage("/goform/serial", 0);
    if (serial) {
        r_.cgi->authorization()->set(r_.cgi->texts().CGIALLValue.get());
    }
    r_.cgi->texts().CGIAPNAME.set("/cgi-bin/devinfo.cgi");
    std::string body;
    const bool info = r_.cgi->HttpGetCgiBytes(body) == kDone;
    if (info) {
        // The body's first 228 bytes follow the record's 18-byte header; a
        // shorter body fills only what it has.
        discovery::DeviceRecord record = r_.devices->CurrentDevice.get();
        const std::size_t n = std::min(body.size(), kDeviceInfoBytes);
        std::copy_n(body.begin(), n, record.begin() + kRecordHeader);
        // Copies the MAC to bytes 6 to 11, ahead of RecordMac below. A body under 210 bytes does
        // not fill the whole source range, so the rest of it comes from the previous
        // CurrentDevice.
        std::copy_n(record.begin() + kRecordMacCopy, 6, record.begin() + 6);
        r_.devices->CurrentDevice.set(record);
        r_.connection->CameraMac.set(discovery::RecordMac(record));
    }
    // Both pages are always tried, and whatever one of them brought is kept even when the other
    // makes the result a failure.
    return serial && info;
}

std::optional<int32_t> CameraAdmin::GetConfigGoform() {
    // Runs first because it stores the authorization value. Its success alone decides the result.
    const bool read = ReadGoformDeviceInfo();
    GetPage("/cgi-bin/config.cgi", 1);  // its result does not count
    return ResultOf(read);
}

std::optional<int32_t> CameraAdmin::GetConfigSystemPages() {
    const bool serial = GetPage("/goform/serial.cgi", 0);
    if (serial) {
        r_.cgi->authorization()->set(r_.cgi->texts().CGIALLValue.get());
    }
    const bool information = GetPage("system_information.cgi", 1);
    // These two pages are extras: one that cannot be read is skipped and does not affect the
    // result. They are fetched with flag 0, so their lines are split into parameters here.
    for (const char* page : {"system_network.cgi", "wireless.cgi"}) {
        if (GetPage(page, 0)) {
            r_.cgi->SplitReplyParameters("\r\n");
        }
    }
    return ResultOf(serial && information);
}

std::optional<int32_t> CameraAdmin::SetConfig(int32_t mode, int32_t change) {
    const int32_t f = family();
    // This family takes changed parameters instead of the block, so mode and change are ignored
    // and the block is not sealed.
    if (f == kFamilyGoform) {
        return SetConfigGoform();
    }
    if (f != kFamilyProprietary && !IsWebBlockFamily(f)) {
        return std::nullopt;
    }
    // The block is sealed after the last edit and before it is sent, and the sealed form is stored
    // so that memory holds the same bytes as those sent. This happens even if the write then
    // fails.
    discovery::ConfigBlock block = r_.config->Block.get();
    discovery::SealConfigBlock(block);
    r_.config->Block.set(block);
    if (f == kFamilyProprietary) {
        // Modes other than 1 and 2 are sent as 0. The change value goes along only with mode 2 and
        // is cut to its low byte, so 300 is sent as 44.
        const uint8_t writeMode = mode == 1 || mode == 2 ? static_cast<uint8_t>(mode) : 0;
        const uint8_t modeValue = mode == 2 ? static_cast<uint8_t>(change & 0xFF) : 0;
        const discovery::PageTarget target{UdpTarget(), r_.connection->CameraMac.get(),
                                           r_.connection->CameraAddress.get()};
        const discovery::PageWriteResult written =
            discovery::WriteConfigPages(target, block, writeMode, modeValue);
        // Every page is sent, but the write is done only when the camera
        // accepted all eight.
        const bool all = std::all_of(written.accepted.begin(), written.accepted.end(),
                                     [](bool accepted) { return accepted; });
        return ResultOf(written.outcome == discovery::ExchangeOutcome::Answered && all);
    }
    // The web families get the whole image in one request. A refusal becomes kFailed here, not
    // kRefused, because only Done is tested for.
    const discovery::Bytes image = discovery::ConfigImage(block);
    return ResultOf(http::WriteConfigCgi(r_.connection->Http(), image) == http::AdminOutcome::Done);
}

int32_t CameraAdmin::SetConfigGoform() {
    // Joins the changed parameters into CGIALLValue, one per line. If that fails nothing is sent
    // and the camera is not rebooted.
    if (!r_.cgi->JoinChangedParameters("\r\n")) {
        return kFailed;
    }
    // A private copy, because CGIALLValue is shared with the requests. It is put back before each
    // post so that all six pages get the same text whatever the last request left there.
    const std::string text = r_.cgi->texts().CGIALLValue.get();
    bool allAccepted = true;
    for (const char* page :
         {"/cgi-bin/system_cfg.cgi", "/cgi-bin/video_cfg.cgi", "/cgi-bin/image_cfg.cgi",
          "/goform/trigger_cfg", "/cgi-bin/network_cfg.cgi", "/cgi-bin/upload_cfg.cgi"}) {
        r_.cgi->texts().CGIAPNAME.set(page);
        r_.cgi->texts().CGIALLValue.set(text);
        // Every page is posted; the write is done only when all took theirs.
        allAccepted = r_.cgi->HttpPostCgi(0) == kDone && allAccepted;
    }
    // The reboot is asked for even when a page failed, so pages that were accepted are followed by
    // a restart. kDone needs all six posts and the reboot.
    const bool rebooted = GetPage("/cgi-bin/reboot.cgi", 0);
    return ResultOf(allAccepted && rebooted);
}

// ---- Image settings, clock and resets.

std::optional<int32_t> CameraAdmin::UdpSevenWords(discovery::Opcode opcode,
                                                  const discovery::ExchangePlan& plan,
                                                  SevenValues* read, const SevenValues* sent) {
    // One exchange serves both directions: sent carries seven values to the camera, read receives
    // seven from the reply, and the unused one is null. The sequence number comes from the counter
    // shared with the device search, so each request takes the next one.
    const uint16_t sequence = discovery::NextSequence(r_.devices->search.udpSequence);
    const discovery::MacAddress mac = r_.connection->CameraMac.get();
    const discovery::Ipv4 address = r_.connection->CameraAddress.get();
    discovery::Bytes request;
    if (sent) {
        discovery::SevenWords words{};
        // The cast keeps the 16 bits, so -1 goes out as 65535. The opposite cast on reading turns
        // 65535 back into -1.
        std::transform(sent->begin(), sent->end(), words.begin(),
                       [](int16_t v) { return static_cast<uint16_t>(v); });
        request = discovery::SevenWordsRequest(opcode, sequence, mac, address, words);
    } else {
        request = discovery::AddressedRequest(opcode, sequence, mac, address);
    }
    const discovery::ExchangeResult result = discovery::RunExchange(UdpTarget(), plan, request);
    // No reply in every try is a failure, as a wrong reply is.
    if (!result.answered()) {
        return kFailed;
    }
    // A set request passes null here: the answer itself is the confirmation and its content is not
    // looked at.
    if (read) {
        const discovery::SevenWords words = discovery::ReadSevenWords(result.reply);
        std::transform(words.begin(), words.end(), read->begin(),
                       [](uint16_t v) { return static_cast<int16_t>(v); });
    }
    return kDone;
}

std::optional<int32_t> CameraAdmin::SetImageConfig(const SevenValues& v) {
    const int32_t f = family();
    if (f == kFamilyProprietary) {
        return UdpSevenWords(discovery::Opcode::SetImageSettings,
                             discovery::plans::kSetClockOrImageSettings, nullptr, &v);
    }
    if (IsWebBlockFamily(f)) {
        return ResultOf(http::SetImageConfigCgi(r_.connection->Http(), v));
    }
    if (f == kFamilyGoform) {
        r_.cgi->texts().CGIAPNAME.set("/cgi-bin/image_cfg.cgi");
        // Only slots 3, 4 and 5 are used for this family. Values of 128, 64 and 32 there give the
        // lines Brightness=128, Contrast=64 and Hue=32 under [Image]. The text replaces whatever
        // CGIALLValue held.
        r_.cgi->texts().CGIALLValue.set("[Image]\r\nBrightness=" + std::to_string(v[3]) +
                                        "\r\nContrast=" + std::to_string(v[4]) +
                                        "\r\nHue=" + std::to_string(v[5]));
        return r_.cgi->HttpPostCgi(0);
    }
    return std::nullopt;
}

std::optional<int32_t> CameraAdmin::GetImageConfig(SevenValues& values) {
    const int32_t f = family();
    if (f == kFamilyProprietary) {
        return UdpSevenWords(discovery::Opcode::ReadImageSettings,
                             discovery::plans::kClockOrImageSettings, &values, nullptr);
    }
    // Only the JPEG family can be read over this page. The MJPEG family can be set by
    // SetImageConfig but gets an empty optional here.
    if (f == kFamilyHttpJpeg) {
        const std::optional<http::ImageValues> read =
            http::GetImageConfigCgi(r_.connection->Http());
        if (!read) {
            return kFailed;
        }
        values = *read;
        return kDone;
    }
    if (f == kFamilyGoform) {
        if (!GetPage("/cgi-bin/image_cfg.cgi", 1)) {
            return kFailed;
        }
        const std::pair<const char*, std::size_t> fields[] = {
            {"Brightness", 3}, {"Contrast", 4}, {"Hue", 5}};
        // The slots match those SetImageConfig sends. A field missing from the reply leaves the
        // caller's value in its slot, and the slots not listed are never touched, so the caller
        // should fill the array first.
        for (const auto& [name, slot] : fields) {
            if (const std::optional<std::string> value = r_.cgi->FindParameterValue(name, 63)) {
                values[slot] = static_cast<int16_t>(std::atoi(value->c_str()));
            }
        }
        return kDone;
    }
    return std::nullopt;
}

std::optional<int32_t> CameraAdmin::GetTime(SevenValues& clock) {
    const int32_t f = family();
    if (f == kFamilyProprietary) {
        return UdpSevenWords(discovery::Opcode::ReadClock, discovery::plans::kClockOrImageSettings,
                             &clock, nullptr);
    }
    if (IsWebBlockFamily(f)) {
        const http::ClockRead read = http::GetTimeCgi(r_.connection->Http());
        if (read.outcome == http::AdminOutcome::Done) {
            // Year, month, day, hour, minute, second; the date is not written.
            const auto& v = read.values;
            // The page lists the year first while the array starts with the seconds. A reply of
            // 2024, 3, 15, 10, 30, 45 gives clock[6]=2024, clock[4]=3, clock[3]=15 and
            // clock[0]=45. Slot 5 keeps what the caller had, and a failed read changes nothing.
            clock[6] = v[0];
            clock[4] = v[1];
            clock[3] = v[2];
            clock[2] = v[3];
            clock[1] = v[4];
            clock[0] = v[5];
        }
        return ResultOf(read.outcome);
    }
    if (f == kFamilyGoform) {
        if (!GetPage("/cgi-bin/system_cfg.cgi", 1)) {
            return kFailed;
        }
        // A missing Date or Time is not an error: its parts read as 0 and the call still returns
        // kDone.
        const std::string date = r_.cgi->FindParameterValue("Date", 63).value_or("");
        const std::string time = r_.cgi->FindParameterValue("Time", 63).value_or("");
        const std::array<int16_t, 3> ymd = ThreeParts(date, '-');
        const std::array<int16_t, 3> hms = ThreeParts(time, ':');
        clock = {hms[2], hms[1], hms[0], ymd[2], ymd[1], ymd[2], ymd[0]};
        // Keeps the camera's own wording, before any conversion to numbers, joined by one space.
        r_.config->DateText.set(date + " " + time);
        return kDone;
    }
    return std::nullopt;
}

// Covers the families with a direct clock command. The two that are driven through the parameter
// table get an empty optional, though GetTime can read the clock of the goform one.
std::optional<int32_t> CameraAdmin::SetTime(const SevenValues& clock) {
    const int32_t f = family();
    if (f == kFamilyProprietary) {
        return UdpSevenWords(discovery::Opcode::SetClock,
                             discovery::plans::kSetClockOrImageSettings, nullptr, &clock);
    }
    if (IsWebBlockFamily(f)) {
        return ResultOf(http::SetTimeCgi(r_.connection->Http(), clock));
    }
    return std::nullopt;
}

// For commands that carry no data. Any answer accepted by the exchange counts as done, and the
// reply's content is not kept.
int32_t CameraAdmin::UdpPlain(discovery::Opcode opcode) {
    const uint16_t sequence = discovery::NextSequence(r_.devices->search.udpSequence);
    const discovery::Bytes request = discovery::AddressedRequest(
        opcode, sequence, r_.connection->CameraMac.get(), r_.connection->CameraAddress.get());
    return ResultOf(
        discovery::RunExchange(UdpTarget(), discovery::plans::kReset, request).answered());
}

std::optional<int32_t> CameraAdmin::Reset(bool factory) {
    switch (family()) {
        case kFamilyProprietary:
            return UdpPlain(factory ? discovery::Opcode::FactoryReset : discovery::Opcode::Reset);
        case kFamilyHttpJpeg:
            return ResultOf(factory ? http::FactoryResetCgi(r_.connection->Http())
                                    : http::ResetCgi(r_.connection->Http()));
        case kFamilyGoform:
            return ResultOf(GetPage(factory ? "/cgi-bin/default.cgi" : "/cgi-bin/reboot.cgi", 0));
        case kFamilySystemPages:
            // The parameter table is emptied first, so parameters read earlier must be fetched
            // again after a reset. The post's own result is returned unchanged, without going
            // through ResultOf.
            r_.cgi->ClearParameters();
            r_.cgi->texts().CGIAPNAME.set(factory ? "system_reset.cgi" : "system_reboot.cgi");
            return r_.cgi->HttpPostCgiEx(0, "302");
        default:
            return std::nullopt;
    }
}

// ---- Users.

void CameraAdmin::RewriteUserTable(const std::vector<discovery::ConfigUser>& users) {
    // Updates the list and the block together so they cannot drift apart. Only memory changes: the
    // camera gets the new users when SetConfig writes the block.
    r_.config->UserList.set(users);
    discovery::ConfigBlock block = r_.config->Block.get();
    discovery::WriteConfigUsers(block, users);
    r_.config->Block.set(block);
}

// Rebuilds UserList from the block, so call it after GetConfig and before the members that take an
// index. Unnamed slots are left out, which makes an index a place in the list and not a slot: with
// slots 0 and 2 in use, the users have indexes 0 and 1.
int16_t CameraAdmin::GetUserCount() {
    const discovery::ConfigBlock block = r_.config->Block.get();
    std::vector<discovery::ConfigUser> users;
    for (std::size_t slot = 0; slot < discovery::kUserSlots; ++slot) {
        discovery::ConfigUser user = discovery::ReadConfigUser(block, slot);
        if (!user.name.empty()) {
            users.push_back(std::move(user));
        }
    }
    r_.config->UserList.set(users);
    return static_cast<int16_t>(users.size());
}

int32_t CameraAdmin::AddLocalUser(const std::string& name, const std::string& password,
                                  int16_t privilege) {
    std::vector<discovery::ConfigUser> users = r_.config->UserList.get();
    if (users.size() >= discovery::kUserSlots) {
        return kFailed;
    }
    // Name and password are cut to their field sizes without an error. Names are not compared, so
    // adding an existing one makes a second entry.
    users.push_back({name.substr(0, discovery::kUserNameSize),
                     password.substr(0, discovery::kUserPasswordSize), privilege});
    RewriteUserTable(users);
    return kDone;
}

int32_t CameraAdmin::DeleteUser(int16_t index) {
    std::vector<discovery::ConfigUser> users = r_.config->UserList.get();
    if (index < 0 || static_cast<std::size_t>(index) >= users.size()) {
        return kFailed;
    }
    // Later users move down by one, so with three users, deleting index 1 turns index 2 into index
    // 1. Indexes the caller kept must be looked up again.
    users.erase(users.begin() + index);
    RewriteUserTable(users);
    return kDone;
}

std::optional<discovery::ConfigUser> CameraAdmin::GetUser(int16_t index) {
    const std::vector<discovery::ConfigUser> users = r_.config->UserList.get();
    if (index < 0 || static_cast<std::size_t>(index) >= users.size()) {
        return std::nullopt;
    }
    // Returns a copy, so editing it changes neither the list nor the block.
    return users[static_cast<std::size_t>(index)];
}

std::optional<int32_t> CameraAdmin::AddCameraUser(const std::string& name,
                                                  const std::optional<std::string>& password,
                                                  int16_t privilege) {
    const int32_t f = family();
    if (f == kFamilyGoform) {
        // Clearing the table drops parameters from earlier replies, so only this user is sent. The
        // same name is the key in both sections, and a missing password is stored as empty text.
        // The first entry that cannot be stored ends the step, and nothing is posted.
        const bool listed = r_.cgi->WithParameters([&](http::ParameterTable& t) {
            t.Clear();
            return t.SetInSection("Access", name, std::to_string(privilege)) &&
                   t.SetInSection("Password", name, password.value_or(""));
        });
        if (!listed) {
            return kFailed;
        }
        r_.cgi->texts().CGIAPNAME.set("/goform/users_cfg");
        // Flag 1 is passed with no join beforehand, whereas SetConfigGoform joins the text itself
        // and passes 0.
        return r_.cgi->HttpPostCgi(1);
    }
    if (f == kFamilySystemPages) {
        const bool listed = r_.cgi->WithParameters([&](http::ParameterTable& t) {
            t.Clear();
            const std::string pass = password.value_or("");
            // The password goes into both fields, f_PassA and f_PassB.
            return t.AddChanged("f_User", name) && t.AddChanged("f_PassA", pass) &&
                   t.AddChanged("f_PassB", pass) &&
                   t.AddChanged("f_Group", std::to_string(privilege));
        });
        if (!listed || !r_.cgi->JoinChangedParameters("&")) {
            return kFailed;
        }
        std::string joined = r_.cgi->texts().CGIALLValue.get();
        // Removes one separator left at the end, so "a=1&b=2&" is posted as "a=1&b=2".
        if (!joined.empty() && joined.back() == '&') {
            joined.pop_back();
        }
        r_.cgi->texts().CGIALLValue.set(joined);
        r_.cgi->texts().CGIAPNAME.set("/system_useradd.cgi");
        return r_.cgi->HttpPostCgiEx(0, "302");
    }
    return std::nullopt;
}

}  // namespace pv::imagecontrol
