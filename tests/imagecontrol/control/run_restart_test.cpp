// A host that restarts a camera from its handler of event 0, as the viewer's
// watchdog does: Run there must always start a new acquisition thread.
#include <gtest/gtest.h>

#include "imagecontrol/control/iimage_members.h"
#include "imagecontrol/fetch/camera_family.h"
#include "live_support.h"
#include "waits.h"

namespace pv::imagecontrol {
namespace {

using dispatch::Variant;

class RestartOnThreadEnd : public dispatch::IEventSink {
public:
    RestartOnThreadEnd(ImageServer& server, int restarts) : server_(server), left_(restarts) {}

    dispatch::HRESULT OnEvent(dispatch::DispId id, std::span<const Variant> args) override {
        if (id != event::GetImageEvent || args.empty()) {
            return dispatch::S_OK;
        }
        const int32_t code = args[0].i4();
        if (code == kEventAlreadyRunning) {
            ++refused;
        } else if (code == kEventThreadEnded) {
            ++ended;
            if (left_ > 0) {
                --left_;
                Variant handle;
                if (dispatch::InvokeMethod(server_, dispid::Run, {}, &handle) == dispatch::S_OK &&
                    handle.i4() != 0) {
                    ++started;
                }
            }
        }
        return dispatch::S_OK;
    }

    int refused = 0;
    int ended = 0;
    int started = 0;

private:
    ImageServer& server_;
    int left_;
};

TEST(RunRestart, RunOnEventZeroIsNeverRefused) {
    constexpr int kRestarts = 1000;
    live_test::ControlOnPanel c;
    // A family without a stream: every thread makes one pass and ends at
    // once, so each restart meets a thread that is just ending.
    c.s().connection->Protocol = kFamilyUlvond;
    auto host = std::make_shared<RestartOnThreadEnd>(*c.server, kRestarts);
    c.server->events().Advise(host);
    ASSERT_NE(c.server->Run(), 0);
    ASSERT_TRUE(
        live_test::PumpUntil([&] { return host->ended == kRestarts + 1 || host->refused != 0; },
                             4 * testkit::kPatience));
    EXPECT_EQ(host->refused, 0);
    EXPECT_EQ(host->started, kRestarts);
    EXPECT_EQ(host->ended, kRestarts + 1);
    EXPECT_EQ(c.events->count(kEventThreadStarted), static_cast<std::size_t>(kRestarts + 1));
    EXPECT_TRUE(live_test::PumpUntil([&] { return c.s().session->Status.load() == 0; },
                                     testkit::kPatience));
}

}  // namespace
}  // namespace pv::imagecontrol
