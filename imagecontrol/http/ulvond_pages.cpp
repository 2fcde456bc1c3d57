/*
 * Reads values out of the family's web pages without any network access. ReadPortPairs starts from
 * defaults and overwrites what the already split pairs name, while FindLocationValue searches the
 * raw page text for one form field.
 */
#include "imagecontrol/http/ulvond_pages.h"

#include <algorithm>
#include <cstdlib>

#include "imagecontrol/net/port_number.h"

namespace pv::http {

namespace {

constexpr std::size_t kNameChars = 127;

// A port the page names; one outside 1 to 65535 leaves `port` as it was.
void TakePort(const std::string& text, int32_t& port) {
    // Text without a leading number parses as 0 and is therefore refused, while "80abc" is taken
    // as 80.
    const long long value = std::strtoll(text.c_str(), nullptr, 10);
    if (net::IsPortNumber(value)) {
        port = static_cast<int32_t>(value);
    }
}

}  // namespace

UlvondPortValues ReadPortPairs(const std::vector<ParameterItem>& items) {
    UlvondPortValues values;
    // When a name occurs twice, the later usable value wins; a port out of range does not undo an
    // earlier good one.
    for (const ParameterItem& item : items) {
        if (item.state == kParameterSection) {
            continue;
        }
        if (item.name == "MD-CONTROL-PORT") {
            TakePort(item.value, values.controlPort);
        } else if (item.name == "MD-STREAM-PORT") {
            TakePort(item.value, values.streamPort);
        } else if (item.name == "PLX-SERVER-PORT") {
            TakePort(item.value, values.serverPort);
        } else if (item.name == "VERSION") {
            values.firmwareVersion = item.value;
        } else if (item.name == "MODEL") {
            values.model = item.value;
            // Tells a page that names the default model from one that names none.
            values.modelNamed = true;
        }
    }
    return values;
}

std::optional<std::string> FindLocationValue(std::string_view page) {
    const std::size_t field = page.find("f_ZEL_LOCATION");
    if (field == std::string_view::npos) {
        return std::nullopt;
    }
    // Each search starts at the previous hit, so a value attribute that stands before the field
    // name is not taken.
    const std::size_t value = page.find("value=", field);
    if (value == std::string_view::npos) {
        return std::nullopt;
    }
    const std::size_t open = page.find('"', value);
    if (open == std::string_view::npos) {
        return std::nullopt;
    }
    const std::size_t close = page.find('"', open + 1);
    if (close == std::string_view::npos) {
        return std::nullopt;
    }
    // An empty value="" gives an empty string, not nullopt.
    return std::string(page.substr(open + 1, std::min(close - open - 1, kNameChars)));
}

}  // namespace pv::http
