#include "imagecontrol/http/ulvond_pages.h"

#include <algorithm>
#include <cstdlib>

namespace pv::http {

namespace {

constexpr std::size_t kNameChars = 127;

int32_t Decimal(const std::string& text) {
    return static_cast<int32_t>(std::strtol(text.c_str(), nullptr, 10));
}

}  // namespace

UlvondPortValues ReadPortPairs(const std::vector<ParameterItem>& items) {
    UlvondPortValues values;
    for (const ParameterItem& item : items) {
        if (item.state == kParameterSection) {
            continue;
        }
        if (item.name == "MD-CONTROL-PORT") {
            values.controlPort = Decimal(item.value);
        } else if (item.name == "MD-STREAM-PORT") {
            values.streamPort = Decimal(item.value);
        } else if (item.name == "PLX-SERVER-PORT") {
            values.serverPort = Decimal(item.value);
        } else if (item.name == "VERSION") {
            values.firmwareVersion = item.value;
        } else if (item.name == "MODEL") {
            values.model = item.value;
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
    return std::string(page.substr(open + 1, std::min(close - open - 1, kNameChars)));
}

}  // namespace pv::http
