// The encoded credential text that the MPEG-4 cameras expect at login: the
// account joined into one text and passed through a position-dependent
// character scrambler. It keeps the account out of plain sight on the
// wire; it is not encryption.
#pragma once

#include <string>
#include <string_view>

namespace pv::viewercontrol {

// "user", "user:password" or "user:password:new password"; a new password
// without a password gives the empty text.
std::string JoinCredentials(std::string_view user, std::string_view password,
                            std::string_view newPassword);

// Each character in turn takes the positions 1, 2, 3, 4, 5, 0, 1, ... and
// becomes (its code as a signed byte + the offset of its position + the
// position) modulo 256. The result has as many characters as the text.
std::string ScrambleCredentials(std::string_view joined);

}  // namespace pv::viewercontrol
