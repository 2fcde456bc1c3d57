// The working copy's fields by name, as text, so that a test states what a
// read must leave as one table of names and values.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "wizard/core/camera_settings.h"

namespace pv::wizard::test {

using FieldValues = std::vector<std::pair<std::string_view, std::string>>;

// The field called `name` (numbers in decimal); a name the copy lacks fails
// the test.
std::string FieldText(const CameraSettings& settings, std::string_view name);

void ExpectFields(const CameraSettings& settings, const FieldValues& expected);

}  // namespace pv::wizard::test
