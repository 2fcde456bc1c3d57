/*
 * Builds an address repair that runs without a camera or a network, and lets a test script what
 * the repair sees and look up what it did. Answers are set on two fake controls by member name,
 * which MemberId turns into the number the control works with. Pings go to the scripted pinger.
 * The constructor ties these parts into the context before it creates the repair, and the
 * destructor removes the repair before it checks the dialog script.
 */
#include "repair_fixture.h"

#include "imagecontrol/control/iimage_members.h"

namespace pv::wizard::test {

bool ScriptedPinger::Ping(std::string_view address) {
    // The ping is recorded before anything else, so one that throws is still listed. The hook runs
    // next and may change failure or answering in time for this same ping.
    pinged.emplace_back(address);
    if (onPing) {
        onPing(pinged.back());
    }
    if (failure) {
        throw net::PingError(*failure, "no ping");
    }
    return answering.count(std::string(address)) > 0;
}

dispatch::DispId MemberId(std::string_view name) {
    for (const dispatch::ClientMember& member : ImageControlClient::Members()) {
        if (member.name == name) {
            return member.id;
        }
    }
    // The failure does not stop the test; the 0 returned merely lets the caller go on.
    ADD_FAILURE() << "no member " << name;
    return 0;
}

RepairTest::RepairTest()
    : camControl(std::make_shared<testkit::ui::FakeControl>(imagecontrol::IImageInterface(),
                                                            imagecontrol::ImageEventsInterface())),
      adapterControl(std::make_shared<testkit::ui::FakeControl>(
          imagecontrol::IImageInterface(), imagecontrol::ImageEventsInterface())),
      cam(std::make_unique<ImageControlClient>(camControl)),
      adapters(std::make_unique<ImageControlClient>(adapterControl)) {
    testkit::AppEnvironment::App();
    // A box text then names its message: "M12" is message 12.
    for (int n = 1; n <= MessageTable::kCount; ++n) {
        messages.Set(n, "M" + std::to_string(n));
    }
    settings.Protocol = 0;
    context = std::make_unique<RepairContext>(RepairContext{
        runtime, *cam, *adapters, pinger, messages, state, settings, configIni, nullptr});
    repair = std::make_unique<IpRepair>(*context);
}

RepairTest::~RepairTest() {
    // Members are destroyed after this body has run, so the explicit reset is what gets the repair
    // out of the way before the check.
    repair.reset();
    EXPECT_TRUE(runtime.ScriptProblems().empty());
}

void RepairTest::Answer(testkit::ui::FakeControl& control, std::string_view member,
                        dispatch::Variant value) {
    control.SetResult(MemberId(member), std::move(value));
}

void RepairTest::Answer(testkit::ui::FakeControl& control, std::string_view member,
                        const std::string& text) {
    Answer(control, member, dispatch::Variant::BStr(dispatch::Text(text)));
}

std::vector<std::string> RepairTest::CallArgs(const testkit::ui::FakeControl& control,
                                              std::string_view member) {
    std::vector<std::string> calls;
    for (const auto& call : control.CallsTo(MemberId(member))) {
        std::string joined;
        for (const dispatch::Variant& arg : call.args) {
            if (&arg != &call.args.front()) {
                joined += "|";
            }
            const std::optional<dispatch::Text> text = arg.toText();
            joined += text ? text->str() : std::string("?");
        }
        calls.push_back(joined);
    }
    return calls;
}

void RepairTest::ListAdapter(const std::string& address, const std::string& mask,
                             const std::string& gateway) {
    Answer(*adapterControl, "SearchLocalIP", dispatch::Variant::I4(1));
    Answer(*adapterControl, "GetLocalIP", address);
    Answer(*adapterControl, "GetLocalMask", mask);
    Answer(*adapterControl, "GetLocalGW", gateway);
}

void RepairTest::FoundCamera(const std::string& address, const std::string& mac) {
    Answer(*camControl, "FoundIPAddress", address);
    Answer(*camControl, "FoundMACAddress", mac);
}

std::vector<std::string> RepairTest::BoxTexts() const {
    std::vector<std::string> texts;
    for (const auto& box : runtime.Boxes()) {
        texts.push_back(box.prompt);
    }
    return texts;
}

}  // namespace pv::wizard::test
