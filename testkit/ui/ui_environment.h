// Including this header gives a UI test program its Qt application (the
// kit's AppEnvironment; offscreen unless QT_QPA_PLATFORM says otherwise),
// registered once per program.
#pragma once

#include <gtest/gtest.h>

#include "app_environment.h"

namespace pv::testkit::ui {

inline ::testing::Environment* const kUiEnvironment =
    ::testing::AddGlobalTestEnvironment(new pv::testing::AppEnvironment);

}  // namespace pv::testkit::ui
