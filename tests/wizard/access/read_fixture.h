// The reading of a camera against a scripted camera behind the fake image
// control: the search row the reader starts from, and the camera's values by
// configuration field, tagged command or page parameter. A value the camera
// does not hold answers "ERROR", as the image control does.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <memory>
#include <string>

#include "fake_control.h"
#include "read_setup.h"

namespace pv::wizard::test {

struct ScriptedCamera {
    // The search row.
    std::string foundAddress = "192.168.5.20";
    std::string foundMac = "0.17.34.51.68.85";
    std::string foundName = "Porch";
    std::int32_t family = 0;
    std::int32_t webPort = 8080;
    std::array<std::string, 2> foundStrings = {"admin", "secret"};
    // The first request's answer (-1 the camera answered).
    std::int32_t getConfig = -1;
    std::int32_t ulvondPort = -1;
    std::int32_t wirelessSupport = 1;
    // Configuration block fields (families 0 and 1).
    std::map<std::int32_t, std::int32_t> numbers;
    std::map<std::int32_t, std::string> texts;
    // Tagged commands (family 3) and page parameters (families 4 and 5).
    std::map<std::int32_t, std::string> commands;
    std::map<std::string, std::string> parameters;
};

class ReadFixture : public ReadSetUp {
protected:
    ReadFixture();

    // Scripts the fake control with the camera, then reads it.
    bool Read(const ScriptedCamera& camera, ReadMode mode = ReadMode::ChosenCamera);

    dispatch::DispId Id(std::string_view member) const;
    // The last value put into a property of the control.
    dispatch::Variant LastPut(std::string_view member) const;
    // The arguments the member was called with, first argument of each call.
    std::vector<dispatch::Variant> FirstArguments(std::string_view member) const;
    // The parameter names the reader asked for, in order.
    std::vector<std::string> ParametersAsked() const;
    std::vector<std::int32_t> CommandsSent() const;

    std::shared_ptr<testkit::ui::FakeControl> control;
    std::unique_ptr<ImageControlClient> cam;
};

}  // namespace pv::wizard::test
