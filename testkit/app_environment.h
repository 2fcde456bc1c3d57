// The Qt application object of a test program: made before the first test
// (or on first use) and destroyed after the last, on the main thread, before
// the program's exit handlers run. Register it once per program:
//   ::testing::AddGlobalTestEnvironment(new pv::testkit::AppEnvironment);
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "platform/window/qt_host.h"

namespace pv::testkit {

class AppEnvironment : public ::testing::Environment {
public:
    void SetUp() override { App(); }
    void TearDown() override { Holder().reset(); }

    static pv::window::Application& App() {
        if (!Holder()) {
            Holder() = std::make_unique<pv::window::Application>();
        }
        return *Holder();
    }

private:
    static std::unique_ptr<pv::window::Application>& Holder() {
        static std::unique_ptr<pv::window::Application> app;
        return app;
    }
};

}  // namespace pv::testkit
