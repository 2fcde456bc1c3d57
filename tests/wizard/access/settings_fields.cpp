/*
 * Lets tests compare camera settings by field name and text, so one table of expected values can
 * cover both text and number fields. A map ties a name to a function that reads that field as
 * text; FieldText looks the name up, and ExpectFields does so for a whole table. A field missing
 * from the map cannot be checked until it is added there.
 */
#include "settings_fields.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace pv::wizard::test {

namespace {

using Reader = std::function<std::string(const CameraSettings&)>;

template <typename Field>
Reader Of(Field CameraSettings::*field) {
    return [field](const CameraSettings& s) {
        // The branch is chosen at compile time because std::to_string takes no std::string.
        // Numbers come out in decimal, so a Protocol of 4 is compared as "4".
        if constexpr (std::is_same_v<Field, std::string>) {
            return s.*field;
        } else {
            return std::to_string(s.*field);
        }
    };
}

const std::map<std::string_view, Reader>& Fields() {
    // Built on first use and kept, so the reference returned stays valid. The string_view keys
    // point at literals, which last as long as the program.
    static const std::map<std::string_view, Reader> fields = {
        {"IPAddress", Of(&CameraSettings::IPAddress)},
        {"WebPort", Of(&CameraSettings::WebPort)},
        {"MacAddress", Of(&CameraSettings::MacAddress)},
        {"Protocol", Of(&CameraSettings::Protocol)},
        {"DeviceName", Of(&CameraSettings::DeviceName)},
        {"AddressPolicy", Of(&CameraSettings::AddressPolicy)},
        {"AdminID", Of(&CameraSettings::AdminID)},
        {"AdminPassword", Of(&CameraSettings::AdminPassword)},
        {"SubnetMask", Of(&CameraSettings::SubnetMask)},
        {"DefaultGateway", Of(&CameraSettings::DefaultGateway)},
        {"PrimaryDNS", Of(&CameraSettings::PrimaryDNS)},
        {"SecondaryDNS", Of(&CameraSettings::SecondaryDNS)},
        {"WirelessSupport", Of(&CameraSettings::WirelessSupport)},
        {"WirelessEnable", Of(&CameraSettings::WirelessEnable)},
        {"ConnectionMode", Of(&CameraSettings::ConnectionMode)},
        {"SSID", Of(&CameraSettings::SSID)},
        {"Channel", Of(&CameraSettings::Channel)},
        {"WepFlags", Of(&CameraSettings::WepFlags)},
        {"KeyLengths", Of(&CameraSettings::KeyLengths)},
        {"WpaFlags", Of(&CameraSettings::WpaFlags)},
        {"Authentication", Of(&CameraSettings::Authentication)},
        {"SecurityMode", Of(&CameraSettings::SecurityMode)},
        {"EncryptionMode", Of(&CameraSettings::EncryptionMode)},
        {"KeyFormat", Of(&CameraSettings::KeyFormat)},
        {"DefaultKey", Of(&CameraSettings::DefaultKey)},
        {"WepKey1", Of(&CameraSettings::WepKey1)},
        {"WepKey2", Of(&CameraSettings::WepKey2)},
        {"WepKey3", Of(&CameraSettings::WepKey3)},
        {"WepKey4", Of(&CameraSettings::WepKey4)},
        {"PreSharedKey", Of(&CameraSettings::PreSharedKey)},
        {"WpaCapable", Of(&CameraSettings::WpaCapable)},
    };
    return fields;
}

}  // namespace

std::string FieldText(const CameraSettings& settings, std::string_view name) {
    const auto field = Fields().find(name);
    if (field == Fields().end()) {
        // A misspelt name fails the test here, even where the expected value is empty and would
        // match the empty text returned.
        ADD_FAILURE() << "the working copy has no field " << name;
        return {};
    }
    return field->second(settings);
}

void ExpectFields(const CameraSettings& settings, const FieldValues& expected) {
    for (const auto& [name, value] : expected) {
        // A mismatch does not end the loop, so one run reports the wrong fields together, with
        // their names.
        EXPECT_EQ(FieldText(settings, name), value) << name;
    }
}

}  // namespace pv::wizard::test
