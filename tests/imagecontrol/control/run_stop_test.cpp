// Run, Stop, PutNewStatus and Status of the image control: the events each
// fires or posts, the thread's end, and the guard against two acquisition
// threads at once.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "imagecontrol/control/iimage_members.h"
#include "imagecontrol/control/image_server.h"
#include "platform/window/window.h"
#include "test_support.h"

namespace pv::imagecontrol {
namespace {

using dispatch::S_OK;
using dispatch::Variant;
using foundation_test::PumpUntilImageEvents;
using foundation_test::RecordingSink;
using foundation_test::SilentListener;
using namespace std::chrono_literals;
using Events = std::vector<int32_t>;

// What the test fetcher saw: how many acquisition threads were inside a
// fetcher at once, and whether one is waiting in its receive now.
struct FetchProbe {
    std::atomic<int> inside{0};
    std::atomic<int> mostInside{0};
    std::atomic<int> calls{0};         // connected sessions
    std::atomic<bool> deaf{false};     // ignore the socket's wake-up
    std::atomic<bool> release{false};  // lets a deaf fetcher return
    // EndRun and RecordFileOpen as the first session found them when its
    // receive returned: the wake-up must come after the end request and
    // after the recording was closed.
    std::atomic<int> endRunAtWake{-1};
    std::atomic<int> fileOpenAtWake{-1};
    // The recording of the control under test, when a test looks at it.
    std::shared_ptr<RecordingState> recording;
};

// A fetcher of family 1 that connects to a loopback peer that never sends
// and waits in the receive, as a camera that went silent.
FetcherLookup SilentCameraFetchers(std::shared_ptr<FetchProbe> probe, int port) {
    return [probe, port](int32_t family) -> FamilyFetcher {
        if (family != kFamilyHttpJpeg) {
            return {};
        }
        return {[probe, port](FetchContext& c) -> int {
            const int now = ++probe->inside;
            int most = probe->mostInside.load();
            while (now > most && !probe->mostInside.compare_exchange_weak(most, now)) {
            }
            c.report.Streaming();
            int result = kFetchNoSession;
            if (c.socket.Connect(port, "127.0.0.1", 3) == 0 && !c.end.requested()) {
                ++probe->calls;
                std::array<char, 64> buffer{};
                c.socket.Receive(buffer, static_cast<int>(buffer.size()), 60);
                int unset = -1;
                const int endRun = c.end.requested() ? kEndRunRequested : kEndRunGo;
                if (probe->endRunAtWake.compare_exchange_strong(unset, endRun) &&
                    probe->recording) {
                    probe->fileOpenAtWake = probe->recording->RecordFileOpen.load();
                }
            }
            while (probe->deaf && !probe->release) {
                std::this_thread::sleep_for(5ms);
            }
            if (c.end.requested()) {
                result = kFetchEndRequested;
            }
            --probe->inside;
            return result;
        }};
    };
}

class RunStopTest : public ::testing::Test {
protected:
    void Make(FetcherLookup fetchers = FetcherFor) {
        server = std::make_unique<ImageServer>(settings, std::move(fetchers));
        server->events().Advise(sink);
    }
    int32_t Run() {
        Variant handle;
        EXPECT_EQ(dispatch::InvokeMethod(*server, dispid::Run, {}, &handle), S_OK);
        return handle.i4();
    }
    void Invoke(dispatch::DispId id, std::initializer_list<Variant> args = {}) {
        EXPECT_EQ(dispatch::InvokeMethod(*server, id, args), S_OK);
    }
    int32_t Status() {
        Variant v;
        EXPECT_EQ(dispatch::GetProperty(*server, dispid::Status, v), S_OK);
        return v.i4();
    }
    bool PumpUntilStatusIdle() {
        return window::PumpUntil([&] { return Status() == 0; }, 10s);
    }
    // Waits until the fetcher has connected and, a moment later, sits in its
    // receive.
    bool WaitUntilInReceive(const FetchProbe& probe, int calls = 1) {
        const bool connected = window::PumpUntil([&] { return probe.calls >= calls; }, 10s);
        std::this_thread::sleep_for(50ms);
        return connected && server->records().session->Status.load() == kStatusRunning;
    }

    ControlSettings settings;
    std::shared_ptr<RecordingSink> sink = std::make_shared<RecordingSink>();
    std::unique_ptr<ImageServer> server;
};

TEST_F(RunStopTest, FamiliesWithoutAnImageStreamStartAndEndAtOnce) {
    for (int32_t family : {3, 5, 7, -1}) {
        SCOPED_TRACE(family);
        sink->events.clear();
        Make();
        ASSERT_EQ(dispatch::PutProperty(*server, dispid::Protocol, Variant::I4(family)), S_OK);
        const int32_t handle = Run();
        EXPECT_NE(handle, 0);
        // Event 1 is fired during the call, before any message is handled.
        EXPECT_EQ(sink->imageEvents(), Events{1});
        ASSERT_TRUE(PumpUntilImageEvents(*sink, 2));
        EXPECT_EQ(sink->imageEvents(), (Events{1, 0}));
        EXPECT_TRUE(PumpUntilStatusIdle());
    }
}

TEST_F(RunStopTest, RunWhileStatusIsNotZeroStartsNothing) {
    Make();
    Invoke(dispid::PutNewStatus, {Variant::I4(3)});
    EXPECT_EQ(Status(), 3);
    EXPECT_EQ(Run(), 0);  // the value kept from an earlier start: none
    EXPECT_EQ(sink->imageEvents(), Events{5});
    EXPECT_EQ(server->workers().size(), 0u);
}

TEST_F(RunStopTest, StopReturnsAtOnceAndWakesTheBlockedReceive) {
    SilentListener camera;
    auto probe = std::make_shared<FetchProbe>();
    Make(SilentCameraFetchers(probe, camera.port()));
    const int32_t handle = Run();
    ASSERT_TRUE(WaitUntilInReceive(*probe));
    // A second Run while the thread runs: event 5 and the same handle.
    EXPECT_EQ(Run(), handle);
    EXPECT_EQ(sink->imageEvents(), (Events{1, 5}));

    const auto before = std::chrono::steady_clock::now();
    Invoke(dispid::Stop);
    EXPECT_LT(std::chrono::steady_clock::now() - before, 2s);
    // The receive waits up to 60 s; only the wake-up ends it this soon.
    ASSERT_TRUE(PumpUntilImageEvents(*sink, 3));
    EXPECT_EQ(sink->imageEvents(), (Events{1, 5, 0}));
    EXPECT_TRUE(PumpUntilStatusIdle());
    EXPECT_EQ(probe->calls.load(), 1);

    // A second Stop changes nothing but closing the sockets again.
    Invoke(dispid::Stop);
    window::ProcessEvents(50ms);
    EXPECT_EQ(sink->imageEvents(), (Events{1, 5, 0}));
    EXPECT_EQ(server->records().session->EndRun.load(), kEndRunRequested);
    EXPECT_EQ(Status(), 0);
}

TEST_F(RunStopTest, StopThreadsWakesAndWaitsForTheAcquisitionThread) {
    SilentListener camera;
    auto probe = std::make_shared<FetchProbe>();
    Make(SilentCameraFetchers(probe, camera.port()));
    Run();
    ASSERT_TRUE(WaitUntilInReceive(*probe));
    server->records().recording->RecordRequest = 1;
    const auto before = std::chrono::steady_clock::now();
    server->StopThreads();
    // Woken from its 60 s receive, the thread has ended when the call returns.
    EXPECT_LT(std::chrono::steady_clock::now() - before, 5s);
    EXPECT_FALSE(server->workers().Running(
        static_cast<uint32_t>(server->records().session->ThreadHandle.load())));
    EXPECT_EQ(Status(), 0);
    EXPECT_EQ(server->records().recording->RecordRequest.load(), 0);
    EXPECT_EQ(server->records().session->EndRun.load(), kEndRunRequested);
    EXPECT_EQ(server->records().audio->EndAudio.load(), 1);
    ASSERT_TRUE(PumpUntilImageEvents(*sink, 2));
    EXPECT_EQ(sink->imageEvents(), (Events{1, 0}));
}

TEST_F(RunStopTest, StopThreadsIsNotHeldByAStatusWithoutAThread) {
    settings.workerStopBound = 20s;
    Make();
    Invoke(dispid::PutNewStatus, {Variant::I4(3)});
    server->records().session->EndRun = kEndRunGo;
    const auto before = std::chrono::steady_clock::now();
    server->StopThreads();
    EXPECT_LT(std::chrono::steady_clock::now() - before, 5s);
    EXPECT_EQ(Status(), 0);
}

TEST_F(RunStopTest, PutNewStatusDuringARecordingClosesTheFileFirst) {
    SilentListener camera;
    auto probe = std::make_shared<FetchProbe>();
    Make(SilentCameraFetchers(probe, camera.port()));
    probe->recording = server->records().recording;
    Run();
    ASSERT_TRUE(WaitUntilInReceive(*probe));
    const ControlRecords& s = server->records();
    s.recording->RecordRequest = 1;
    s.recording->RecordFileOpen = 1;
    s.session->Status = kStatusRecording;

    Invoke(dispid::PutNewStatus, {Variant::I4(0)});
    EXPECT_EQ(Status(), 0);
    EXPECT_EQ(s.recording->RecordFileOpen.load(), 0);
    EXPECT_EQ(s.recording->RecordRequest.load(), 0);
    EXPECT_EQ(s.session->EndRun.load(), kEndRunRequested);
    ASSERT_TRUE(PumpUntilImageEvents(*sink, 3))
        << ::testing::PrintToString(sink->imageEvents()) << " calls " << probe->calls.load()
        << " inside " << probe->inside.load();
    EXPECT_EQ(sink->imageEvents(), (Events{1, 9, 0}));
    // A thread woken before the end request would start another session;
    // one woken before the file was closed would close it itself (13, 9).
    EXPECT_EQ(probe->endRunAtWake.load(), kEndRunRequested);
    EXPECT_EQ(probe->fileOpenAtWake.load(), 0);
    EXPECT_EQ(probe->calls.load(), 1);
}

TEST_F(RunStopTest, RunRightAfterPutNewStatusNeverRunsTwoThreads) {
    SilentListener camera;
    auto probe = std::make_shared<FetchProbe>();
    Make(SilentCameraFetchers(probe, camera.port()));
    Run();
    ASSERT_TRUE(WaitUntilInReceive(*probe));
    Invoke(dispid::PutNewStatus, {Variant::I4(0)});
    // Status reads 0 while the first thread is still on its way out: Run
    // waits for it briefly, then starts the next one.
    const int32_t second = Run();
    EXPECT_NE(second, 0);
    ASSERT_TRUE(WaitUntilInReceive(*probe, 2));
    EXPECT_EQ(probe->mostInside.load(), 1);
    Invoke(dispid::Stop);
    ASSERT_TRUE(PumpUntilImageEvents(*sink, 4));
    EXPECT_EQ(sink->imageEvents(), (Events{1, 1, 0, 0}));
    EXPECT_EQ(probe->mostInside.load(), 1);
}

TEST_F(RunStopTest, RunRightAfterAThreadEndedByItselfStartsTheNextOne) {
    // A thread that ends by itself (here: its fetcher gives up at once) sets
    // Status to 0 as its last step; a Run that follows at once must start the
    // next thread, not report the ending one as running.
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        auto passes = std::make_shared<std::atomic<int>>(0);
        sink->events.clear();
        Make([passes](int32_t) -> FamilyFetcher {
            return {[passes](FetchContext&) {
                ++*passes;
                return static_cast<int>(kFetchStop);
            }};
        });
        Run();
        while (passes->load() == 0 || server->records().session->Status.load() != kStatusIdle) {
            std::this_thread::yield();
        }
        EXPECT_NE(Run(), 0);
        EXPECT_EQ(sink->imageEvents(), (Events{1, 1}));
        ASSERT_TRUE(PumpUntilImageEvents(*sink, 4));
        EXPECT_EQ(sink->imageEvents(), (Events{1, 1, 0, 0}));
    }
}

TEST_F(RunStopTest, AThreadThatDoesNotEndInTimeCountsAsRunning) {
    settings.runRestartWait = 100ms;
    SilentListener camera;
    auto probe = std::make_shared<FetchProbe>();
    probe->deaf = true;
    Make(SilentCameraFetchers(probe, camera.port()));
    const int32_t first = Run();
    ASSERT_TRUE(WaitUntilInReceive(*probe));
    Invoke(dispid::PutNewStatus, {Variant::I4(0)});
    EXPECT_EQ(Status(), 0);
    EXPECT_EQ(Run(), first);
    EXPECT_EQ(sink->imageEvents(), (Events{1, 5}));
    EXPECT_EQ(probe->calls.load(), 1);

    probe->release = true;
    ASSERT_TRUE(PumpUntilImageEvents(*sink, 3));
    EXPECT_EQ(sink->imageEvents(), (Events{1, 5, 0}));
    EXPECT_EQ(probe->mostInside.load(), 1);
}

}  // namespace
}  // namespace pv::imagecontrol
