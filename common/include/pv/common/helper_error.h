#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace pv::common {

// A run-time error raised by a shared helper to its caller: a number, the source that raised it
// and a description. The regular-expression engine raises its numbers 20050 to 20054 this way;
// the text helpers raise the classic run-time numbers (5 invalid argument, 6 overflow,
// 9 subscript out of range, 13 type mismatch).
class HelperError : public std::runtime_error {
public:
    HelperError(std::int32_t number, std::string source, std::u16string description);

    std::int32_t number() const { return number_; }
    const std::string& source() const { return source_; }
    const std::u16string& description() const { return description_; }

private:
    std::int32_t number_;
    std::string source_;
    std::u16string description_;
};

// Classic run-time error numbers used by the helpers.
inline constexpr std::int32_t kErrInvalidArgument = 5;
inline constexpr std::int32_t kErrOverflow = 6;
inline constexpr std::int32_t kErrSubscriptOutOfRange = 9;
inline constexpr std::int32_t kErrTypeMismatch = 13;

// The running program's file name without its extension ("pelorix" for "pelorix.bin").
std::string ProgramBaseName();

}  // namespace pv::common
