// The Qt application object of a test program (offscreen unless
// QT_QPA_PLATFORM says otherwise): made before the first test (or on first
// use) and destroyed after the last, on the main thread, before the program's
// exit handlers run. Including this header registers it, once per program
// however many of its test files include it.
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

inline ::testing::Environment* const kAppEnvironment =
    ::testing::AddGlobalTestEnvironment(new AppEnvironment);

}  // namespace pv::testkit
