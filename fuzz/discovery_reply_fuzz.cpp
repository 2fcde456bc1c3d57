// fuzz-libs: pictavox_discovery pictavox_net pv_base
//
// Fuzzes what the image control reads of a reply on UDP port 62976: the
// header, the pairing rule of every exchange (against a request that carries
// the reply's own sequence and MAC, or other ones), the 246-byte identity
// record with every Found getter and the family decision built on it, the
// found-device list, the clock and image-settings words, the challenge
// table, the page check and the extended information.
//
// Input: byte 0 picks whether the request matches the reply's sequence and
// MAC (bit 0) and the selection of the Found getters (bits 1 to 2); the rest
// is the datagram. Besides crashes and sanitizer reports, a finding is a
// broken promise of the readers: texts longer than their fields, a record
// listed twice.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "check.h"
#include "imagecontrol/discovery/device_list.h"
#include "imagecontrol/discovery/device_record.h"
#include "imagecontrol/discovery/discovery_header.h"
#include "imagecontrol/discovery/extended_info.h"
#include "imagecontrol/discovery/found_protocol.h"
#include "imagecontrol/discovery/udp_exchange.h"
#include "imagecontrol/discovery/udp_requests.h"

namespace {

using namespace pv::discovery;

using pv::fuzzing::Check;

constexpr ExchangePlan kPlans[] = {
    plans::kProbe,           plans::kSetAddress,           plans::kReset,
    plans::kDownloadMode,    plans::kChallengeUnicast,     plans::kChallengeBroadcast,
    plans::kPasswordUnicast, plans::kClockOrImageSettings, plans::kExtendedInfo,
};

void ReadRecord(const DeviceRecord& record, uint8_t choice) {
    Check(RecordServerModel(record).size() <= 32 && RecordDeviceName(record).size() <= 32 &&
          RecordLocation(record).size() <= 64);
    (void)RecordFirmwareVersion(record);
    (void)RecordRomVersion(record);
    Check(RecordHardwareVersion(record).size() <= 4);
    (void)DerivedWebPort(record);
    (void)RecordWebPort(record);
    (void)IsCameraRecord(record);

    DeviceList list;
    Check(list.AppendUnlessListed(record) == 1);
    Check(list.AppendUnlessListed(record) == 0);
    const int32_t index = static_cast<int32_t>((choice >> 1) & 3) - 2;  // -2, -1, 0, 1
    const FoundView view(SelectRecord(index, list, record));
    (void)view.MacAddress();
    (void)view.IpAddress();
    (void)view.SubMask();
    (void)view.DefGateway();
    (void)view.DeviceName();
    (void)view.ServerModel();
    (void)view.Location();
    (void)view.FwVersion();
    (void)view.RomVersion();
    (void)view.HwVersion();
    (void)view.Prop();
    (void)view.DevServerStatus();
    (void)view.WlanChannel();

    FamilyQueries queries;
    queries.extendedInfo = [choice](const MacAddress&) -> std::optional<int32_t> {
        if ((choice & 0x10) == 0) {
            return std::nullopt;
        }
        return (choice & 0x20) != 0 ? 5 : 4;
    };
    queries.pageAnswers = [choice](const char* path) {
        return (choice & 0x40) != 0 && path[std::char_traits<char>::length(path) - 1] == 'l';
    };
    queries.setRemoteWebPort = [](int32_t) {};
    const int32_t family = FoundProtocolOf(index, list, record, queries);
    Check(family >= 0 && family <= 5);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const uint8_t choice = data[0];
    const std::span<const uint8_t> datagram(data + 1, size - 1);

    const std::optional<DiscoveryHeader> header = DecodeHeader(datagram);
    Check(header.has_value() == (datagram.size() >= kHeaderSize));
    DiscoveryHeader asked;
    if (header && (choice & 1) != 0) {
        asked = *header;
    }
    const Bytes request = EncodeHeader(asked, kHeaderSize);
    for (const ExchangePlan& plan : kPlans) {
        const Verdict verdict = Judge(plan.pairing, request, datagram);
        Check(verdict != Verdict::Accept || datagram.size() >= kHeaderSize);
    }

    ReadRecord(RecordFromBytes(datagram), choice);
    (void)ReadSevenWords(datagram);
    (void)ReadChallengeTable(datagram);
    if (PageReplyPasses(datagram)) {
        Check(datagram.size() == kPageReplySize);
    }
    ExtendedInfo info{};
    std::copy_n(datagram.begin(), std::min(datagram.size(), info.size()), info.begin());
    (void)ExtendedDeviceType(info);
    (void)ExtendedSecondVariant(info);
    for (int32_t text = -1; text <= 2; ++text) {
        Check(ExtendedText(info, text).size() <= 64);
    }
    (void)ExtendedWebPort(info);
    Check(ExtendedFamily(info) == 4 || ExtendedFamily(info) == 5);
    return 0;
}
