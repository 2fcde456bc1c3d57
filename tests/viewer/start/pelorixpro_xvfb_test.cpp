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

#include "app_environment.h"
#include "child_process.h"
#include "platform/ui/skin_form.h"
#include "program_folder.h"
#include "pv/viewer/core/operator_login.h"
#include "pv/viewer/core/password_hash.h"
#include "temp_folder.h"
#include "waits.h"
#include "x_screen.h"
#include "xvfb.h"

namespace pv::viewer {
namespace {

using namespace std::chrono_literals;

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
    testkit::Xvfb xvfb;
    ASSERT_FALSE(xvfb.display().empty()) << "Xvfb did not start";
    ViewerOnX setUp(PV_PELORIXPRO, xvfb.Environment(), PV_STUCK_REGISTRY);
    const testkit::ui::TempProgramFolder& folder = setUp.folder;
    const std::filesystem::path& program = setUp.program;
    const std::vector<std::string>& env = setUp.env;
    {
        GlobalState state;
        InitDefaults(state, folder.Path(), setUp.DataFolder(), std::chrono::system_clock::now());
        state.OperatorUser = "guard";
        state.OperatorPassword = HashPassword("s3cret").value();
        state.CheckPasswordAtStart = 1;
        ASSERT_TRUE(SaveLoginData(state));
    }
    XProgram x(env);
    const std::filesystem::path toolOut = folder.Path() / "xdotool.txt";

    testkit::ChildProcess viewer({program.string()},
                                 {.env = env, .stderrFile = (folder.Path() / "err.txt").string()});
    ASSERT_TRUE(viewer.started());
    const pid_t pid = viewer.pid();

    // The login is asked for; the operator types the account.
    const std::string login = x.WaitForWindow("Login", toolOut);
    ASSERT_FALSE(login.empty()) << testkit::ReadText(folder.Path() / "err.txt");
    x.Tool({"windowfocus", "--sync", login}, toolOut);
    x.Tool({"type", "--delay", "20", "guard"}, toolOut);
    x.Tool({"key", "Tab"}, toolOut);
    x.Tool({"type", "--delay", "20", "s3cret"}, toolOut);
    x.Tool({"key", "Return"}, toolOut);

    // The skinned main window with the application title as its caption.
    const std::string main = x.WaitForWindow("Pelorix Pro", toolOut, pid);
    ASSERT_FALSE(main.empty()) << testkit::ReadText(folder.Path() / "err.txt");
    EXPECT_EQ(x.Tool({"getwindowname", main}, toolOut), "Pelorix Pro\n");
    ui::SkinForm reference;
    ASSERT_TRUE(reference.LoadSkin(folder.LanguageFolder() / "MainSkin.skn"));
    const QRect power = reference.RootElement().ElementByName("Power").AbsoluteRect();
    int different = -1;
    testkit::WaitUntil([&] {
        different = DifferentPixels(Grab(xvfb.display(), power), reference.Image("Power_N"));
        return different == 0;
    });
    EXPECT_EQ(different, 0) << "the Power button of the skin is not on the screen";

    // A second start is refused with its message and ends.
    testkit::ChildProcess second({program.string()},
                                 {.env = env, .stderrFile = (folder.Path() / "err2.txt").string()});
    const std::string box = x.WaitForWindow("Pelorix Pro", toolOut, second.pid());
    ASSERT_FALSE(box.empty());
    x.Tool({"windowfocus", "--sync", box}, toolOut);
    x.Tool({"key", "Return"}, toolOut);
    EXPECT_EQ(second.WaitFor(2 * testkit::kPatience), 1);
    EXPECT_FALSE(std::filesystem::exists(setUp.DataFolder() / "main.ini"));

    // The exit: saved settings, and an end within the wait's bound although
    // every image control keeps running (without the bound it never ends).
    kill(pid, SIGTERM);
    EXPECT_EQ(viewer.WaitFor(3 * testkit::kPatience), 0)
        << testkit::ReadText(folder.Path() / "err.txt");
    EXPECT_TRUE(std::filesystem::exists(setUp.DataFolder() / "main.ini"));
    EXPECT_TRUE(std::filesystem::exists(setUp.DataFolder() / "pelorixpro.ini"));
    EXPECT_FALSE(std::filesystem::exists(folder.Path() / "main.ini"));
    EXPECT_NE(testkit::ReadText(folder.Path() / "err.txt").find("did not stop in time"),
              std::string::npos);
}

TEST(PelorixProOnX, SigtermAtTheLoginEndsTheProgram) {
    // The login dialog runs its own loop; a stop signal must still end the
    // program (a session that logs out while nobody has logged in).
    testkit::Xvfb xvfb;
    ASSERT_FALSE(xvfb.display().empty()) << "Xvfb did not start";
    ViewerOnX setUp(PV_PELORIXPRO, xvfb.Environment(), PV_STUCK_REGISTRY);
    const testkit::ui::TempProgramFolder& folder = setUp.folder;
    {
        GlobalState state;
        InitDefaults(state, folder.Path(), setUp.DataFolder(), std::chrono::system_clock::now());
        state.OperatorUser = "guard";
        state.OperatorPassword = HashPassword("s3cret").value();
        state.CheckPasswordAtStart = 1;
        ASSERT_TRUE(SaveLoginData(state));
    }
    XProgram x(setUp.env);
    const std::filesystem::path toolOut = folder.Path() / "xdotool.txt";
    testkit::ChildProcess viewer(
        {setUp.program.string()},
        {.env = setUp.env, .stderrFile = (folder.Path() / "err.txt").string()});
    ASSERT_TRUE(viewer.started());
    ASSERT_FALSE(x.WaitForWindow("Login", toolOut).empty())
        << testkit::ReadText(folder.Path() / "err.txt");
    kill(viewer.pid(), SIGTERM);
    EXPECT_EQ(viewer.WaitFor(3 * testkit::kPatience), 0)
        << testkit::ReadText(folder.Path() / "err.txt");
}

}  // namespace
}  // namespace pv::viewer
