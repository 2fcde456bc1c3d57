// Pelorix Pro itself under a real X server (1024 x 768): from a fresh program
// folder it asks for the operator's login, shows the skinned main window with
// its caption, refuses a second instance, and on SIGTERM closes as its exit
// does: it writes the camera profile and main.ini and ends within its bound
// while an image control never stops.
#include <gtest/gtest.h>
#include <signal.h>

#include <QColor>
#include <QImage>

#include <chrono>
#include <thread>

#include "child_process.h"
#include "platform/ui/skin_form.h"
#include "program_folder.h"
#include "pv/viewer/core/operator_login.h"
#include "pv/viewer/core/password_hash.h"
#include "ui_environment.h"
#include "xvfb.h"

// Last: X11's headers define macros (Status, Bool, None) that Qt's and the
// test framework's headers must not meet.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace pv::viewer {
namespace {

using namespace std::chrono_literals;

class XProgram {
public:
    explicit XProgram(std::vector<std::string> env) : env_(std::move(env)) {}

    // xdotool with arguments; its output.
    std::string Tool(const std::vector<std::string>& args, const std::filesystem::path& out) {
        std::vector<std::string> argv = {"/usr/bin/xdotool"};
        argv.insert(argv.end(), args.begin(), args.end());
        pv::testing::SpawnOptions options;
        options.env = env_;
        options.stdoutFile = out.string();
        pv::testing::WaitFor(pv::testing::Start(argv, options), 20s);
        return pv::test::ReadText(out);
    }
    // The first window whose name is `name` (of `pid` when given), waited for.
    std::string WaitForWindow(const std::string& name, const std::filesystem::path& out,
                              pid_t pid = 0) {
        const auto end = std::chrono::steady_clock::now() + 90s;
        while (std::chrono::steady_clock::now() < end) {
            std::vector<std::string> args = {"search", "--all", "--onlyvisible"};
            if (pid > 0) {
                args.insert(args.end(), {"--pid", std::to_string(pid)});
            }
            args.insert(args.end(), {"--name", "^" + name + "$"});
            std::string found = Tool(args, out);
            if (const auto line = found.find('\n'); line != std::string::npos) {
                return found.substr(0, line);
            }
            std::this_thread::sleep_for(200ms);
        }
        return {};
    }

private:
    std::vector<std::string> env_;
};

// The screen's pixels in `area`.
QImage Grab(const std::string& display, QRect area) {
    Display* x = XOpenDisplay(display.c_str());
    if (x == nullptr) {
        return {};
    }
    XImage* image =
        XGetImage(x, DefaultRootWindow(x), area.x(), area.y(), static_cast<unsigned>(area.width()),
                  static_cast<unsigned>(area.height()), AllPlanes, ZPixmap);
    QImage grabbed(area.size(), QImage::Format_RGB32);
    for (int y = 0; image != nullptr && y < area.height(); ++y) {
        for (int x0 = 0; x0 < area.width(); ++x0) {
            grabbed.setPixel(x0, y, static_cast<QRgb>(XGetPixel(image, x0, y)) | 0xFF000000u);
        }
    }
    if (image != nullptr) {
        XDestroyImage(image);
    }
    XCloseDisplay(x);
    return grabbed;
}

int DifferentPixels(const QImage& shown, const QImage& look) {
    int different = 0;
    for (int y = 0; y < look.height(); ++y) {
        for (int x = 0; x < look.width(); ++x) {
            const QColor want = look.pixelColor(x, y);
            if (want.alpha() == 255 && shown.pixelColor(x, y).rgb() != want.rgb()) {
                ++different;
            }
        }
    }
    return different;
}

TEST(PelorixProOnX, LoginMainWindowOneInstanceAndABoundedExit) {
    pv::testing::Xvfb xvfb;
    ASSERT_FALSE(xvfb.display().empty()) << "Xvfb did not start";
    testkit::ui::TempProgramFolder folder;
    pv::test::TempFolder runtimeDir;
    const std::filesystem::path program = folder.Path() / "pelorixpro";
    std::filesystem::copy_file(PV_PELORIXPRO, program);
    std::filesystem::copy_file(
        testkit::ui::TempProgramFolder::BuiltLanguageFolder() / ".." / "Version.ini",
        folder.Path() / "Lang" / "Version.ini");
    {
        GlobalState state;
        InitDefaults(state, folder.Path(), std::chrono::system_clock::now());
        state.OperatorUser = "guard";
        state.OperatorPassword = HashPassword("s3cret").value();
        state.CheckPasswordAtStart = 1;
        ASSERT_TRUE(SaveLoginData(state));
    }
    std::filesystem::permissions(runtimeDir.path(), std::filesystem::perms::owner_all);
    std::vector<std::string> env = xvfb.ClientEnvironment();
    env.push_back("PV_CLASS_REGISTRY=" + std::string(PV_STUCK_REGISTRY));
    env.push_back("XDG_RUNTIME_DIR=" + runtimeDir.path().string());
    XProgram x(env);
    const std::filesystem::path toolOut = folder.Path() / "xdotool.txt";

    pv::testing::SpawnOptions options;
    options.env = env;
    options.stderrFile = (folder.Path() / "err.txt").string();
    const pid_t pid = pv::testing::Start({program.string()}, options);
    ASSERT_GT(pid, 0);

    // The login is asked for; the operator types the account.
    const std::string login = x.WaitForWindow("Login", toolOut);
    ASSERT_FALSE(login.empty()) << pv::test::ReadText(folder.Path() / "err.txt");
    x.Tool({"windowfocus", "--sync", login}, toolOut);
    x.Tool({"type", "--delay", "20", "guard"}, toolOut);
    x.Tool({"key", "Tab"}, toolOut);
    x.Tool({"type", "--delay", "20", "s3cret"}, toolOut);
    x.Tool({"key", "Return"}, toolOut);

    // The skinned main window with the application title as its caption.
    const std::string main = x.WaitForWindow("Pelorix Pro", toolOut, pid);
    ASSERT_FALSE(main.empty()) << pv::test::ReadText(folder.Path() / "err.txt");
    EXPECT_EQ(x.Tool({"getwindowname", main}, toolOut), "Pelorix Pro\n");
    ui::SkinForm reference;
    ASSERT_TRUE(reference.LoadSkin(folder.LanguageFolder() / "MainSkin.skn"));
    const QRect power = reference.RootElement().ElementByName("Power").AbsoluteRect();
    int different = -1;
    for (int attempt = 0; attempt < 50 && different != 0; ++attempt) {
        std::this_thread::sleep_for(200ms);
        different = DifferentPixels(Grab(xvfb.display(), power), reference.Image("Power_N"));
    }
    EXPECT_EQ(different, 0) << "the Power button of the skin is not on the screen";

    // A second start is refused with its message and ends.
    options.stderrFile = (folder.Path() / "err2.txt").string();
    const pid_t second = pv::testing::Start({program.string()}, options);
    const std::string box = x.WaitForWindow("Pelorix Pro", toolOut, second);
    ASSERT_FALSE(box.empty());
    x.Tool({"windowfocus", "--sync", box}, toolOut);
    x.Tool({"key", "Return"}, toolOut);
    EXPECT_EQ(pv::testing::WaitFor(second, 60s), 1);
    EXPECT_FALSE(std::filesystem::exists(folder.Path() / "main.ini"));

    // The exit: saved settings, and an end within the wait's bound although
    // every image control keeps running.
    const auto asked = std::chrono::steady_clock::now();
    kill(pid, SIGTERM);
    EXPECT_EQ(pv::testing::WaitFor(pid, 90s), 0) << pv::test::ReadText(folder.Path() / "err.txt");
    EXPECT_LT(std::chrono::steady_clock::now() - asked, 60s);
    EXPECT_TRUE(std::filesystem::exists(folder.Path() / "main.ini"));
    EXPECT_TRUE(std::filesystem::exists(folder.Path() / "pelorixpro.ini"));
    EXPECT_NE(pv::test::ReadText(folder.Path() / "err.txt").find("did not stop in time"),
              std::string::npos);
}

}  // namespace
}  // namespace pv::viewer
