// The control's window: each message a worker posts becomes its event on the
// window thread, with the documented argument types; order per poster is
// kept; a post to a window that is gone does nothing.
#include <gtest/gtest.h>

#include <memory>
#include <span>
#include <thread>
#include <vector>

#include "imagecontrol/control/iimage_members.h"
#include "imagecontrol/control/image_server.h"
#include "platform/window/window.h"
#include "test_support.h"

namespace pv::imagecontrol {
namespace {

using dispatch::DispId;
using dispatch::S_OK;
using dispatch::Variant;
using dispatch::VarType;
using foundation_test::RecordedEvent;
using foundation_test::RecordingSink;
using namespace std::chrono_literals;

// The value only has to differ from every code the cases post as an image event, such as 6 and 27,
// because Deliver tells the end marker from a real image event by this argument alone.
constexpr int32_t kSentinel = 424242;

class WindowEventsTest : public ::testing::Test {
protected:
    // Member initializers run before this body, so both the control and the sink exist when they
    // are connected.
    WindowEventsTest() { server->events().Advise(sink); }

    // Posts the message, then a sentinel image event behind it, and returns
    // the events that arrived before the sentinel.
    std::vector<RecordedEvent> Deliver(uint32_t msg, int64_t wParam, int64_t lParam) {
        // The previous call returned a copy, so its sentinel is still the last entry here. Without
        // the clear, the wait below would be satisfied at once, before the new message was
        // handled.
        sink->events.clear();
        EXPECT_TRUE(window::PostMessage(server->WindowHandle(), msg, wParam, lParam));
        // Queue order does the work here: once the sentinel's event has arrived, the message ahead
        // of it has been handled. A message that fires nothing therefore gives an empty list right
        // away instead of needing a timeout.
        EXPECT_TRUE(window::PostMessage(server->WindowHandle(), window::WM_USER, kSentinel, 0));
        EXPECT_TRUE(window::PumpUntil(
            [&] {
                return !sink->events.empty() && sink->events.back().id == event::GetImageEvent &&
                       sink->events.back().args.at(0) == Variant::I4(kSentinel);
            },
            10s));
        std::vector<RecordedEvent> got = sink->events;
        // After a timed-out wait the list may be empty, and pop_back on an empty vector is
        // undefined behaviour. On success the entry removed is the sentinel.
        if (!got.empty()) {
            got.pop_back();
        }
        return got;
    }

    // Must stay declared ahead of server, whose initializer reads it.
    ControlSettings settings;
    std::unique_ptr<ImageServer> server = std::make_unique<ImageServer>(settings);
    std::shared_ptr<RecordingSink> sink = std::make_shared<RecordingSink>();
};

// Runs every row through Deliver and compares the number of events, their ids, and the type and
// value of each argument. An empty expected list means that the message must fire nothing.
TEST_F(WindowEventsTest, EachMessageFiresItsEventWithTypedArguments) {
    const ControlRecords& s = server->records();
    // Seven different values, so two swapped arguments show up as a mismatch; the -4 shows that
    // the sign survives. They are written straight into the shared record, from which the settings
    // message takes them.
    const std::array<int16_t, 7> config = {2, 50, 30, -4, 5, 6, 60};
    for (std::size_t i = 0; i < config.size(); ++i) {
        s.config->ImageConfigResult[i] = config[i];
    }
    const auto I4 = Variant::I4;
    const auto I2 = Variant::I2;
    struct Case {
        const char* what;
        uint32_t msg;
        int64_t wParam, lParam;
        std::vector<RecordedEvent> expected;
    };
    const uint32_t U = window::WM_USER;
    // Worker messages carry their result in wParam, except login, which reports lParam and only
    // when wParam is 0. Mouse messages pack x into the low 16 bits of lParam and y into the high
    // 16: (20 << 16) | 10 arrives as 10, 20. The halves are widened unsigned, so 0xFFFE becomes
    // 65534 and not -2. The key flags come last: MK_LBUTTON | MK_SHIFT is 5.
    const std::vector<Case> cases = {
        {"image event", U, 6, 0, {{event::GetImageEvent, {I4(6)}}}},
        {"device found drops the list size", U, 27, 12, {{event::GetImageEvent, {I4(27)}}}},
        {"probe result", U + 2, -1, 0, {{event::EndProbeDevice, {I4(-1)}}}},
        {"search result", U + 3, 4, 0, {{event::EndSearchDevice, {I4(4)}}}},
        {"login result", U + 4, 0, -1, {{event::EndLoginCamera, {I4(-1)}}}},
        {"login with nonzero wParam", U + 4, 1, -1, {}},
        {"image settings",
         U + 5,
         -1,
         0,
         {{event::EndGetImageConfig,
           {I4(-1), I2(2), I2(50), I2(30), I2(-4), I2(5), I2(6), I2(60)}}}},
        {"not handled", U + 6, 1, 1, {}},
        {"pan/tilt result", U + 7, 1, 0, {{event::EndPTCmd, {I4(1)}}}},
        {"double click",
         window::WM_LBUTTONDBLCLK,
         window::MK_LBUTTON,
         (20 << 16) | 10,
         {{event::LButtonDblClk, {I4(10), I4(20), I4(1)}}}},
        {"right button up left of and above the window",
         window::WM_RBUTTONUP,
         0,
         0xFFFFFFFF,
         {{event::RButtonUp, {I4(65535), I4(65535), I4(0)}}}},
        {"left button down",
         window::WM_LBUTTONDOWN,
         window::MK_LBUTTON | window::MK_SHIFT,
         (7 << 16) | 0xFFFE,
         {{event::LButtonDown, {I4(65534), I4(7), I4(5)}}}},
        {"erase background", window::WM_ERASEBKGND, 0, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<RecordedEvent> got = Deliver(c.msg, c.wParam, c.lParam);
        // ASSERT leaves the whole test, not just this case, which keeps the indexing below within
        // both lists.
        ASSERT_EQ(got.size(), c.expected.size());
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].id, c.expected[i].id);
            ASSERT_EQ(got[i].args.size(), c.expected[i].args.size());
            for (std::size_t a = 0; a < got[i].args.size(); ++a) {
                // Compared apart from the value, so the check does not depend on how Variant
                // equality treats two types holding the same number.
                EXPECT_EQ(got[i].args[a].type(), c.expected[i].args[a].type()) << a;
                EXPECT_EQ(got[i].args[a], c.expected[i].args[a]) << a;
            }
        }
    }
    // The seven image values travel as VT_I2.
    const std::vector<RecordedEvent> config7 = Deliver(U + 5, 0, 0);
    ASSERT_EQ(config7.size(), 1u);
    EXPECT_EQ(config7[0].args[0].type(), VarType::I4);
    for (std::size_t a = 1; a < 8; ++a) {
        EXPECT_EQ(config7[0].args[a].type(), VarType::I2);
    }
}

// Pins the event interface as hosts see it: ids, names and parameter types. It needs no control or
// window, hence TEST without the fixture.
TEST(ImageEventsInterface, NamesAndParameterTypesOfTheTenEvents) {
    struct Case {
        DispId id;
        const char* name;
        std::vector<const char*> types;
    };
    const std::vector<Case> cases = {
        {1, "EndProbeDevice", {"long"}},
        {2, "GetImageEvent", {"long"}},
        {3, "EndSearchDevice", {"long"}},
        {4, "LButtonDblClk", {"long", "long", "long"}},
        {5, "RButtonUp", {"long", "long", "long"}},
        {6, "LButtonDown", {"long", "long", "long"}},
        {7, "EndLoginCamera", {"long"}},
        {8,
         "EndGetImageConfig",
         {"long", "short", "short", "short", "short", "short", "short", "short"}},
        {9, "NewImage", {"long", "long"}},
        {10, "EndPTCmd", {"long"}},
    };
    const dispatch::TypeInfo& events = ImageEventsInterface();
    // Equal counts together with a successful lookup of each id below leave no room for an
    // undocumented extra event. The lookup goes by id, so the order of members does not matter.
    ASSERT_EQ(events.members().size(), cases.size());
    for (const Case& c : cases) {
        const dispatch::MemberInfo* m = events.find(c.id);
        ASSERT_NE(m, nullptr) << c.name;
        EXPECT_EQ(m->name, c.name);
        EXPECT_EQ(m->kinds, dispatch::kMethod);
        ASSERT_EQ(m->params.size(), c.types.size()) << c.name;
        for (std::size_t i = 0; i < c.types.size(); ++i) {
            EXPECT_EQ(m->params[i].type, c.types[i]) << c.name;
            EXPECT_EQ(m->params[i].dir, dispatch::ParamDir::In) << c.name;
        }
    }
}

TEST_F(WindowEventsTest, MailStartWithoutAMailSenderReportsNotStarted) {
    // Cleared first so that the 1 read at the end can only come from handling the message.
    server->records().mail->MailIdle = 0;
    ASSERT_TRUE(window::PostMessage(server->WindowHandle(), window::WM_USER + 1, 0, 0));
    // Waits for the event itself instead of using Deliver, because here the first image event is
    // the result under test.
    ASSERT_TRUE(window::PumpUntil([&] { return !sink->imageEvents().empty(); }, 10s));
    EXPECT_EQ(sink->imageEvents(), std::vector<int32_t>{kEventMailNotStarted});
    EXPECT_EQ(server->records().mail->MailIdle.load(), 1);
}

TEST_F(WindowEventsTest, CloseMessageStopsTheControl) {
    // The returned events are ignored; the call serves to make sure the close message has been
    // handled before the records are read. Its sentinel still arriving also shows that the window
    // keeps working after WM_CLOSE.
    Deliver(window::WM_CLOSE, 0, 0);
    EXPECT_EQ(server->records().session->EndRun.load(), kEndRunRequested);
    EXPECT_EQ(server->records().audio->EndAudio.load(), 1);
}

// Nothing pumps messages between the calls and the checks, so the three events can be present only
// if each call fired its event before returning.
TEST_F(WindowEventsTest, HostCallsFireTheirEventsDuringTheCall) {
    ASSERT_EQ(dispatch::InvokeMethod(*server, dispid::_OnGetImageEvents, {Variant::I4(33)}), S_OK);
    ASSERT_EQ(dispatch::InvokeMethod(*server, dispid::_OnProbeDevice, {Variant::I4(-1)}), S_OK);
    ASSERT_EQ(dispatch::InvokeMethod(*server, dispid::_OnSearchDevice, {Variant::I4(2)}), S_OK);
    ASSERT_EQ(sink->events.size(), 3u);
    EXPECT_EQ(sink->events[0].id, event::GetImageEvent);
    EXPECT_EQ(sink->events[0].args[0], Variant::I4(33));
    EXPECT_EQ(sink->events[1].id, event::EndProbeDevice);
    EXPECT_EQ(sink->events[1].args[0], Variant::I4(-1));
    EXPECT_EQ(sink->events[2].id, event::EndSearchDevice);
    EXPECT_EQ(sink->events[2].args[0], Variant::I4(2));
}

TEST_F(WindowEventsTest, MessagesOfEachPosterArriveInOrder) {
    constexpr int kCount = 400;
    // A poster is copied out and used from both threads, so the worker never touches the control
    // object itself.
    const WindowPoster poster = server->poster();
    std::thread worker([poster] {
        for (int i = 0; i < kCount; ++i) {
            poster.PostImageEvent(100000 + i);
        }
    });
    for (int i = 0; i < kCount; ++i) {
        poster.PostImageEvent(200000 + i);
    }
    // Joined before pumping, so all 800 messages must fit in the queue, and posting must not wait
    // for the window thread. It also has to precede the ASSERT: returning with a joinable
    // std::thread would terminate the program.
    worker.join();
    ASSERT_TRUE(foundation_test::PumpUntilImageEvents(*sink, 2 * kCount));
    int nextWorker = 100000, nextOwner = 200000;
    // The code tells who posted it: 100000 to 100399 is the worker, 200000 to 200399 this thread.
    // The two runs may interleave freely; only the order within each is checked.
    for (int32_t code : sink->imageEvents()) {
        if (code < 200000) {
            EXPECT_EQ(code, nextWorker++);
        } else {
            EXPECT_EQ(code, nextOwner++);
        }
    }
    // The final counters show that neither run lost a message at its end.
    EXPECT_EQ(nextWorker, 100000 + kCount);
    EXPECT_EQ(nextOwner, 200000 + kCount);
}

TEST_F(WindowEventsTest, APostAfterTheControlIsGoneDoesNothing) {
    // Handle and poster are taken while the control exists, since both are used after it is
    // destroyed.
    const window::Handle handle = server->WindowHandle();
    const WindowPoster poster = server->poster();
    // Queued but not yet handled when the control goes.
    poster.PostImageEvent(6);
    server.reset();
    EXPECT_FALSE(window::IsWindow(handle));
    EXPECT_FALSE(window::PostMessage(handle, window::WM_USER, 2, 0));
    poster.PostImageEvent(8);  // a late worker
    // Gives the queued 6 and the late 8 a chance to be delivered wrongly before the sink is found
    // empty.
    window::ProcessEvents(100ms);
    EXPECT_TRUE(sink->events.empty());
}

TEST_F(WindowEventsTest, TheHostMayReleaseTheControlFromInsideAnEvent) {
    // Two sinks; the first releases the control when the event arrives, as a
    // host that closes a camera on its end event. The second is not called
    // any more, and the event behind it finds no window.
    class ReleasingSink : public dispatch::IEventSink {
    public:
        // Refers to the fixture's pointer variable, not to the control, so it releases whichever
        // control the variable holds when the event arrives.
        explicit ReleasingSink(std::unique_ptr<ImageServer>& server) : server_(server) {}
        dispatch::HRESULT OnEvent(DispId, std::span<const Variant>) override {
            ++calls;
            // Destroys the control while its own event delivery is still on the call stack. Code
            // that fires events must therefore not touch the control, or go on to further sinks,
            // once a sink has returned.
            server_.reset();
            return S_OK;
        }
        int calls = 0;

    private:
        std::unique_ptr<ImageServer>& server_;
    };
    auto releasing = std::make_shared<ReleasingSink>(server);
    sink = std::make_shared<RecordingSink>();
    // The old control is replaced only after the new one is built. The fresh sink above was never
    // connected to the old control, so it can record only what the new one fires.
    server = std::make_unique<ImageServer>(settings);
    // Must be connected before the recording sink: the test relies on delivery in Advise order, so
    // that the release happens before the second sink's turn.
    server->events().Advise(releasing);
    server->events().Advise(sink);
    server->poster().PostImageEvent(0);
    server->poster().PostImageEvent(2);
    EXPECT_TRUE(window::PumpUntil([&] { return server == nullptr; }, 10s));
    window::ProcessEvents(100ms);
    EXPECT_EQ(releasing->calls, 1);
    EXPECT_TRUE(sink->events.empty());
}

}  // namespace
}  // namespace pv::imagecontrol
