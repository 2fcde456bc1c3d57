// Numbers in the texts that hosts pass to the control: port numbers, model
// identifiers and firmware versions.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace pv::viewercontrol {

// The decimal number at the start of a text (leading blanks, a sign, then
// digits up to the first other character); nothing when there are no
// digits. Values beyond 32 bits stop at the largest or smallest.
std::optional<int32_t> LeadingDecimal(std::string_view text);

// The firmware value of a version text "a.b.c.d": 100 x a + b. Nothing when
// the text does not begin with two numbers joined by a dot.
std::optional<int64_t> FirmwareValue(std::string_view version);

}  // namespace pv::viewercontrol
