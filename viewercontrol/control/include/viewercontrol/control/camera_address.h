// The camera address that SetRemoteIP keeps: a dotted IPv4 text.
#pragma once

#include <string>
#include <string_view>

namespace pv::viewercontrol {

// The dotted form of the last IPv4 address that the name resolves to (a
// dotted address resolves to itself); "0.0.0.0" when it resolves to none.
std::string ResolveCameraAddress(std::string_view name);

}  // namespace pv::viewercontrol
