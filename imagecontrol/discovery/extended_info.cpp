/*
 * Asks one device for its extended information and reads single fields out of the answer. The
 * request takes its number from a sequence counter shared through an atomic, and the reply is
 * copied into a fixed-size array that the readers index directly.
 */
#include "imagecontrol/discovery/extended_info.h"

#include <algorithm>

namespace pv::discovery {

namespace {

constexpr uint8_t kSystemPagesType = 3;
constexpr int32_t kFamilyGoform = 4;
constexpr int32_t kFamilySystemPages = 5;

}  // namespace

uint8_t ExtendedDeviceType(const ExtendedInfo& info) {
    return info[20];
}

uint8_t ExtendedSecondVariant(const ExtendedInfo& info) {
    return info[19];
}

std::string ExtendedText(const ExtendedInfo& info, int32_t index) {
    if (index != 0 && index != 1) {
        return {};
    }
    // The two 64-byte texts adjoin: 149 + 64 = 213.
    return base::ByteView(info).Text(index == 0 ? 149 : 213, 64);
}

uint16_t ExtendedWebPort(const ExtendedInfo& info) {
    return base::ByteView(info).U16Le(279);
}

int32_t ExtendedFamily(const ExtendedInfo& info) {
    return ExtendedDeviceType(info) == kSystemPagesType ? kFamilySystemPages : kFamilyGoform;
}

ExtendedInfoAnswer QueryExtendedInfo(std::atomic<uint16_t>& sequence,
                                     const ExtendedInfoQuery& query) {
    const Bytes request =
        AddressedRequest(Opcode::ExtendedInfo, NextSequence(sequence), query.mac, query.address);
    const ExchangeResult result = RunExchange(query.target, query.plan, request);
    ExtendedInfoAnswer answer;
    if (!result.answered()) {
        answer.errorCode = ExchangeErrorCode(result.outcome);
        return answer;
    }
    if (result.skippedStatus) {
        // The information is still filled in below, so a code of -1 does not mean that info is
        // empty.
        answer.errorCode = -1;
    }
    ExtendedInfo info{};
    // A short reply leaves zeros at the end, so fields it did not reach read as 0 or empty.
    std::copy_n(result.reply.begin(), std::min(result.reply.size(), info.size()), info.begin());
    answer.info = info;
    return answer;
}

}  // namespace pv::discovery
