// The Qt application of a UI test program (offscreen unless QT_QPA_PLATFORM
// says otherwise): made before the first test and destroyed after the last,
// on the main thread. Including this header registers it once per program.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "platform/window/qt_host.h"

namespace pv::testkit::ui {

class UiEnvironment : public ::testing::Environment {
public:
    void SetUp() override { app_ = std::make_unique<window::Application>(); }
    void TearDown() override { app_.reset(); }

private:
    std::unique_ptr<window::Application> app_;
};

inline ::testing::Environment* const kUiEnvironment =
    ::testing::AddGlobalTestEnvironment(new UiEnvironment);

}  // namespace pv::testkit::ui
