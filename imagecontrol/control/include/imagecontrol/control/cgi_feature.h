// The CGI members of the control (cgi_feature.cpp): what they make of a
// host's value.
#pragma once

#include <optional>
#include <string>

#include "platform/dispatch/variant.h"

namespace pv::imagecontrol {

// The text that SetParameterValue(Ex) stores for a VARIANT: a text as it is,
// a number as its decimal text, an empty value "0"; nullopt for a value that
// is none of these.
std::optional<std::string> ParameterValueText(const dispatch::Variant& value);

}  // namespace pv::imagecontrol
