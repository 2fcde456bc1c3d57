// The fields of the configuration block of families 0 and 1 that the wizard
// reads and writes, by the image control's field index.
#pragma once

#include <cstdint>

namespace pv::wizard::field {

inline constexpr std::int32_t kFlags = 1;
inline constexpr std::int32_t kAddressMode = 2;
inline constexpr std::int32_t kConnectionMode = 29;
inline constexpr std::int32_t kChannel = 30;
inline constexpr std::int32_t kWepFlags = 31;
inline constexpr std::int32_t kAdminId = 40;
inline constexpr std::int32_t kAdminPassword = 41;
inline constexpr std::int32_t kAddress = 43;
inline constexpr std::int32_t kMask = 44;
inline constexpr std::int32_t kGateway = 45;
inline constexpr std::int32_t kPrimaryDns = 47;
inline constexpr std::int32_t kSecondaryDns = 48;
inline constexpr std::int32_t kSsid = 60;
inline constexpr std::int32_t kKeyLengths = 73;
inline constexpr std::int32_t kAuthentication = 74;
inline constexpr std::int32_t kWpaFlags = 82;
inline constexpr std::int32_t kPreSharedKey = 83;
// WEP keys 1 to 4 given as text, and as HEX digits.
inline constexpr std::int32_t kAsciiKeys[] = {61, 67, 68, 69};
inline constexpr std::int32_t kHexKeys[] = {62, 70, 71, 72};

}  // namespace pv::wizard::field
