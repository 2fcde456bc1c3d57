/*
 * Turns a ScriptedCamera into answers of a fake image control, runs the camera read through it and
 * lets tests look at the recorded calls. Read installs the answers by dispatch id and then hands
 * the client to ReadThrough. The helpers after it search the fake's call record, which builds up
 * over reads until a test clears it.
 */
#include "read_fixture.h"

#include "app_environment.h"
#include "imagecontrol/control/iimage_members.h"

namespace pv::wizard::test {

using dispatch::Variant;

namespace {

Variant TextVariant(const std::string& text) {
    return Variant::BStr(dispatch::Text(text));
}

}  // namespace

// The client is built from the control, so control must stay declared before cam in the class.
ReadFixture::ReadFixture()
    : control(std::make_shared<testkit::ui::FakeControl>(imagecontrol::IImageInterface(),
                                                         imagecontrol::ImageEventsInterface())),
      cam(std::make_unique<ImageControlClient>(control)) {}

dispatch::DispId ReadFixture::Id(std::string_view member) const {
    const auto id = control->GetTypeInfo().idOfName(member);
    // An unknown name fails the test but does not stop it; the caller goes on with id 0.
    EXPECT_TRUE(id) << member;
    return id.value_or(0);
}

bool ReadFixture::Read(const ScriptedCamera& camera, ReadMode mode) {
    control->SetResult(Id("FoundIPAddress"), TextVariant(camera.foundAddress));
    control->SetResult(Id("FoundMACAddress"), TextVariant(camera.foundMac));
    control->SetResult(Id("FoundDeviceName"), TextVariant(camera.foundName));
    control->SetResult(Id("FoundProtocol"), Variant::I4(camera.family));
    control->SetResult(Id("RemoteWebPort"), Variant::I4(camera.webPort));
    control->SetResult(Id("GetConfig"), Variant::I4(camera.getConfig));
    control->SetResult(Id("GetUlvondPort"), Variant::I4(camera.ulvondPort));
    control->SetResult(Id("Wireless_Support"), Variant::I4(camera.wirelessSupport));
    // The answers capture the camera by value, because they stay in the control after Read returns
    // and the camera passed in is often a temporary.
    control->SetAnswer(Id("FoundString"), [camera](const std::vector<Variant>& args) {
        const int32_t index = args.at(0).i4();
        // Only indexes 0 and 1 have a text; another index answers empty instead of reaching
        // outside the array.
        return TextVariant(index == 0 || index == 1 ? camera.foundStrings[index] : "");
    });
    control->SetAnswer(Id("GetConfigValue"), [camera](const std::vector<Variant>& args) {
        // A block number the camera does not hold answers 0, and a missing block text answers
        // empty; "ERROR" is kept for commands and page parameters.
        const auto found = camera.numbers.find(args.at(0).i4());
        return Variant::I4(found == camera.numbers.end() ? 0 : found->second);
    });
    control->SetAnswer(Id("GetConfigValueBSTR"), [camera](const std::vector<Variant>& args) {
        const auto found = camera.texts.find(args.at(0).i4());
        return TextVariant(found == camera.texts.end() ? "" : found->second);
    });
    control->SetAnswer(Id("GetUlvondValue"), [camera](const std::vector<Variant>& args) {
        const auto found = camera.commands.find(args.at(0).i4());
        return TextVariant(found == camera.commands.end() ? "ERROR" : found->second);
    });
    control->SetAnswer(Id("GetParameterValue"), [camera](const std::vector<Variant>& args) {
        const auto found = camera.parameters.find(args.at(0).text().str());
        return TextVariant(found == camera.parameters.end() ? "ERROR" : found->second);
    });
    // Nothing is really decoded: "abc" comes back as "decoded abc", so an expected field shows
    // that its value went through this call.
    control->SetAnswer(Id("Base64De"), [](const std::vector<Variant>& args) {
        return TextVariant("decoded " + args.at(0).text().str());
    });
    return ReadThrough(*cam, mode);
}

Variant ReadFixture::LastPut(std::string_view member) const {
    const auto calls = control->CallsTo(member);
    // Searches from the newest call back and skips gets. The value is taken from the end of the
    // arguments, where a property put carries it after any index.
    for (auto call = calls.rbegin(); call != calls.rend(); ++call) {
        if (call->kind == dispatch::kPropertyPut) {
            return call->args.back();
        }
    }
    ADD_FAILURE() << member << " was never put";
    return {};
}

std::vector<Variant> ReadFixture::FirstArguments(std::string_view member) const {
    std::vector<Variant> firsts;
    for (const auto& call : control->CallsTo(member)) {
        // Calls without arguments are left out, so the result can be shorter than the number of
        // calls.
        if (!call.args.empty()) {
            firsts.push_back(call.args.front());
        }
    }
    return firsts;
}

std::vector<std::string> ReadFixture::ParametersAsked() const {
    std::vector<std::string> names;
    for (const Variant& name : FirstArguments("GetParameterValue")) {
        names.push_back(name.text().str());
    }
    return names;
}

// Command numbers in the order they were sent, repeats included.
std::vector<std::int32_t> ReadFixture::CommandsSent() const {
    std::vector<std::int32_t> commands;
    for (const Variant& command : FirstArguments("GetUlvondValue")) {
        commands.push_back(command.i4());
    }
    return commands;
}

}  // namespace pv::wizard::test
