// Class, interface and library identities in their registry text form
// "{2288CDC8-4183-4D0D-AB18-D76AFC605CDD}".
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pv::dispatch {

struct Guid {
    std::array<uint8_t, 16> bytes{};

    // Accepts the braced form, any letter case; nullopt for anything else.
    static std::optional<Guid> Parse(std::string_view text);
    std::string str() const;  // braced, upper case
    bool operator==(const Guid&) const = default;
    auto operator<=>(const Guid&) const = default;
};

}  // namespace pv::dispatch
