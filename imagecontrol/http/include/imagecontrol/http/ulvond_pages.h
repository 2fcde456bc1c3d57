// What the model family's web pages say: the port page's values (the
// name=value pairs of "/getPort.asp", already split into the parameter
// table) and the camera name in the form field of its video settings page.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "imagecontrol/http/parameter_table.h"

namespace pv::http {

// The port page's separator between its name=value pairs.
inline constexpr std::string_view kPortPageSeparator = "@";

// The values of a port page, starting from what the family uses when the
// page does not name them.
// A port named outside 1 to 65535 is not taken: the default stays.
struct UlvondPortValues {
    int32_t controlPort = 5000;
    int32_t streamPort = 5001;
    int32_t serverPort = 5100;
    std::string firmwareVersion = "1.57.0000.0000(default)";
    std::string model = "VX-NODE8";
    bool modelNamed = false;  // the page named the model
};
UlvondPortValues ReadPortPairs(const std::vector<ParameterItem>& items);

// The value attribute's text that follows the field name "f_ZEL_LOCATION",
// between its two quote marks, cut to 127 characters; nullopt without the
// field, the value or its closing quote mark.
std::optional<std::string> FindLocationValue(std::string_view page);

}  // namespace pv::http
