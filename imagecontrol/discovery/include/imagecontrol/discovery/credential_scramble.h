// The credential scrambler that the password check of port 62976 and the
// family-0 login share. The camera sends an 80-byte challenge table; the
// control answers with the 20 credential bytes (user name in 12 bytes,
// password in 8, each cut and zero-padded) scrambled by that table.
//
// The table and the credentials are secrets: nothing here, nor any caller,
// writes them to the debug output.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace pv::discovery {

inline constexpr std::size_t kChallengeTableSize = 80;
inline constexpr std::size_t kCredentialsSize = 20;
inline constexpr std::size_t kUserNameBytes = 12;
inline constexpr std::size_t kPasswordBytes = 8;

using ChallengeTable = std::array<uint8_t, kChallengeTableSize>;
using Credentials = std::array<uint8_t, kCredentialsSize>;

// The user name cut to 12 bytes and the password cut to 8, zero-padded.
Credentials PackCredentials(std::string_view userName, std::string_view password);

// Two rounds over the 20 bytes. In round r, credential byte i uses table
// byte k = 20 r + i of each half: it is first combined by exclusive or with
// table[k]; then each of its two 4-bit halves whose lowest bit is set is
// combined with the same half of table[40 + k]. So each table byte serves
// exactly once.
Credentials ScrambleCredentials(const Credentials& credentials, const ChallengeTable& table);

}  // namespace pv::discovery
