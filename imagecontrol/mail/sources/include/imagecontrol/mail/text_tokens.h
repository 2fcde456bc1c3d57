// Token and line-end helpers of the mail code.
//
// A token is a maximal run of characters none of which is one of the
// separator characters; the end of the text ends a token too. Runs of
// separators give no empty tokens, and every separator is a single character.
// The SMTP client splits recipient texts at CR, LF, TAB and comma, so spaces
// stay inside a recipient.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace pv::mail {

// The index-th token (from 0), or nullopt when there are not that many
// tokens or the token has `capacity` characters or more (it would not fit a
// buffer of that size with its terminator).
std::optional<std::string_view> GetToken(std::string_view text, std::string_view separators,
                                         size_t index, size_t capacity = SIZE_MAX);

// The leading decimal number of the index-th token (tokens up to 59
// characters; no digits read as 0), or nullopt as for GetToken.
std::optional<long> GetTokenNumber(std::string_view text, std::string_view separators,
                                   size_t index);

size_t CountTokens(std::string_view text, std::string_view separators);

// Removes trailing, then leading space characters.
void TrimSpaces(std::string& text);

// Each of the last two characters that is CR or LF is removed.
void StripLineEnd(std::string& text);

// True when the last character is CR or LF; false for an empty text.
bool EndsWithLineEnd(std::string_view text);

// True when the text holds a CR or an LF anywhere.
bool HasLineBreak(std::string_view text);

}  // namespace pv::mail
