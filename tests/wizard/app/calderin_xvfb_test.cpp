// Calderin itself under a real X server, inside a network namespace of the
// test's own (its LAN search stays there): the borderless 640 x 480 window
// with the caption from Config.ini, a second start that ends at once
// without a window, and Exit, which ends the program at the latest when
// the first search's bound has passed.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "app_environment.h"
#include "calderin_on_x.h"
#include "child_process.h"
#include "netns_pair.h"
#include "temp_folder.h"
#include "waits.h"
#include "x_screen.h"
#include "xvfb.h"

namespace pv::wizard::test {
namespace {

using namespace std::chrono_literals;

TEST(CalderinOnX, WindowOneInstanceAndExit) {
    testkit::Xvfb xvfb;
    ASSERT_FALSE(xvfb.display().empty()) << "Xvfb did not start";
    testkit::NetnsPair pair;
    testkit::ScopedNetns inA(pair.nameA());  // the programs below start in namespace A

    const CalderinOnX setUp(xvfb.Environment());
    const testkit::TempFolder& folder = setUp.folder;
    const std::filesystem::path& program = setUp.program;
    const std::vector<std::string>& env = setUp.env;
    const std::filesystem::path toolOut = folder / "xdotool.txt";
    viewer::XProgram x(env);

    testkit::ChildProcess wizard({program.string()},
                                 {.env = env, .stderrFile = (folder / "err.txt").string()});
    ASSERT_TRUE(wizard.started());
    const std::string window = x.WaitForWindow("Calderin", toolOut, wizard.pid());
    ASSERT_FALSE(window.empty()) << testkit::ReadText(folder / "err.txt");
    EXPECT_NE(x.Tool({"getwindowgeometry", window}, toolOut).find("Geometry: 640x480"),
              std::string::npos);

    testkit::ChildProcess second({program.string()},
                                 {.env = env, .stderrFile = (folder / "err2.txt").string()});
    EXPECT_EQ(second.WaitFor(testkit::kPatience), 0);
    EXPECT_TRUE(wizard.running());

    // Exit (bottom right of page 1) until the window may close.
    const std::string place = x.Tool({"getwindowgeometry", "--shell", window}, toolOut);
    auto value = [&place](const std::string& name) {
        const auto at = place.find(name + "=");
        return at == std::string::npos ? 0 : std::stoi(place.substr(at + name.size() + 1));
    };
    const QPoint exit(value("X") + 590, value("Y") + 447);
    std::optional<int> code;
    testkit::WaitUntil(
        [&] {
            x.Click(exit, toolOut);
            code = wizard.WaitFor(1s);
            return code.has_value();
        },
        3 * testkit::kPatience);
    EXPECT_EQ(code, 0) << testkit::ReadText(folder / "err.txt");
}

}  // namespace
}  // namespace pv::wizard::test
