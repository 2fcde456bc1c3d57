// The application object for window tests: made before the first test and
// destroyed after the last, on the main thread.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "platform/window/qt_host.h"

namespace pv::testing {

class AppEnvironment : public ::testing::Environment {
public:
    void SetUp() override { app_ = std::make_unique<pv::window::Application>(); }
    void TearDown() override { app_.reset(); }

private:
    std::unique_ptr<pv::window::Application> app_;
};

}  // namespace pv::testing
