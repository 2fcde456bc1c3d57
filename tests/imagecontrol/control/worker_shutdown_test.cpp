// Destroying the image control while its workers run: every worker is asked
// to end and woken from its socket, the wait is bounded, and a worker that
// outlives the bound only touches memory that is still its own.
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "imagecontrol/control/image_server.h"
#include "platform/window/window.h"
#include "test_support.h"

namespace pv::imagecontrol {
namespace {

using foundation_test::OpenDescriptorCount;
using foundation_test::SilentListener;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
    const auto end = Clock::now() + timeout;
    while (!condition()) {
        if (Clock::now() > end) {
            return false;
        }
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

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
    ASSERT_TRUE(WaitUntil([&] { return started->load(); }, 5s));

    const auto before = Clock::now();
    server.reset();
    EXPECT_LT(Clock::now() - before, 5s);  // the bound is 300 ms, not the worker's time
    EXPECT_FALSE(weakState.expired());     // the late worker still owns the state

    *release = true;
    EXPECT_TRUE(WaitUntil([&] { return weakState.expired(); }, 10s));
    window::ProcessEvents(20ms);
}

TEST(WorkerShutdown, WorkersBlockedInMemberSocketsAreWokenAndJoined) {
    SilentListener camera;
    const std::size_t descriptorsBefore = OpenDescriptorCount();
    {
        ControlSettings settings;
        settings.workerStopBound = 20s;
        auto server = std::make_unique<ImageServer>(settings);
        std::weak_ptr<CameraConfig> weakConfig = server->records().config;
        std::weak_ptr<SessionState> weakSession = server->records().session;
        auto waiting = std::make_shared<std::atomic<int>>(0);
        const int port = camera.port();
        // A search-like and a configuration-like worker, each in a receive that
        // would wait a minute.
        for (int which = 0; which < 2; ++which) {
            ASSERT_NE(server->StartWorker(
                          "blocked",
                          [waiting, port, which, config = server->records().config,
                           session = server->records().session](std::stop_token stop) {
                              net::SocketClient& socket =
                                  which == 0 ? config->ConfigSocket : session->VideoSocket;
                              if (socket.Connect(port, "127.0.0.1", 3) != 0) {
                                  return;
                              }
                              ++*waiting;
                              std::array<char, 16> buffer{};
                              while (!stop.stop_requested() && socket.Receive(buffer, 16, 60) > 0) {
                              }
                          }),
                      0u);
        }
        ASSERT_TRUE(WaitUntil([&] { return waiting->load() == 2; }, 10s));
        std::this_thread::sleep_for(50ms);  // let both enter their receive

        const auto before = Clock::now();
        server.reset();
        EXPECT_LT(Clock::now() - before, 5s);  // woken, not timed out
        // Joined: nothing holds their records.
        EXPECT_TRUE(weakConfig.expired());
        EXPECT_TRUE(weakSession.expired());
    }
    EXPECT_EQ(OpenDescriptorCount(), descriptorsBefore);
}

TEST(WorkerShutdown, TheAcquisitionThreadInAReceiveEndsWithTheControl) {
    SilentListener camera;
    const int port = camera.port();
    auto inReceive = std::make_shared<std::atomic<bool>>(false);
    FetcherLookup fetchers = [inReceive, port](int32_t) -> FamilyFetcher {
        return {[inReceive, port](FetchContext& c) {
            if (c.socket.Connect(port, "127.0.0.1", 3) != 0) {
                return int(kFetchStop);
            }
            *inReceive = true;
            std::array<char, 16> buffer{};
            c.socket.Receive(buffer, 16, 60);
            return int(kFetchEndRequested);
        }};
    };
    ControlSettings settings;
    auto server = std::make_unique<ImageServer>(settings, fetchers);
    std::weak_ptr<SessionState> weakState = server->records().session;
    ASSERT_NE(server->Run(), 0);
    ASSERT_TRUE(WaitUntil([&] { return inReceive->load(); }, 10s));
    std::this_thread::sleep_for(50ms);

    const auto before = Clock::now();
    server.reset();
    EXPECT_LT(Clock::now() - before, 5s);
    EXPECT_TRUE(weakState.expired());
}

}  // namespace
}  // namespace pv::imagecontrol
