// The player layer: pictures drawn on another thread are painted only on
// the owner thread, the player window's place and size, bitmaps, the
// on-screen text, the motion windows and the pan/tilt clicks, captures, and
// a player destroyed on another thread.
#include "platform/player/player.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QCoreApplication>
#include <QImage>
#include <QMouseEvent>
#include <QWidget>

#include <atomic>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "app_environment.h"
#include "platform/imagekit/bitmap.h"
#include "platform/window/qt_host.h"

namespace pv::player {
namespace {

using namespace std::chrono_literals;

bool Pump(const std::function<bool()>& condition, std::chrono::milliseconds bound = 10s) {
    return window::PumpUntil(condition, bound);
}

// Fills the drawing buffer with one colour (blue, green, red per pixel) and
// shows it.
void DrawColour(Player& player, int width, int height, uint8_t b, uint8_t g, uint8_t r) {
    uint8_t* surface = player.BeginDraw();
    ASSERT_NE(surface, nullptr);
    for (int i = 0; i < width * height; ++i) {
        surface[i * 3] = b;
        surface[i * 3 + 1] = g;
        surface[i * 3 + 2] = r;
    }
    player.EndDraw(1);
}

QImage Grab(window::Handle handle) {
    return window::WidgetOf(handle)->grab().toImage();
}

// Qt's warnings while alive: painting outside the owner thread makes Qt warn.
class QtWarnings {
public:
    QtWarnings() {
        std::lock_guard lock(mutex_);
        seen_.clear();
        previous_ = qInstallMessageHandler(&QtWarnings::Handle);
    }
    ~QtWarnings() { qInstallMessageHandler(previous_); }
    std::vector<std::string> seen() const {
        std::lock_guard lock(mutex_);
        return seen_;
    }

private:
    static void Handle(QtMsgType type, const QMessageLogContext&, const QString& text) {
        if (type != QtDebugMsg && type != QtInfoMsg) {
            std::lock_guard lock(mutex_);
            seen_.push_back(text.toStdString());
        }
    }
    static inline std::mutex mutex_;
    static inline std::vector<std::string> seen_;
    QtMessageHandler previous_ = nullptr;
};

// Records the thread of every paint event of a widget.
class PaintThreads : public QObject {
public:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) {
            std::lock_guard lock(mutex);
            threads.push_back(std::this_thread::get_id());
        }
        return false;
    }
    std::mutex mutex;
    std::vector<std::thread::id> threads;
};

TEST(Player, PicturesFromAnotherThreadArePaintedOnTheOwnerThreadOnly) {
    QtWarnings warnings;
    window::Panel control;
    control.widget()->resize(64, 48);
    control.widget()->show();
    Player player(control.handle());
    PaintThreads paints;
    window::WidgetOf(player.GetWindow())->installEventFilter(&paints);
    player.Init(64, 48);
    DrawColour(player, 64, 48, 0, 0, 255);
    ASSERT_TRUE(Pump([&] { return QColor(Grab(player.GetWindow()).pixel(5, 5)) == Qt::red; }));

    // A decode thread draws a hundred pictures; the owner thread paints the
    // newest, and Qt saw no painting from another thread.
    std::thread decoder([&] {
        for (int i = 0; i < 100; ++i) {
            DrawColour(player, 64, 48, static_cast<uint8_t>(i == 99 ? 255 : 0), 0, 0);
        }
    });
    decoder.join();
    EXPECT_EQ(player.View().picturesShown, 101U);
    // The owner thread paints the newest picture when its events run.
    EXPECT_TRUE(Pump([&] { return QColor(Grab(player.GetWindow()).pixel(5, 5)) == Qt::blue; }));
    EXPECT_EQ(warnings.seen(), std::vector<std::string>{});
    std::lock_guard lock(paints.mutex);
    EXPECT_FALSE(paints.threads.empty());
    for (const std::thread::id id : paints.threads) {
        EXPECT_EQ(id, std::this_thread::get_id());
    }
}

TEST(Player, WindowFillsItsParentOrTakesTheSizeItIsGiven) {
    window::Panel control;
    window::Panel host;
    control.widget()->resize(200, 150);
    host.widget()->resize(320, 240);
    control.widget()->show();
    host.widget()->show();
    Player player(control.handle());
    QWidget* w = window::WidgetOf(player.GetWindow());
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(w->isVisibleTo(control.widget()));

    player.Init(176, 144);
    ASSERT_TRUE(Pump([&] { return w->isVisibleTo(control.widget()); }));
    EXPECT_EQ(w->size(), QSize(200, 150));
    control.widget()->resize(100, 80);  // it follows its parent's size
    EXPECT_TRUE(Pump([&] { return w->size() == QSize(100, 80); }));

    player.SetImageSizeEx(host.handle(), 160, 120);
    ASSERT_TRUE(Pump([&] { return w->parentWidget() == host.widget(); }));
    EXPECT_EQ(w->size(), QSize(160, 120));
    EXPECT_EQ(w->pos(), QPoint(0, 0));
    // No host and no size: the place stays, the window fills it again.
    player.SetImageSizeEx(0, 0, 0);
    EXPECT_TRUE(Pump([&] { return w->size() == QSize(320, 240); }));
    EXPECT_EQ(w->parentWidget(), host.widget());

    player.Close();
    EXPECT_TRUE(Pump([&] { return !w->isVisibleTo(host.widget()); }));
    EXPECT_EQ(player.PictureSize(), std::make_pair(0, 0));

    // A host window that is gone leaves the player window hidden.
    {
        window::Panel gone;
        const window::Handle goneHandle = gone.handle();
        player.InitEX(goneHandle, 176, 144);
    }
    Pump([] { return false; }, 50ms);
    EXPECT_FALSE(w->isVisible());
}

TEST(Player, BitmapsAreShownClippedToThePictureSize) {
    window::Panel control;
    Player player(control.handle());
    player.Init(32, 16);
    // A larger green bitmap: its bottom-left part is shown.
    imagekit::Picture24 big = imagekit::Picture24::Black(40, 20);
    for (std::size_t i = 1; i < big.pixels.size(); i += 3) {
        big.pixels[i] = 200;
    }
    const std::vector<uint8_t> bitmap = imagekit::PackedBitmap(big);
    player.EndDrawMJPG(bitmap.data(), bitmap.size());
    EXPECT_EQ(player.View().picturesShown, 1U);
    std::vector<uint8_t> shown(32 * 16 * 3);
    ASSERT_EQ(player.GetDecodeBuf(shown.data(), shown.size()), shown.size());
    EXPECT_EQ(shown[1], 200);
    EXPECT_EQ(shown.back(), 0);  // red of the last pixel
    // A bitmap that is no 24-bit bitmap, or is cut short, is ignored.
    player.EndDrawMJPG(bitmap.data(), 30);
    player.EndDrawMJPG(bitmap.data(), bitmap.size() - 1);
    player.EndDrawMJPG(nullptr, 0);
    EXPECT_EQ(player.View().picturesShown, 1U);
}

TEST(Player, CapturesTakeTheNewestPictureAndReportItsSize) {
    window::Panel control;
    Player player(control.handle());
    std::vector<uint8_t> buffer(64 * 48 * 3);
    CaptureResult before = player.CaptureEx(buffer.data(), buffer.size(), 0);
    EXPECT_EQ(before.size, 0);
    EXPECT_EQ(before.width, 0);
    player.Init(64, 48);
    DrawColour(player, 64, 48, 1, 2, 3);
    const CaptureResult result = player.CaptureEx(buffer.data(), buffer.size(), 3);
    EXPECT_EQ(result.size, 64 * 48 * 3);
    EXPECT_EQ(result.width, 64);
    EXPECT_EQ(result.height, 48);
    EXPECT_EQ(buffer[0], 1);
    EXPECT_EQ(buffer[2], 3);
    // Too small a buffer: the size is still told, nothing is copied.
    std::vector<uint8_t> small(100, 0xEE);
    const CaptureResult cut = player.CaptureEx(small.data(), small.size(), 0);
    EXPECT_EQ(cut.size, 0);
    EXPECT_EQ(cut.width, 64);
    EXPECT_EQ(small[0], 0xEE);
    EXPECT_EQ(player.GetDecodeBuf(small.data(), small.size()), small.size());
    EXPECT_EQ(small[1], 2);
}

TEST(Player, OnScreenTextIsPaintedOverThePicture) {
    window::Panel control;
    control.widget()->resize(176, 144);
    control.widget()->show();
    Player player(control.handle());
    player.Init(176, 144);
    DrawColour(player, 176, 144, 0, 0, 0);
    player.InitOSD(" 2024.05.17 12:30:00 KitCamera ", 0, 0);
    player.UpdateLoginOSD(1);
    auto whiteInTextLine = [&] {
        const QImage image = Grab(player.GetWindow());
        int white = 0;
        for (int y = 0; y < 18; ++y) {
            for (int x = 0; x < image.width(); ++x) {
                white += QColor(image.pixel(x, y)).lightness() > 200;
            }
        }
        return white;
    };
    EXPECT_TRUE(Pump([&] { return whiteInTextLine() > 20; }));
    EXPECT_EQ(player.View().osdText, " 2024.05.17 12:30:00 KitCamera ");
    player.UninitOSD();
    EXPECT_TRUE(Pump([&] { return whiteInTextLine() == 0; }));
    // An update without a started text shows nothing.
    player.UpdateOSD("late", 0, 0);
    EXPECT_FALSE(player.View().osdOn);
}

TEST(Player, UpsideDownAndMirroredTurnThePaintedPicture) {
    window::Panel control;
    control.widget()->resize(32, 32);
    control.widget()->show();
    Player player(control.handle());
    player.Init(32, 32);
    // Red in the picture's top-left quarter (the buffer's last rows).
    uint8_t* surface = player.BeginDraw();
    std::memset(surface, 0, 32 * 32 * 3);
    for (int row = 16; row < 32; ++row) {
        for (int x = 0; x < 16; ++x) {
            surface[(row * 32 + x) * 3 + 2] = 255;
        }
    }
    player.EndDraw(1);
    auto redAt = [&](int x, int y) {
        return QColor(Grab(player.GetWindow()).pixel(x, y)) == Qt::red;
    };
    ASSERT_TRUE(Pump([&] { return redAt(4, 4); }));
    player.PTSetMirrored(1);
    EXPECT_TRUE(Pump([&] { return redAt(28, 4) && !redAt(4, 4); }));
    player.PTSetUpsideDown(1);
    EXPECT_TRUE(Pump([&] { return redAt(28, 28); }));
}

// A host-side window that records the messages posted to it.
struct Owner {
    Owner() {
        handle = window::RegisterWidget(panel.widget(), [this](const window::Message& m) {
            messages.push_back(m);
            return true;
        });
    }
    window::Panel panel;
    window::Handle handle = 0;
    std::vector<window::Message> messages;
};

void Click(QWidget* w, QPoint at) {
    QMouseEvent press(QEvent::MouseButtonPress, at, w->mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &press);
}

TEST(Player, ClicksSelectMotionWindowsOrSteerPanTilt) {
    Owner owner;
    owner.panel.widget()->resize(320, 240);
    owner.panel.widget()->show();
    Player player(owner.handle);
    player.Init(160, 120);
    DrawColour(player, 160, 120, 0, 0, 0);
    QWidget* w = window::WidgetOf(player.GetWindow());
    ASSERT_TRUE(Pump([&] { return w->isVisible() && w->size() == QSize(320, 240); }));

    player.MDWindowCreateByPos(1, "door", 10, 10, 50, 40);
    player.MDWindowCreate(2, "yard");  // default place: a quarter, third column
    EXPECT_EQ(player.MDGetSelMDD(), -1);
    Click(w, QPoint(60, 40));  // picture (30, 20): inside "door"
    ASSERT_TRUE(Pump([&] { return !owner.messages.empty(); }));
    EXPECT_EQ(owner.messages.back().msg, kWmMotionWindowClick);
    EXPECT_EQ(owner.messages.back().wParam, 1);
    EXPECT_EQ(player.MDGetSelMDD(), 1);
    EXPECT_EQ(player.MDGetMDDRect(5, 30, 40, 50), "10,10,50,40,40;80,0,120,30,50");

    // Pan/tilt steering: the click's offset from the centre in picture pixels.
    owner.messages.clear();
    player.PTSet(1);
    Click(w, QPoint(300, 20));  // picture (150, 10); centre (80, 60)
    ASSERT_TRUE(Pump([&] { return !owner.messages.empty(); }));
    EXPECT_EQ(owner.messages.back().msg, kWmPanTiltSteps);
    EXPECT_EQ(owner.messages.back().wParam, 70);
    EXPECT_EQ(owner.messages.back().lParam, -50);

    player.MDClose();
    EXPECT_EQ(player.MDGetMDDRect(5, 0, 0, 0), "");
    EXPECT_EQ(player.MDGetSelMDD(), -1);
}

TEST(Player, ClicksItDoesNotUseGoToTheWindowBelow) {
    window::Panel control;
    control.widget()->resize(100, 100);
    control.widget()->show();
    int pressesBelow = 0;
    class Below : public QObject {
    public:
        explicit Below(int& count) : count_(count) {}
        bool eventFilter(QObject*, QEvent* e) override {
            count_ += e->type() == QEvent::MouseButtonPress;
            return false;
        }
        int& count_;
    } below(pressesBelow);
    control.widget()->installEventFilter(&below);
    Player player(control.handle());
    player.Init(100, 100);
    QWidget* w = window::WidgetOf(player.GetWindow());
    ASSERT_TRUE(Pump([&] { return w->isVisible(); }));
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(50, 50), w->mapToGlobal(QPointF(50, 50)),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &press);
    EXPECT_EQ(pressesBelow, 1);
    control.widget()->removeEventFilter(&below);
}

TEST(Player, DestroyedOnAnotherThreadItsWindowGoesOnTheOwnerThread) {
    window::Panel control;
    auto player = std::make_unique<Player>(control.handle());
    player->Init(16, 16);
    const window::Handle handle = player->GetWindow();
    std::thread([p = std::move(player)]() mutable { p.reset(); }).join();
    EXPECT_TRUE(window::IsWindow(handle));
    EXPECT_TRUE(Pump([&] { return !window::IsWindow(handle); }));

    // A player whose window its parent already took along goes quietly.
    auto orphan = std::make_unique<Player>(control.handle());
    const window::Handle orphanWindow = orphan->GetWindow();
    delete window::WidgetOf(orphanWindow);
    EXPECT_FALSE(window::IsWindow(orphanWindow));
    orphan->Init(16, 16);
    DrawColour(*orphan, 16, 16, 0, 0, 0);
    orphan.reset();
}

TEST(MotionWindows, PlacesNamesHitsAndText) {
    MotionWindows windows;
    windows.Create(5, "a", 320, 240);          // default: row 1, column 1
    windows.CreateAt(0, "b", 50, 60, 10, 20);  // corners in any order
    windows.CreateAt(3, "empty", 5, 5, 5, 9);  // no area: none
    windows.Create(16, "too high", 320, 240);
    windows.Create(-1, "too low", 320, 240);
    ASSERT_EQ(windows.windows().size(), 2U);
    EXPECT_EQ(windows.windows()[0].x1, 80);
    EXPECT_EQ(windows.windows()[0].y1, 60);
    EXPECT_EQ(windows.windows()[0].x2, 160);
    EXPECT_EQ(windows.windows()[0].y2, 120);
    EXPECT_EQ(windows.HitTest(90, 70), 5);
    EXPECT_EQ(windows.HitTest(10, 20), 0);
    EXPECT_EQ(windows.HitTest(50, 60), std::nullopt);  // right and bottom edges are outside
    // A window made again at an index replaces it and comes on top.
    windows.CreateAt(5, "a2", 0, 0, 100, 100);
    EXPECT_EQ(windows.HitTest(20, 30), 5);
    EXPECT_TRUE(windows.SetName(0, "renamed"));
    EXPECT_FALSE(windows.SetName(9, "none"));
    EXPECT_EQ(windows.RectText(1, 7, 8, 9), "10,20,50,60,7");
    EXPECT_EQ(windows.RectText(9, 7, 8, 9), "10,20,50,60,7;0,0,100,100,0");
    EXPECT_EQ(windows.RectText(0, 7, 8, 9), "");

    // Whole entries only, within the 256-byte buffer.
    MotionWindows many;
    for (int i = 0; i < MotionWindows::kMaxWindows; ++i) {
        many.CreateAt(i, "w", 10000 + i, 10000, 20000, 20000);
    }
    const std::string text = many.RectText(16, 100, 100, 100);
    EXPECT_LT(text.size(), MotionWindows::kRectTextBuffer);
    EXPECT_EQ(text.back(), '0');
    EXPECT_EQ(text.find(";;"), std::string::npos);
}

}  // namespace
}  // namespace pv::player
