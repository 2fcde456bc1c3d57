/*
 * Exercises control windows, panels and registered host widgets through their handles: posted
 * messages, timers, input, painting and frame drawing. Other threads post and draw by handle,
 * while delivery and painting happen on the thread that owns the widgets, when it pumps events
 * with PumpUntil or ProcessEvents. A typical test therefore acts first, pumps until a condition
 * holds and then checks what the handler recorded or a grabbed image shows. Destroying the object
 * ends its handle, so later posts and frames are refused and pending messages are dropped.
 */
#include "platform/window/window.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QCoreApplication>
#include <QImage>
#include <QMouseEvent>
#include <QWidget>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app_environment.h"
#include "platform/window/qt_host.h"
#include "waits.h"

namespace pv::window {
namespace {

using namespace std::chrono_literals;

// What a control window's handler saw.
struct Inbox {
    std::mutex mutex;
    std::vector<Message> messages;
    // MakeWindow's handler pushes to both vectors under one lock, so threads[i] is the thread that
    // handled messages[i].
    std::vector<std::thread::id> threads;

    size_t size() {
        std::lock_guard lock(mutex);
        return messages.size();
    }
    // Returning a copy lets a test walk through the messages without holding the lock the handler
    // needs.
    std::vector<Message> copy() {
        std::lock_guard lock(mutex);
        return messages;
    }
};

std::unique_ptr<ControlWindow> MakeWindow(std::shared_ptr<Inbox> inbox,
                                          ControlWindow::PaintHandler paint = {}) {
    // The handler keeps its own shared_ptr, so the inbox stays alive for as long as the handler
    // that writes to it.
    return std::make_unique<ControlWindow>(
        [inbox](const Message& m) {
            std::lock_guard lock(inbox->mutex);
            inbox->messages.push_back(m);
            inbox->threads.push_back(std::this_thread::get_id());
            // true means handled; for WM_CLOSE this is what keeps the window open.
            return true;
        },
        std::move(paint));
}

TEST(WindowMessages, FifoPerPosterFromSeveralThreadsOnTheOwnerThread) {
    auto inbox = std::make_shared<Inbox>();
    auto window = MakeWindow(inbox);
    constexpr int kPosters = 4;
    constexpr int kEach = 2000;
    std::vector<std::thread> posters;
    for (int p = 0; p < kPosters; ++p) {
        posters.emplace_back([h = window->handle(), p] {
            for (int i = 0; i < kEach; ++i) {
                // wParam carries the poster and lParam its running number, which lets the check
                // below see the order for each poster.
                ASSERT_TRUE(PostMessage(h, WM_USER + 1, p, i));
            }
        });
    }
    for (auto& t : posters) {
        t.join();
    }
    // The posters have finished before the first pump, so 4 * 2000 = 8000 messages are waiting and
    // must survive the queue.
    ASSERT_TRUE(PumpUntil([&] { return inbox->size() == kPosters * kEach; }, 20s));

    std::vector<int> next(kPosters, 0);
    for (const Message& m : inbox->copy()) {
        ASSERT_EQ(m.msg, WM_USER + 1);
        // next[p] is the number expected from poster p. Messages of different posters may mix
        // freely, but a gap, a repeat or a swap within one poster fails here.
        ASSERT_EQ(m.lParam, next[m.wParam]) << "poster " << m.wParam;
        ++next[m.wParam];
    }
    for (std::thread::id id : inbox->threads) {
        ASSERT_EQ(id, std::this_thread::get_id());
    }
}

TEST(WindowMessages, PostAfterDestructionDoesNothing) {
    auto inbox = std::make_shared<Inbox>();
    auto window = MakeWindow(inbox);
    Handle h = window->handle();
    EXPECT_TRUE(IsWindow(h));
    ASSERT_TRUE(PostMessage(h, WM_USER, 1, 2));
    window.reset();  // with a message still pending

    EXPECT_FALSE(IsWindow(h));
    EXPECT_FALSE(PostMessage(h, WM_USER, 3, 4));
    // Pumping gives the message that was pending at the destruction its chance to arrive; the
    // inbox must stay empty all the same.
    ProcessEvents(50ms);
    EXPECT_EQ(inbox->size(), 0u);
    EXPECT_FALSE(PostMessage(0, WM_USER, 0, 0));
}

TEST(WindowMessages, PostersRacingTheDestructionNeverReachFreedMemory) {
    for (int round = 0; round < 20; ++round) {
        // The handler touches a heap object that dies right after the window:
        // a message delivered late would be a use after free under ASan.
        auto state = std::make_unique<int>(0);
        int* counter = state.get();
        auto window = std::make_unique<ControlWindow>(
            [counter](const Message&) {
                ++*counter;
                return true;
            },
            ControlWindow::PaintHandler{});
        Handle h = window->handle();
        std::atomic<bool> stop{false};
        std::atomic<int> accepted{0};
        std::atomic<int> refused{0};
        std::vector<std::thread> posters;
        for (int p = 0; p < 3; ++p) {
            posters.emplace_back([&, h] {
                while (!stop) {
                    ++(PostMessage(h, WM_USER, 0, 0) ? accepted : refused);
                }
            });
        }
        // Destroy the window while posts are arriving and some are pending.
        PumpUntil([&] { return accepted > 100; }, testkit::kPatience);
        // The window goes first because its handler holds the raw pointer into state. The posters
        // are still running during both resets.
        window.reset();
        state.reset();
        // Waiting for refusals makes sure that posts were tried after the destruction, not just
        // before it.
        PumpUntil([&] { return refused > 100; }, testkit::kPatience);
        stop = true;
        for (auto& t : posters) {
            t.join();
        }
        // A message still queued from before the reset would run its handler here, after state is
        // gone.
        ProcessEvents(5ms);
        EXPECT_GT(refused.load(), 0);
    }
}

TEST(WindowMessages, NestedPumpKeepsDelivering) {
    std::vector<std::string> log;
    // The handler needs the handle, which exists once the window is built, so it reads self by
    // reference and the value is set before the first post.
    Handle self = 0;
    ControlWindow window(
        [&](const Message& m) {
            if (m.msg == WM_USER + 1) {
                log.push_back("first begins");
                // Another thread posts the second message; this wait must
                // deliver it although the first is still being handled.
                std::thread poster([self] { PostMessage(self, WM_USER + 2, 0, 0); });
                // Size 2 means that "first begins" and "second" are in the log. The inner pump
                // runs the second handler inside this one, on the same thread, so the log needs no
                // lock.
                bool got = PumpUntil([&] { return log.size() == 2; }, testkit::kPatience);
                poster.join();
                log.push_back(got ? "first ends after second" : "first timed out");
            } else if (m.msg == WM_USER + 2) {
                log.push_back("second");
            }
            return true;
        },
        {});
    self = window.handle();
    ASSERT_TRUE(PostMessage(self, WM_USER + 1, 0, 0));
    ASSERT_TRUE(PumpUntil([&] { return log.size() == 3; }, testkit::kPatience));
    EXPECT_EQ(log, (std::vector<std::string>{"first begins", "second", "first ends after second"}));
}

TEST(WindowMessages, PumpUntilTimesOut) {
    auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(PumpUntil([] { return false; }, 100ms));
    EXPECT_GE(std::chrono::steady_clock::now() - start, 100ms);
    // The condition is tested at least once, so one that already holds gives true even with no
    // time to wait.
    EXPECT_TRUE(PumpUntil([] { return true; }, 0ms));
}

TEST(WindowMessages, WindowDestroyedInsideItsOwnHandler) {
    auto inbox = std::make_shared<Inbox>();
    std::unique_ptr<ControlWindow> window;
    // The pointer is declared first and assigned here because the handler captures it by reference
    // to destroy the window.
    window = std::make_unique<ControlWindow>(
        [&window, inbox](const Message& m) {
            // The test's own inbox pointer keeps the mutex alive: the reset below may destroy this
            // lambda's copy while the lock is still held.
            std::lock_guard lock(inbox->mutex);
            inbox->messages.push_back(m);
            window.reset();  // like a host releasing the control from an event
            return true;
        },
        ControlWindow::PaintHandler{});
    Handle h = window->handle();
    PostMessage(h, WM_USER, 1, 0);
    PostMessage(h, WM_USER, 2, 0);
    ASSERT_TRUE(PumpUntil([&] { return window == nullptr; }, testkit::kPatience));
    ProcessEvents(20ms);
    EXPECT_EQ(inbox->size(), 1u);  // the second message died with the window
    EXPECT_FALSE(IsWindow(h));
}

TEST(WindowTimers, PostTimerMessagesUntilKilled) {
    auto inbox = std::make_shared<Inbox>();
    auto window = MakeWindow(inbox);
    window->setTimer(7, 10ms);
    ASSERT_TRUE(PumpUntil([&] { return inbox->size() >= 3; }, testkit::kPatience));
    for (const Message& m : inbox->copy()) {
        EXPECT_EQ(m.msg, WM_TIMER);
        EXPECT_EQ(m.wParam, 7);
    }
    window->killTimer(7);
    // A tick posted before the kill may still be queued, so the queue is emptied before the count
    // is taken. The wait after that covers 80 ms, eight periods of the timer.
    ProcessEvents(0ms);
    size_t after = inbox->size();
    PumpUntil([] { return false; }, 80ms);
    EXPECT_EQ(inbox->size(), after);

    // Set from another thread: it starts on the owner thread.
    std::thread([&] { window->setTimer(9, 10ms); }).join();
    ASSERT_TRUE(PumpUntil(
        [&] {
            auto all = inbox->copy();
            return !all.empty() && all.back().wParam == 9;
        },
        testkit::kPatience));
    window.reset();  // its timers end with it
}

TEST(WindowInput, MouseAndCloseBecomeMessages) {
    auto inbox = std::make_shared<Inbox>();
    auto window = MakeWindow(inbox);
    window->attach(0, 200, 100);
    QWidget* w = WidgetOf(window->handle());
    ASSERT_NE(w, nullptr);

    auto send = [w](QEvent::Type type, QPointF pos, Qt::MouseButton button,
                    Qt::MouseButtons buttons, Qt::KeyboardModifiers mods) {
        QMouseEvent e(type, pos, w->mapToGlobal(pos), button, buttons, mods);
        // sendEvent delivers at once, so the messages are in the inbox without any pumping.
        QCoreApplication::sendEvent(w, &e);
    };
    send(QEvent::MouseButtonPress, QPointF(5, 300), Qt::LeftButton, Qt::LeftButton,
         Qt::ShiftModifier);
    // 70000 % 65536 + 1 is 4464 + 1 = 4465, a large x that still fits 16 bits.
    send(QEvent::MouseButtonDblClick, QPointF(70000 % 65536 + 1, 2), Qt::LeftButton, Qt::LeftButton,
         Qt::ControlModifier);
    send(QEvent::MouseButtonRelease, QPointF(-1, 3), Qt::RightButton, Qt::NoButton, Qt::NoModifier);
    send(QEvent::MouseButtonPress, QPointF(1, 1), Qt::MiddleButton, Qt::MiddleButton,
         Qt::NoModifier);  // not a message the controls take

    auto got = inbox->copy();
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].msg, WM_LBUTTONDOWN);
    EXPECT_EQ(got[0].wParam, MK_LBUTTON | MK_SHIFT);
    // x fills the low 16 bits and y the high 16 bits: 5 | (300 << 16) is 19660805. The y of 300
    // lies outside the window's height of 100 and is passed on unclipped.
    EXPECT_EQ(got[0].lParam, 5 | (300 << 16));
    EXPECT_EQ(got[1].msg, WM_LBUTTONDBLCLK);
    EXPECT_EQ(got[1].wParam, MK_LBUTTON | MK_CONTROL);
    EXPECT_EQ(got[1].lParam, (70000 % 65536 + 1) | (2 << 16));
    EXPECT_EQ(got[2].msg, WM_RBUTTONUP);
    EXPECT_EQ(got[2].wParam, 0);
    EXPECT_EQ(got[2].lParam, 0xFFFF | (3 << 16));  // x of -1 as unsigned 16 bits

    // A handled WM_CLOSE keeps the window open.
    EXPECT_FALSE(w->close());
    EXPECT_EQ(inbox->copy().back().msg, WM_CLOSE);
    EXPECT_TRUE(w->isVisible());
}

TEST(WindowPaint, PaintHandlerDrawsBackgroundAndText) {
    auto inbox = std::make_shared<Inbox>();
    auto window = MakeWindow(inbox, [](Painter& p, const Rect& bounds) {
        p.fillRect(bounds, Rgb(0, 0, 255));
        p.setFont("DejaVu Sans", 40, 700);
        p.setTextColour(Rgb(255, 255, 0));
        p.drawText(bounds, "MMMM", kAlignCenter | kAlignVCenter | kSingleLine);
    });
    window->attach(0, 240, 80);
    QImage image = WidgetOf(window->handle())->grab().toImage();
    ASSERT_EQ(image.width(), 240);
    EXPECT_EQ(QColor(image.pixel(2, 2)), QColor(0, 0, 255));
    int text = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            QColor c(image.pixel(x, y));
            // The limits admit pixels that are nearly pure yellow, since smoothed glyph edges
            // blend into the blue. Each match adds 1 because the bool converts to int.
            text += c.red() > 200 && c.green() > 200 && c.blue() < 60;
        }
    }
    EXPECT_GT(text, 100) << "the text was not drawn";
}

std::vector<uint32_t> SolidFrame(int w, int h, uint32_t argb) {
    // The cast comes before the multiplication, so the count is worked out in size_t and not in
    // int. Rows are packed, which makes the stride equal to w.
    return std::vector<uint32_t>(static_cast<size_t>(w) * h, argb);
}

TEST(DrawingTargets, FramesFromAnyThreadReachThePanel) {
    Panel panel;
    panel.widget()->resize(64, 48);
    panel.widget()->show();
    auto red = SolidFrame(8, 8, 0xFFFF0000);
    ImageView view{red.data(), 8, 8, 8};
    Handle dc = GetDC(panel.handle());
    ASSERT_NE(dc, 0);
    EXPECT_EQ(GetDC(panel.handle()), dc);
    // Rect holds left, top, right and bottom, so this frame fills the top left quarter of the
    // 64x48 panel.
    std::thread([&] { EXPECT_TRUE(DrawFrame(dc, view, Rect{0, 0, 32, 24})); }).join();
    ASSERT_TRUE(PumpUntil([&] { return QColor(panel.grab().pixel(10, 10)) == QColor(255, 0, 0); },
                          testkit::kPatience));
    EXPECT_EQ(QColor(panel.grab().pixel(40, 30)), QColor(0, 0, 0));  // outside the frame

    // Two frames for one place before the owner thread runs: the newest wins.
    // A frame for another place is kept beside it.
    auto green = SolidFrame(4, 4, 0xFF00FF00);
    auto blue = SolidFrame(4, 4, 0xFF0000FF);
    // This thread does not pump until the join is through, so the three frames meet as pending
    // ones.
    std::thread([&] {
        EXPECT_TRUE(DrawFrame(panel.handle(), {green.data(), 4, 4, 4}, Rect{0, 0, 32, 24}));
        EXPECT_TRUE(DrawFrame(panel.handle(), {blue.data(), 4, 4, 4}, Rect{0, 0, 32, 24}));
        EXPECT_TRUE(DrawFrame(panel.handle(), {green.data(), 4, 4, 4}, Rect{32, 24, 64, 48}));
    }).join();
    ASSERT_TRUE(PumpUntil([&] { return QColor(panel.grab().pixel(50, 40)) == QColor(0, 255, 0); },
                          testkit::kPatience));
    EXPECT_EQ(QColor(panel.grab().pixel(10, 10)), QColor(0, 0, 255));

    // A frame with a stride wider than its width, scaled up.
    std::vector<uint32_t> strided = {0xFFFFFFFF, 0xFF000000, 0xFF000000,
                                     0xFFFFFFFF, 0xFF000000, 0xFF000000};
    // The image is one pixel wide and two high, with three pixels from row to row. The two pixels
    // behind each white one are black filler, so a reader that took the rows as packed would show
    // black in the lower half.
    EXPECT_TRUE(DrawFrame(panel.handle(), {strided.data(), 1, 2, 3}, Rect{0, 0, 64, 48}));
    ASSERT_TRUE(
        PumpUntil([&] { return QColor(panel.grab().pixel(60, 45)) == QColor(255, 255, 255); },
                  testkit::kPatience));
}

// A panel whose size changes, or that is cleared, keeps nothing of the
// frames drawn before: a smaller frame afterwards has only the background
// around it. A clear also drops the frames not yet drawn, and a frame placed
// for the old size that arrives only after the resize goes with the next
// frame over it.
TEST(DrawingTargets, ResizedOrClearedPanelsForgetTheirEarlierFrames) {
    auto white = SolidFrame(4, 4, 0xFFFFFFFF);
    auto red = SolidFrame(4, 4, 0xFFFF0000);
    const auto shown = [](const Panel& panel, int x, int y) {
        return QColor(panel.grab().pixel(x, y));
    };
    enum class Change { Resized, Cleared, LateFrameForTheOldSize };
    for (const Change change : {Change::Resized, Change::Cleared, Change::LateFrameForTheOldSize}) {
        SCOPED_TRACE(static_cast<int>(change));
        Panel panel;
        panel.widget()->resize(64, 48);
        panel.widget()->show();
        // White covers the whole panel first, so a remnant of it would show up at the point
        // checked at the end.
        ASSERT_TRUE(DrawFrame(panel.handle(), {white.data(), 4, 4, 4}, Rect{0, 0, 64, 48}));
        ASSERT_TRUE(PumpUntil([&] { return shown(panel, 60, 44) == QColor(Qt::white); },
                              testkit::kPatience));
        switch (change) {
            case Change::Resized:
                panel.widget()->resize(40, 30);
                break;
            case Change::Cleared:
                // A frame still on its way goes too.
                ASSERT_TRUE(DrawFrame(panel.handle(), {white.data(), 4, 4, 4}, Rect{0, 0, 64, 48}));
                panel.clear();
                break;
            case Change::LateFrameForTheOldSize:
                // The frame is placed for 64x48 but arrives when the panel is 40x30. Waiting until
                // it shows makes it a drawn frame, not a pending one, when red follows.
                panel.widget()->resize(40, 30);
                ASSERT_TRUE(DrawFrame(panel.handle(), {white.data(), 4, 4, 4}, Rect{0, 0, 64, 48}));
                ASSERT_TRUE(PumpUntil([&] { return shown(panel, 30, 20) == QColor(Qt::white); },
                                      testkit::kPatience));
                break;
        }
        ASSERT_TRUE(DrawFrame(panel.handle(), {red.data(), 4, 4, 4}, Rect{0, 0, 20, 15}));
        ASSERT_TRUE(
            PumpUntil([&] { return shown(panel, 10, 7) == QColor(Qt::red); }, testkit::kPatience));
        // (30, 20) lies inside the 40x30 panel and outside the red 20x15 area, so white here would
        // be a leftover of an earlier frame.
        EXPECT_EQ(shown(panel, 30, 20), QColor(Qt::black));
    }
}

TEST(DrawingTargets, FramesOnAControlWindowLieOverItsPaintingUntilInvalidated) {
    auto inbox = std::make_shared<Inbox>();
    auto window = MakeWindow(
        inbox, [](Painter& p, const Rect& bounds) { p.fillRect(bounds, Rgb(0, 0, 255)); });
    window->attach(0, 40, 40);
    QWidget* w = WidgetOf(window->handle());
    auto red = SolidFrame(2, 2, 0xFFFF0000);
    ASSERT_TRUE(DrawFrame(GetDC(window->handle()), {red.data(), 2, 2, 2}, Rect{0, 0, 10, 10}));
    ASSERT_TRUE(
        PumpUntil([&] { return QColor(w->grab().toImage().pixel(5, 5)) == QColor(255, 0, 0); },
                  testkit::kPatience));
    EXPECT_EQ(QColor(w->grab().toImage().pixel(20, 20)), QColor(0, 0, 255));

    window->invalidate();
    ASSERT_TRUE(
        PumpUntil([&] { return QColor(w->grab().toImage().pixel(5, 5)) == QColor(0, 0, 255); },
                  testkit::kPatience));
}

TEST(DrawingTargets, GoneOrInvalidTargetsAreIgnored) {
    auto pixels = SolidFrame(4, 4, 0xFFFFFFFF);
    ImageView view{pixels.data(), 4, 4, 4};
    Handle window = 0;
    Handle dc = 0;
    {
        Panel panel;
        window = panel.handle();
        dc = GetDC(window);
        EXPECT_TRUE(DrawFrame(window, view, Rect{0, 0, 4, 4}));
    }  // destroyed with a frame pending
    ProcessEvents(10ms);
    EXPECT_FALSE(DrawFrame(window, view, Rect{0, 0, 4, 4}));
    EXPECT_FALSE(DrawFrame(dc, view, Rect{0, 0, 4, 4}));
    EXPECT_EQ(GetDC(window), 0);
    EXPECT_FALSE(DrawFrame(GetDC(0), view, Rect{0, 0, 4, 4}));  // the screen takes no frames
    EXPECT_FALSE(DrawFrame(0, view, Rect{0, 0, 4, 4}));
    EXPECT_FALSE(DrawFrame(123456789, view, Rect{0, 0, 4, 4}));

    Panel panel;
    // In turn these have no pixels, a stride of 3 below the width of 4, a width of 0, and a
    // rectangle whose edges coincide and so holds nothing.
    EXPECT_FALSE(DrawFrame(panel.handle(), {nullptr, 4, 4, 4}, Rect{0, 0, 4, 4}));
    EXPECT_FALSE(DrawFrame(panel.handle(), {pixels.data(), 4, 4, 3}, Rect{0, 0, 4, 4}));
    EXPECT_FALSE(DrawFrame(panel.handle(), {pixels.data(), 0, 4, 4}, Rect{0, 0, 4, 4}));
    EXPECT_FALSE(DrawFrame(panel.handle(), view, Rect{4, 4, 4, 4}));
}

TEST(DrawingTargets, DrawersRacingThePanelsDestruction) {
    auto pixels = SolidFrame(16, 16, 0xFF123456);
    for (int round = 0; round < 20; ++round) {
        auto panel = std::make_unique<Panel>();
        panel->widget()->resize(32, 32);
        Handle dc = GetDC(panel->handle());
        std::atomic<bool> stop{false};
        std::thread drawer([&] {
            while (!stop) {
                // The result is ignored, since during the race either answer is valid. After the
                // join the panel is gone for certain, and the last call must be refused.
                DrawFrame(dc, {pixels.data(), 16, 16, 16}, Rect{0, 0, 32, 32});
            }
        });
        ProcessEvents(2ms);
        panel.reset();
        stop = true;
        drawer.join();
        ProcessEvents(5ms);
        EXPECT_FALSE(DrawFrame(dc, {pixels.data(), 16, 16, 16}, Rect{0, 0, 32, 32}));
    }
}

TEST(HostWidgets, RegisteredWidgetReceivesMessagesUntilItDies) {
    auto widget = std::make_unique<QWidget>();
    std::vector<Message> got;
    // got needs no lock, because the handler runs on this thread when it pumps, even for a post
    // from another thread.
    Handle h = RegisterWidget(widget.get(), [&](const Message& m) {
        got.push_back(m);
        return true;
    });
    ASSERT_NE(h, 0);
    EXPECT_EQ(WidgetOf(h), widget.get());
    std::thread([h] { PostMessage(h, WM_USER + 2, 5, 6); }).join();
    ASSERT_TRUE(PumpUntil([&] { return got.size() == 1; }, testkit::kPatience));
    EXPECT_EQ(got[0].wParam, 5);
    EXPECT_EQ(got[0].lParam, 6);

    // Posted but not pumped before the widget dies, so it must be dropped; got stays at one
    // message.
    PostMessage(h, WM_USER + 2, 7, 8);
    widget.reset();
    ProcessEvents(10ms);
    EXPECT_EQ(got.size(), 1u);
    EXPECT_FALSE(PostMessage(h, WM_USER, 0, 0));
    EXPECT_EQ(WidgetOf(h), nullptr);
}

TEST(HostWidgets, ControlWindowAttachesToAHostWidget) {
    QWidget host;
    host.resize(300, 200);
    // Without a handler the widget serves here merely as a parent that can be named by a handle.
    Handle hostHandle = RegisterWidget(&host);
    auto inbox = std::make_shared<Inbox>();
    auto window = MakeWindow(inbox);
    window->attach(hostHandle, 120, 90);
    QWidget* child = WidgetOf(window->handle());
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->parentWidget(), &host);
    EXPECT_EQ(child->size(), QSize(120, 90));

    // Attached to a host that is gone, it stays hidden.
    auto orphan = MakeWindow(inbox);
    orphan->attach(987654321, 50, 50);
    EXPECT_FALSE(WidgetOf(orphan->handle())->isVisible());

    // The host destroying the child first leaves the ControlWindow harmless.
    delete child;
    // The child belonged to the host's widget tree, and Qt lets a parent delete its children. The
    // calls that follow must cope with the missing widget, and the reset must not delete it again.
    EXPECT_FALSE(IsWindow(window->handle()));
    window->invalidate();
    window->setTimer(1, 10ms);
    window.reset();
}

}  // namespace
}  // namespace pv::window
