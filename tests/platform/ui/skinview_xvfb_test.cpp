// skinview under a real X server: it shows the viewer's main skin with every
// named element, and what the X server shows of three elements is their look.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <QColor>
#include <QImage>

#include <map>
#include <sstream>

#include "child_process.h"
#include "platform/ui/skin_form.h"
#include "program_folder.h"
#include "ui_environment.h"
#include "xvfb.h"

namespace pv::ui {
namespace {

// "element <name> x y w h ..." lines of skinview --list.
std::map<std::string, QRect> ListedElements(const std::string& out) {
    std::map<std::string, QRect> elements;
    std::istringstream lines(out);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string word, name;
        int x = 0, y = 0, w = 0, h = 0;
        if (words >> word >> name >> x >> y >> w >> h && word == "element") {
            elements[name] = QRect(x, y, w, h);
        }
    }
    return elements;
}

// Pixels of `shown` in `area` that differ from the opaque pixels of `look`.
int DifferentPixels(const QImage& shown, const QRect& area, const QImage& look) {
    int different = 0;
    for (int y = 0; y < area.height(); ++y) {
        for (int x = 0; x < area.width(); ++x) {
            const QColor want = look.pixelColor(x, y);
            if (want.alpha() == 255 && shown.pixelColor(area.x() + x, area.y() + y) != want) {
                ++different;
            }
        }
    }
    return different;
}

TEST(SkinViewOnX, ShowsTheMainSkinWithEveryElementInItsLook) {
    testing::Xvfb xvfb;
    ASSERT_FALSE(xvfb.display().empty()) << "Xvfb did not start";
    testkit::ui::TempProgramFolder folder;
    const std::filesystem::path skin = folder.LanguageFolder() / "MainSkin.skn";
    const std::filesystem::path grab = folder.Path() / "grab.png";

    testing::SpawnOptions options;
    options.env = xvfb.ClientEnvironment();
    options.stdoutFile = (folder.Path() / "out.txt").string();
    options.stderrFile = (folder.Path() / "err.txt").string();
    const int rc = testing::WaitFor(testing::Start({PV_SKINVIEW, skin.string(), "--list", "--grab",
                                                    grab.string(), "--quit-after", "1500"},
                                                   options),
                                    std::chrono::seconds(60));
    ASSERT_EQ(rc, 0) << pv::test::ReadText(folder.Path() / "err.txt");

    // Every element of the skin file is shown, the named ones included.
    SkinForm reference;
    ASSERT_TRUE(reference.LoadSkin(skin));
    reference.resize(reference.DesignSize());
    const std::map<std::string, QRect> listed =
        ListedElements(pv::test::ReadText(folder.Path() / "out.txt"));
    for (const char* name :
         {"Power",     "Record",   "Play",    "System", "Lock",   "E-Map",
          "Server",    "Up",       "Down",    "Mode-1", "Mode-8", "Mode-FullScreen",
          "Mode-Scan", "PT-LU",    "PT-S",    "PT-RD",  "Status", "Connect",
          "Rotate",    "Snapshot", "Audio",   "Zoom",   "Time",   "LineID",
          "Line1",     "Line16",   "Line16-3"}) {
        ASSERT_TRUE(listed.contains(name)) << name;
        EXPECT_EQ(listed.at(name), reference.RootElement().ElementByName(name).AbsoluteRect())
            << name;
    }

    const QImage shown(QString::fromStdString(grab.string()));
    ASSERT_EQ(shown.size(), QSize(1024, 768));
    // Two image looks (one inside the group) and one fill colour.
    EXPECT_EQ(DifferentPixels(shown, listed.at("Power"), reference.Image("Power_N")), 0);
    EXPECT_EQ(DifferentPixels(shown, listed.at("PT-RD"), reference.Image("PT-RD_N")), 0);
    QImage fill(listed.at("ViewFrame").size(), QImage::Format_ARGB32);
    fill.fill(QColor(0x18, 0x18, 0x18));  // "BgColor 1579032 -"
    EXPECT_EQ(DifferentPixels(shown, listed.at("ViewFrame"), fill), 0);
    EXPECT_EQ(reference.RootElement().ElementByName("ViewFrame").CurrentLook().bgColor, 1579032u);
}

}  // namespace
}  // namespace pv::ui
