// Destroying the image control while its workers run: every worker is asked
// to end and woken from its socket, the wait is bounded, and a worker that
// outlives the bound only touches memory that is still its own.
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "fd_count.h"
#include "imagecontrol/control/image_server.h"
#include "loopback_listener.h"
#include "platform/window/window.h"
#include "test_support.h"
#include "waits.h"

namespace pv::imagecontrol {
namespace {

using testkit::OpenDescriptorCount;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

using testkit::WaitUntil;

TEST(WorkerShutdown, AHangingWorkerDoesNotHoldTheDestructorPastTheBound) {
    ControlSettings settings;
    settings.workerStopBound = 300ms;
    auto server = std::make_unique<ImageServer>(settings);
    std::weak_ptr<CameraConfig> weakState = server->records().config;
    auto release = std::make_shared<std::atomic<bool>>(false);
    auto started = std::make_shared<std::atomic<bool>>(false);
    // Like an image-settings worker stuck in a camera that never answers, and
    // deaf to the stop request.
    server->records().config->ImageConfigBusy = 1;
    ASSERT_NE(server->StartWorker("image settings",
                                  [release, started, config = server->records().config,
                                   poster = server->poster()](std::stop_token) {
                                      *started = true;
                                      while (!*release) {
                                          std::this_thread::sleep_for(2ms);
                                      }
                                      // Touches its record and reports after its
                                      // control is gone.
                                      config->ImageConfigResult[0] = 3;
                                      config->ImageConfigBusy = 0;
                                      poster.Post(kMsgImageConfigDone, -1);
                                  }),
              0u);
    ASSERT_TRUE(WaitUntil([&] { return started->load(); }));

    const auto before = Clock::now();
    server.reset();
    // The bound is 300 ms; the worker would hold it for ever.
    EXPECT_LT(Clock::now() - before, testkit::kPatience);
    EXPECT_FALSE(weakState.expired());  // the late worker still owns the state

    *release = true;
    EXPECT_TRUE(WaitUntil([&] { return weakState.expired(); }));
    window::ProcessEvents(20ms);
}

TEST(WorkerShutdown, WorkersBlockedInMemberSocketsAreWokenAndJoined) {
    testkit::LoopbackListener camera("silent camera");  // never accepts, never sends
    const std::size_t descriptorsBefore = OpenDescriptorCount();
    {
        ControlSettings settings;
        settings.workerStopBound = 2 * testkit::kPatience;
        auto server = std::make_unique<ImageServer>(settings);
        std::weak_ptr<CameraConfig> weakConfig = server->records().config;
        std::weak_ptr<SessionState> weakSession = server->records().session;
        auto waiting = std::make_shared<std::atomic<int>>(0);
        auto threads = std::make_shared<std::array<std::atomic<pid_t>, 2>>();
        const int port = camera.port();
        // A search-like and a configuration-like worker, each in a receive that
        // would wait a minute.
        for (int which = 0; which < 2; ++which) {
            ASSERT_NE(
                server->StartWorker(
                    "blocked",
                    [waiting, threads, port, which, config = server->records().config,
                     session = server->records().session](std::stop_token stop) {
                        net::SocketClient& socket =
                            which == 0 ? config->ConfigSocket : session->VideoSocket;
                        if (socket.Connect(port, "127.0.0.1", 3) != 0) {
                            return;
                        }
                        (*threads)[which] = testkit::ThisThreadId();
                        ++*waiting;
                        std::array<char, 16> buffer{};
                        while (!stop.stop_requested() && socket.Receive(buffer, 16, 120) > 0) {
                        }
                    }),
                0u);
        }
        ASSERT_TRUE(WaitUntil([&] { return waiting->load() == 2; }));
        for (const auto& thread : *threads) {
            ASSERT_TRUE(testkit::WaitUntilBlocked(thread.load())) << "not in its receive";
        }

        const auto before = Clock::now();
        server.reset();
        EXPECT_LT(Clock::now() - before, testkit::kPatience);  // woken, not timed out
        // Joined: nothing holds their records.
        EXPECT_TRUE(weakConfig.expired());
        EXPECT_TRUE(weakSession.expired());
    }
    EXPECT_EQ(OpenDescriptorCount(), descriptorsBefore);
}

TEST(WorkerShutdown, TheAcquisitionThreadInAReceiveEndsWithTheControl) {
    testkit::LoopbackListener camera("silent camera");  // never accepts, never sends
    const int port = camera.port();
    auto receiver = std::make_shared<std::atomic<pid_t>>(0);
    FetcherLookup fetchers = [receiver, port](int32_t) -> FamilyFetcher {
        return {[receiver, port](FetchContext& c) {
            if (c.socket.Connect(port, "127.0.0.1", 3) != 0) {
                return int(kFetchStop);
            }
            *receiver = testkit::ThisThreadId();
            std::array<char, 16> buffer{};
            c.socket.Receive(buffer, 16, 120);
            return int(kFetchEndRequested);
        }};
    };
    ControlSettings settings;
    settings.workerStopBound = 2 * testkit::kPatience;
    auto server = std::make_unique<ImageServer>(settings, fetchers);
    std::weak_ptr<SessionState> weakState = server->records().session;
    ASSERT_NE(server->Run(), 0);
    ASSERT_TRUE(WaitUntil([&] { return receiver->load() != 0; }));
    ASSERT_TRUE(testkit::WaitUntilBlocked(receiver->load())) << "not in its receive";

    const auto before = Clock::now();
    server.reset();
    // Woken: the receive waits two minutes, the destructor's bound one.
    EXPECT_LT(Clock::now() - before, testkit::kPatience);
    EXPECT_TRUE(weakState.expired());
}

}  // namespace
}  // namespace pv::imagecontrol
