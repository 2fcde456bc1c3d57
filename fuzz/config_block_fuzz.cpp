// fuzz-libs: pictavox_discovery pv_base
//
// Fuzzes the camera's configuration block as the image control reads and
// changes it: the block as a camera sent it, every index read as a number
// and as a text under the three selectors, changes by number and by text,
// the user table, the checksum that seals it and the eight pages it travels
// in, each of which must pass its own check.
//
// Input: bytes 0 to 5 the selectors A, B and C (16-bit little-endian); then
// the block's 4786 bytes (zero beyond a shorter input); then changes, each an
// index byte (index = byte - 2), a kind byte (bit 0: a text, else a number)
// and a length byte followed by that many bytes (the text, or the number's
// little-endian bytes). Besides crashes and sanitizer reports, a finding is a
// broken promise: a sealed block whose words do not sum to 0x55AA, a page
// that fails its check, a text longer than its field.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string_view>
#include <vector>

#include "check.h"
#include "imagecontrol/discovery/config_block.h"
#include "imagecontrol/discovery/udp_requests.h"

namespace {

using namespace pv::discovery;

using pv::fuzzing::Check;

constexpr int32_t kLastIndex = 90;

void ReadAll(const ConfigBlock& block, const ConfigSelectors& selectors) {
    for (int32_t index = -2; index <= kLastIndex; ++index) {
        const ConfigField field = ConfigFieldOf(index, selectors);
        if (field.kind == ConfigField::Field) {
            Check(field.offset + field.width <= kConfigBlockSize);
        }
        (void)GetConfigNumber(block, selectors, index);
        if (const auto text = GetConfigText(block, selectors, index)) {
            // A MAC is the longest text: six numbers of three digits.
            Check(text->size() <= std::max<std::size_t>(field.width * 4, 64));
        }
        (void)IsRefusedConfigIndex(index);
        (void)TakesConfigText(index);
    }
    for (std::size_t slot = 0; slot < kUserSlots; ++slot) {
        const ConfigUser user = ReadConfigUser(block, slot);
        Check(user.name.size() <= kUserNameSize && user.password.size() <= kUserPasswordSize);
    }
}

void CheckSealedAndPaged(ConfigBlock block) {
    SealConfigBlock(block);
    const Bytes image = ConfigImage(block);
    Check(image.size() == kConfigImageSize);
    Check(WordSum16(image) == kConfigSumTarget);
    for (uint8_t page = 0; page < kPageCount; ++page) {
        const std::span<const uint8_t> bytes =
            std::span(image).subspan(page * kPageSize, kPageSize);
        const Bytes request = WritePageRequest(page, {}, {}, page == 7 ? 2 : 0, 1, bytes);
        // The write request carries the page as a reply carries it: its check
        // word and page pass the same test.
        Bytes reply(kPageReplySize, 0);
        std::copy(request.begin() + 18, request.begin() + 20, reply.begin() + 18);
        std::copy(bytes.begin(), bytes.end(), reply.begin() + 20);
        Check(PageReplyPasses(reply));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size < 6) {
        return 0;
    }
    ConfigSelectors selectors;
    selectors.A = static_cast<int16_t>(data[0] | data[1] << 8);
    selectors.B = static_cast<int16_t>(data[2] | data[3] << 8);
    selectors.C = static_cast<int16_t>(data[4] | data[5] << 8);
    std::span<const uint8_t> rest(data + 6, size - 6);

    std::vector<uint8_t> padded(kConfigBlockSize, 0);
    std::copy_n(rest.begin(), std::min(rest.size(), padded.size()), padded.begin());
    const std::optional<ConfigBlock> received = ConfigBlockFrom(rest);
    Check(received.has_value() == (rest.size() >= kConfigBlockSize));
    ConfigBlock block = *ConfigBlockFrom(padded);
    rest = rest.subspan(std::min(rest.size(), kConfigBlockSize));

    while (rest.size() >= 3) {
        const int32_t index = static_cast<int32_t>(rest[0]) - 2;
        const bool text = (rest[1] & 1) != 0;
        const std::size_t length = std::min<std::size_t>(rest[2], rest.size() - 3);
        const std::span<const uint8_t> value = rest.subspan(3, length);
        rest = rest.subspan(3 + length);
        if (text) {
            (void)SetConfigText(
                block, selectors, index,
                std::string_view(reinterpret_cast<const char*>(value.data()), value.size()));
        } else {
            uint32_t number = 0;
            for (std::size_t i = 0; i < std::min<std::size_t>(value.size(), 4); ++i) {
                number |= static_cast<uint32_t>(value[i]) << (8 * i);
            }
            (void)SetConfigNumber(block, selectors, index, static_cast<int32_t>(number));
        }
    }
    ReadAll(block, selectors);
    std::vector<ConfigUser> users(2);
    users[0] = ReadConfigUser(block, 0);
    users[1] = {"a-name-longer-than-its-field", "and-a-long-password", -1};
    WriteConfigUsers(block, users);
    Check(ReadConfigUser(block, 2).name.empty());
    CheckSealedAndPaged(block);
    return 0;
}
