// The acquisition loop's reactions to its fetcher's results, with fetchers
// that return what each case needs: paced retries, the lost-frames rule on
// the monotonic clock, the session pause, refusals and the exit order.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "imagecontrol/control/acquisition_loop.h"
#include "live_support.h"
#include "open_recording.h"
#include "temp_folder.h"
#include "waits.h"

namespace pv::imagecontrol {
namespace {

using live_test::ControlOnPanel;
using live_test::PumpUntil;
using testkit::kPatience;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// The acquisition thread's body for the control on the panel.
void RunLoop(ControlOnPanel& c, std::stop_token stop, const FetcherLookup& fetchers,
             const AcquisitionTiming& timing) {
    AcquisitionContext context(c.s(), c.server->poster());
    RunAcquisition(context, std::move(stop), fetchers, timing);
}

// A fetcher lookup that gives every family `fetcher`.
FetcherLookup Always(Fetcher fetcher) {
    return [fetcher](int32_t) { return FamilyFetcher{fetcher}; };
}

// Runs the loop on a thread of its own with the given waits and a fetcher
// that returns `results` in turn (the last one again and again).
class LoopRun {
public:
    LoopRun(ControlOnPanel& c, std::vector<int> results, AcquisitionTiming timing)
        : results_(std::move(results)) {
        thread_ = std::jthread([this, &c, timing](std::stop_token stop) {
            RunLoop(c, stop, Always([this](FetchContext&) {
                        const std::size_t n = calls.fetch_add(1);
                        return results_[std::min(n, results_.size() - 1)];
                    }),
                    timing);
            done = true;
        });
    }
    std::atomic<std::size_t> calls{0};
    std::atomic<bool> done{false};

private:
    std::vector<int> results_;
    std::jthread thread_;
};

// A pause no test waits out: only an end request cuts it short in time.
constexpr std::chrono::milliseconds kEndless = 2 * kPatience;

AcquisitionTiming Quick() {
    AcquisitionTiming t;
    t.refusalPause = 20ms;
    t.sessionPause = 100ms;
    t.fastFailSpacing = 100ms;
    t.lostFramesAfter = 400ms;
    return t;
}

TEST(AcquisitionLoop, FastFailingPassesArePacedAndCounted) {
    ControlOnPanel c;
    AcquisitionTiming t = Quick();
    t.lostFramesAfter = 10s;
    const auto start = Clock::now();
    LoopRun run(c, {kFetchNoSession}, t);
    ASSERT_TRUE(PumpUntil([&] { return run.calls.load() >= 5; }, kPatience));
    c.s().session->EndRun = kEndRunRequested;
    ASSERT_TRUE(PumpUntil([&] { return run.done.load(); }, kPatience));
    // One pass every 100 ms at most, not thousands, each one counted (the
    // last may have been cut short by the end request).
    const std::size_t calls = run.calls.load();
    EXPECT_GE(calls, 4u);
    EXPECT_LE(calls, static_cast<std::size_t>((Clock::now() - start) / 100ms) + 1);
    const auto failed = static_cast<std::size_t>(c.s().session->FailedPasses.load());
    EXPECT_TRUE(failed == calls || failed + 1 == calls) << failed << " of " << calls;
}

TEST(AcquisitionLoop, LostFramesCloseTheRecordingOnceAfterTheirTime) {
    ControlOnPanel c;
    testkit::TempFolder folder;
    OpenRecording(c.s(), folder.path());
    c.s().connection->TimeOut = 1000;  // the old estimate would fire at the first pass
    const auto start = Clock::now();
    LoopRun run(c, {kFetchNoSession}, Quick());
    ASSERT_TRUE(PumpUntil([&] { return c.events->count(kEventFramesLost) == 1; }, kPatience));
    EXPECT_GE(Clock::now() - start, 400ms);
    EXPECT_EQ(c.s().recording->RecordFileOpen.load(), 0);
    EXPECT_EQ(c.s().recording->RecordRequest.load(), 1);  // resumes in a new file later
    PumpUntil([] { return false; }, 600ms);
    EXPECT_EQ(c.events->count(kEventFramesLost), 1u);
    c.s().session->EndRun = kEndRunRequested;
    ASSERT_TRUE(PumpUntil([&] { return run.done.load(); }, kPatience));
}

TEST(AcquisitionLoop, LostFramesAreTimedFromTheEndOfALongSessionThatFailed) {
    // A fetcher that reconnects by itself streams for longer than the
    // lost-frames time and then fails; the frames were there until it
    // returned, so the recording stays open for the whole time after that.
    ControlOnPanel c;
    testkit::TempFolder folder;
    OpenRecording(c.s(), folder.path());
    std::atomic<int> calls{0};
    std::atomic<Clock::rep> firstFailed{0};
    std::jthread thread([&](std::stop_token stop) {
        RunLoop(c, stop, Always([&](FetchContext& context) {
                    if (calls++ == 0) {
                        std::this_thread::sleep_for(600ms);  // a long session
                        firstFailed = Clock::now().time_since_epoch().count();
                    }
                    return context.end.requested() ? kFetchEndRequested : kFetchNoSession;
                }),
                Quick());
    });
    ASSERT_TRUE(PumpUntil([&] { return c.events->count(kEventFramesLost) == 1; }, kPatience));
    const Clock::time_point failed{Clock::duration(firstFailed.load())};
    EXPECT_GE(Clock::now() - failed, 400ms);
    c.s().session->EndRun = kEndRunRequested;
}

TEST(AcquisitionLoop, WithNothingOpenTheLostFramesRuleOnlyStartsTheCountAgain) {
    ControlOnPanel c;
    LoopRun run(c, {kFetchNoSession}, Quick());
    // The count started again: it trails the passes by more than the one
    // pass that may be on its way.
    EXPECT_TRUE(PumpUntil(
        [&] {
            return c.s().session->FailedPasses.load() + 2 <= static_cast<int32_t>(run.calls.load());
        },
        kPatience));
    EXPECT_EQ(c.events->count(kEventFramesLost), 0u);
    c.s().session->EndRun = kEndRunRequested;
    ASSERT_TRUE(PumpUntil([&] { return run.done.load(); }, kPatience));
}

TEST(AcquisitionLoop, HundredAndOneSessionsPauseOnceWithEvent20) {
    ControlOnPanel c;
    AcquisitionTiming t = Quick();
    t.fastFailSpacing = 0ms;
    t.sessionPause = kEndless;
    LoopRun run(c, {kFetchSessionEnded}, t);
    ASSERT_TRUE(PumpUntil([&] { return c.events->count(kEventSessionsPaused) == 1; }, kPatience));
    EXPECT_EQ(run.calls.load(), 101u);
    PumpUntil([] { return false; }, 150ms);
    EXPECT_EQ(run.calls.load(), 101u);  // still pausing
    c.s().session->EndRun = kEndRunRequested;
    ASSERT_TRUE(PumpUntil([&] { return run.done.load(); }, kPatience));
}

TEST(AcquisitionLoop, EndRequestCutsEveryPauseShort) {
    struct Case {
        const char* name;
        int result;
        std::size_t callsBeforePause;
    };
    const Case cases[] = {
        {"failed fast", kFetchNoSession, 1},
        {"refused", 4, 1},
        {"no first image", kFetchNoFirstImage, 1},
        {"101 sessions", kFetchSessionEnded, 101},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        ControlOnPanel c;
        AcquisitionTiming t;
        t.refusalPause = kEndless;
        t.sessionPause = kEndless;
        t.fastFailSpacing = k.result == kFetchSessionEnded ? 0ms : kEndless;
        LoopRun run(c, {k.result}, t);
        ASSERT_TRUE(PumpUntil([&] { return run.calls.load() >= k.callsBeforePause; }, kPatience));
        PumpUntil([] { return false; }, 100ms);
        EXPECT_EQ(run.calls.load(), k.callsBeforePause);  // pausing
        const auto start = Clock::now();
        c.s().session->EndRun = kEndRunRequested;
        ASSERT_TRUE(PumpUntil([&] { return run.done.load(); }, kPatience));
        EXPECT_LT(Clock::now() - start, kPatience);  // cut short, not waited out
    }
}

TEST(AcquisitionLoop, ResultsAndTheirEvents) {
    struct Case {
        const char* name;
        std::vector<int> results;
        std::vector<int32_t> events;  // until the thread ended
    };
    const Case cases[] = {
        {"login refused", {kFetchLoginRefused}, {kEventLoginRefused, kEventThreadEnded}},
        {"no first image, then stop",
         {kFetchNoFirstImage, kFetchStop},
         {kEventNoFirstImage, kEventThreadEnded}},
        {"403, then end requested", {4, kFetchEndRequested}, {kEventThreadEnded}},
        {"no fetcher", {kFetchStop}, {kEventThreadEnded}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        ControlOnPanel c;
        testkit::TempFolder folder;
        OpenRecording(c.s(), folder.path());
        LoopRun run(c, k.results, Quick());
        ASSERT_TRUE(PumpUntil([&] { return run.done.load(); }, kPatience));
        PumpUntil([&] { return c.events->count(kEventThreadEnded) == 1; }, kPatience);
        // Leaving closes the recording the host no longer gets frames for.
        std::vector<int32_t> expected = {kEventRecordStopped, kEventRecordClosed};
        expected.insert(expected.begin(), k.events.begin(), k.events.end() - 1);
        expected.push_back(kEventThreadEnded);
        EXPECT_EQ(c.events->codes, expected);
        EXPECT_EQ(c.s().session->Status.load(), 0);
        EXPECT_EQ(c.s().recording->RecordRequest.load(), 0);
    }
}

// A camera that streamed and then is no longer reached is reported lost
// once, and its next connection is a first one again; a session that ends
// and comes back at once (family 0's sessions) is no loss.
TEST(AcquisitionLoop, ALostStreamIsReportedOnceAndItsReturnAsAFirstConnection) {
    struct Case {
        const char* name;
        std::vector<int> afterStreaming;  // results of the passes after the first
        std::vector<int32_t> events;      // after the first connection, until the end
    };
    const Case cases[] = {
        {"refused connections",
         {kFetchNoSession, kFetchNoSession, kFetchNoSession, kFetchStop},
         {kEventConnectionLost, kEventThreadEnded}},
        {"pictures stopped",
         {kFetchNoFirstImage, kFetchStop},
         {kEventConnectionLost, kEventNoFirstImage, kEventThreadEnded}},
        {"a refusal page", {4, 4, kFetchStop}, {kEventConnectionLost, kEventThreadEnded}},
        {"sessions that end and come back",
         {kFetchSessionEnded, kFetchSessionEnded, kFetchStop},
         {kEventThreadEnded}},
        {"lost, back, lost again",
         {kFetchNoSession, -2, kFetchNoSession, kFetchStop},
         {kEventConnectionLost, kEventFirstConnection, kEventConnectionLost, kEventThreadEnded}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        ControlOnPanel c;
        std::atomic<std::size_t> calls{0};
        std::atomic<bool> done{false};
        std::jthread thread([&](std::stop_token stop) {
            RunLoop(c, stop, Always([&](FetchContext& context) {
                        const std::size_t n = calls.fetch_add(1);
                        // -2: a pass that connects again and streams.
                        const int result =
                            n == 0 ? -2
                                   : k.afterStreaming[std::min(n - 1, k.afterStreaming.size() - 1)];
                        if (result == -2) {
                            context.report.FirstConnection(true);
                            return static_cast<int>(kFetchSessionEnded);
                        }
                        return result;
                    }),
                    Quick());
            done = true;
        });
        ASSERT_TRUE(PumpUntil([&] { return done.load(); }, kPatience));
        PumpUntil([&] { return c.events->count(kEventThreadEnded) == 1; }, kPatience);
        std::vector<int32_t> expected = {kEventFirstConnection};
        expected.insert(expected.end(), k.events.begin(), k.events.end());
        EXPECT_EQ(c.events->codes, expected);
    }
}

TEST(AcquisitionLoop, EndRunDuringTheFetchEndsTheLoopWhateverTheResult) {
    ControlOnPanel c;
    std::atomic<int> calls{0};
    std::jthread thread([&](std::stop_token stop) {
        RunLoop(c, stop, Always([&](FetchContext&) {
                    ++calls;
                    c.s().session->EndRun = kEndRunRequested;
                    return kFetchNoSession;
                }),
                Quick());
    });
    thread.join();
    EXPECT_EQ(calls.load(), 1);
    EXPECT_EQ(c.s().session->FailedPasses.load(), 0);
}

TEST(AcquisitionLoop, ProtocolChangeTakesEffectAtTheNextPass) {
    ControlOnPanel c;
    std::vector<int32_t> seen;
    std::mutex m;
    c.s().connection->Protocol = kFamilyHttpJpeg;
    std::jthread thread([&](std::stop_token stop) {
        RunLoop(
            c, stop,
            [&](int32_t family) -> FamilyFetcher {
                {
                    std::lock_guard lock(m);
                    seen.push_back(family);
                }
                if (family == kFamilyUlvond) {
                    return {};
                }
                return {[&](FetchContext&) {
                    c.s().connection->Protocol = kFamilyUlvond;
                    return kFetchNoFirstImage;
                }};
            },
            Quick());
    });
    thread.join();
    EXPECT_EQ(seen, (std::vector<int32_t>{kFamilyHttpJpeg, kFamilyUlvond}));
}

}  // namespace
}  // namespace pv::imagecontrol
