// The settings' web page with the real browser on an X server of the test's
// own: the viewer on the harness with four cameras whose set-up pages a
// loopback nginx serves; the "Camera Setup" node shows the first camera's
// page on the "Web" panel, and choosing another camera shows its page. A
// grab of the screen finds each page's colour.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>

#include <unistd.h>

#include "nginx_site.h"
#include "screen_colours.h"
#include "settings_fixture.h"
#include "viewer/settings/web_engine_page.h"
#include "x_screen.h"
#include "xvfb.h"

namespace pv::viewer::test {
namespace {

using namespace std::chrono_literals;

testkit::Xvfb* gScreen = nullptr;

constexpr QRgb kFirstColour = qRgb(0x12, 0xc4, 0x3a);
constexpr QRgb kOtherColour = qRgb(0xd0, 0x20, 0xa0);

std::string Page(QRgb colour, const char* text) {
    return "<html><body style=\"margin:0;background:" + QColor(colour).name().toStdString() +
           "\"><h1>" + text + "</h1></body></html>";
}

class WebPageXvfbTest : public SettingsFixture {
protected:
    // Pumps the window's events until the screen shows at least `pixels` of
    // the colour, or the bound passes.
    bool ScreenShows(QRgb colour, int pixels) {
        const auto until = std::chrono::steady_clock::now() + 60s;
        while (std::chrono::steady_clock::now() < until) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            const QImage screen = Grab(gScreen->display(), QRect(0, 0, 1024, 768));
            if (std::getenv("PV_WEB_TEST_SAVE")) {
                screen.save(std::getenv("PV_WEB_TEST_SAVE"));
            }
            if (PixelsOfColour(screen, colour) >= pixels) {
                return true;
            }
            std::this_thread::sleep_for(100ms);
        }
        return false;
    }
};

TEST_F(WebPageXvfbTest, CameraSetupNodeShowsTheCamerasOwnPage) {
    ASSERT_FALSE(gScreen->display().empty());
    testkit::NginxSite site;
    ASSERT_TRUE(site.started()) << "nginx is a test peer (scripts/packages.txt)";
    site.Write("first.htm", Page(kFirstColour, "first camera"));
    site.Write("other.htm", Page(kOtherColour, "other camera"));
    // The set-up page table: model FIRST serves first.htm, every other
    // model other.htm.
    folder.Write("CfgPage.ini",
                 "[General]\nDeviceCount=2\nDefaultPage=none.htm\n"
                 "[Device1]\nModel=FIRST\nPage=first.htm\n"
                 "[Device2]\nModel=CAM\nPage=other.htm\n");
    webPage = MakeEngineWebPage;
    EnterSettings(4, [&](int slot, CameraRecord& rec) {
        rec.Protocol = 4;
        rec.IPAddress = "127.0.0.1";
        rec.Port = site.port();
        rec.ServerModel = slot == 1 ? "FIRST" : "CAM";
    });
    App().Form().show();
    Click(kPageWeb);
    EXPECT_EQ(App().Form().tabMain().SelectedKey(), "Web");
    EXPECT_TRUE(ScreenShows(kFirstColour, 200 * 200)) << "the first camera's page";
    Control<QComboBox>("cboWeb").setCurrentIndex(2);
    EXPECT_TRUE(ScreenShows(kOtherColour, 200 * 200)) << "the third camera's page";
}

}  // namespace
}  // namespace pv::viewer::test

// The X server and the browser's settings come before the application
// object: the browser runs without its sandbox (the tests may run as root)
// and draws in software.
int main(int argc, char** argv) {
    // The X keyboard library reads past strings' ends under the sanitizers'
    // strict string checks, the browser engine frees with another size than
    // it allocated and keeps memory to the process's end; the sanitizers read
    // their options when the program starts, so the test runs itself again
    // with those checks off. The settings code it drives is checked with
    // every check on by the headless tests.
    if (std::getenv("PV_WEB_TEST_AGAIN") == nullptr) {
        const char* asan = std::getenv("ASAN_OPTIONS");
        const std::string options =
            std::string(asan != nullptr ? asan : "") +
            ":strict_string_checks=0:intercept_strndup=0:new_delete_type_mismatch=0"
            ":detect_leaks=0";
        setenv("ASAN_OPTIONS", options.c_str(), 1);
        setenv("PV_WEB_TEST_AGAIN", "1", 1);
        execv("/proc/self/exe", argv);
        return 127;
    }
    pv::testkit::Xvfb screen;
    pv::viewer::test::gScreen = &screen;
    for (const std::string& variable : screen.Environment()) {
        const auto equals = variable.find('=');
        setenv(variable.substr(0, equals).c_str(), variable.substr(equals + 1).c_str(), 1);
    }
    setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 1);
    setenv("QTWEBENGINE_CHROMIUM_FLAGS", "--no-sandbox --disable-gpu", 1);
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    pv::viewer::PrepareWebEngine();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
