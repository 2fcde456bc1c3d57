// The viewer's own skins and skin button table, as the build made them, in
// the skin component: every named element is there, every look of the table
// applies, the panel borders follow the panel's size, and a click on a
// command element reaches the program with that element.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/skin_form.h"
#include "program_folder.h"
#include "pv/ini/ini_file.h"
#include "ui_driver.h"
#include "ui_environment.h"

namespace pv::ui {
namespace {

// The command elements in the order of their ids 0 to 34.
const std::vector<std::string> kCommandElements = {
    "Power",     "Record", "Play",     "System", "Lock",   "E-Map",
    "Server",    "Up",     "Down",     "Mode-1", "Mode-2", "Mode-3",
    "Mode-4",    "Mode-5", "Mode-6",   "Mode-7", "Mode-8", "Mode-FullScreen",
    "Mode-Scan", "PT-LU",  "PT-L",     "PT-LD",  "PT-U",   "PT-S",
    "PT-H",      "PT-D",   "PT-RU",    "PT-R",   "PT-RD",  "Status",
    "Connect",   "Rotate", "Snapshot", "Audio",  "Zoom"};

class ViewerSkins : public ::testing::Test {
protected:
    void SetUp() override {
        const SkinLoad loaded = main_.LoadSkin(folder_.LanguageFolder() / "MainSkin.skn");
        ASSERT_TRUE(loaded) << loaded.error;
        EXPECT_TRUE(loaded.warnings.empty());
        main_.resize(main_.DesignSize());
    }

    testkit::ui::TempProgramFolder folder_;
    SkinForm main_;
};

TEST_F(ViewerSkins, MainSkinHasEveryNamedElementOfTheWindow) {
    EXPECT_EQ(main_.DesignSize(), QSize(1024, 768));
    SkinElement& root = main_.RootElement();
    for (std::size_t id = 0; id < kCommandElements.size(); ++id) {
        const SkinElement* element = root.FindElement(kCommandElements[id]);
        ASSERT_NE(element, nullptr) << kCommandElements[id];
        // Elements 7 to 28 lie in one group, the others on the window.
        const bool inGroup = id >= 7 && id <= 28;
        // The comparison ties both directions: elements 7 to 28 must have a parent other than the
        // root, and the rest must sit on it. Those in the group are then compared with Up, id 7,
        // so they share one parent.
        EXPECT_EQ(element->Parent() != &root, inGroup) << kCommandElements[id];
        if (inGroup) {
            EXPECT_EQ(element->Parent(), root.ElementByName("Up").Parent());
        }
        EXPECT_FALSE(element->VisibleRect().isEmpty()) << kCommandElements[id];
    }
    std::vector<std::string> texts = {"Time", "LineID"};
    // Each of the 16 lines has its own name and three parts, such as Line1 and Line1-1 to Line1-3.
    // With Time and LineID that makes 2 + 16 * 4 = 66 names.
    for (int i = 1; i <= 16; ++i) {
        texts.push_back("Line" + std::to_string(i));
        for (int j = 1; j <= 3; ++j) {
            texts.push_back("Line" + std::to_string(i) + "-" + std::to_string(j));
        }
    }
    for (const std::string& name : texts) {
        SkinElement* element = root.FindElement(name);
        ASSERT_NE(element, nullptr) << name;
        element->SetText("x");
        element->SetFont(QFont("DejaVu Sans", 12));
        EXPECT_EQ(element->Font().pointSize(), 12) << name;
    }
}

TEST_F(ViewerSkins, EveryLookOfTheSkinButtonTableApplies) {
    ini::IniFile table(folder_.LanguageFolder() / "MainSkin.ini");
    ASSERT_TRUE(table.Load());
    EXPECT_EQ(table.Read("BtnName", "Max"), "34");
    for (std::size_t id = 0; id < kCommandElements.size(); ++id) {
        // The table is read in two steps: [BtnName] turns the id into an element name, and
        // [BtnStr] turns the column number into the key under which that element's own section
        // holds the look.
        const std::string name = table.Read("BtnName", std::to_string(id));
        EXPECT_EQ(name, kCommandElements[id]);
        SkinElement& element = main_.RootElement().ElementByName(name);
        for (int column = 0; column <= 4; ++column) {
            const std::string key = table.Read("BtnStr", std::to_string(column));
            const std::string look = table.Read(name, key);
            const bool panTilt = name.starts_with("PT-");
            // Columns 0 to 3 are image looks for each command. Column 4 goes to SetExtraText and
            // is filled for the PT- elements alone; Read gives an empty string for the others.
            if (column == 4 && !panTilt) {
                EXPECT_EQ(look, "") << name;
                continue;
            }
            ASSERT_FALSE(look.empty()) << name << " " << key;
            if (column == 4) {
                EXPECT_NO_THROW(element.SetExtraText(look)) << name;
            } else {
                EXPECT_NO_THROW(element.ApplyLook(look)) << name << " " << look;
                // Rebuilding the text from the current image proves that the look was applied and
                // not just accepted; for "Image Power_N -" the current image is Power_N.
                EXPECT_EQ(look, "Image " + element.CurrentImage() + " -") << name;
            }
        }
        // Column 5 must be filled for each command, but it is not applied as a look here.
        EXPECT_FALSE(table.Read(name, table.Read("BtnStr", "5")).empty()) << name;
    }
}

TEST_F(ViewerSkins, AHeadlessClickOnACommandElementRaisesClickWithIt) {
    FakeRuntime runtime;
    std::vector<std::string> clicked;
    main_.SetOnClick([&](SkinElement& element) { clicked.push_back(element.Name()); });
    main_.show();
    for (const char* name : {"Power", "Mode-4", "PT-RD", "Zoom"}) {
        // Passing the runtime lets the click move the fake cursor as well, which the checks at the
        // end rely on.
        testkit::ui::ClickElement(main_, name, &runtime);
    }
    EXPECT_EQ(clicked, (std::vector<std::string>{"Power", "Mode-4", "PT-RD", "Zoom"}));
    // The fake cursor followed the pointer to the last element, on the screen.
    const QRect zoom = main_.RootElement().ElementByName("Zoom").AbsoluteRect();
    // AbsoluteRect is in form coordinates while the cursor is in screen coordinates, so the centre
    // is mapped first.
    const QPoint global = main_.mapToGlobal(zoom.center());
    EXPECT_EQ(runtime.CursorPosition().x, global.x());
    EXPECT_EQ(runtime.CursorPosition().y, global.y());
}

TEST_F(ViewerSkins, PanelBordersFollowThePanelsSize) {
    SkinForm panel;
    ASSERT_TRUE(panel.LoadSkin(folder_.LanguageFolder() / "Cam.skn"));
    // Growing from 320x240 to 640x480 and then shrinking to 160x120 on the same panel makes the
    // borders move both ways.
    for (const QSize size : {QSize(320, 240), QSize(640, 480), QSize(160, 120)}) {
        panel.resize(size);
        const int w = size.width();
        const int h = size.height();
        SkinElement& root = panel.RootElement();
        EXPECT_EQ(root.ElementByName("Top").AbsoluteRect(), QRect(0, 0, w, 3));
        EXPECT_EQ(root.ElementByName("Bottom").AbsoluteRect(), QRect(0, h - 3, w, 3));
        // Left and Right run over the full height, so they overlap Top and Bottom in the corners.
        EXPECT_EQ(root.ElementByName("Left").AbsoluteRect(), QRect(0, 0, 3, h));
        EXPECT_EQ(root.ElementByName("Right").AbsoluteRect(), QRect(w - 3, 0, 3, h));
        // The active panel's border colour, drawn where the panel now ends.
        for (const char* side : {"Top", "Bottom", "Left", "Right"}) {
            // The low byte of a BgColor is red, so 255 is pure red, the QColor(255, 0, 0) expected
            // below.
            root.ElementByName(side).ApplyLook("BgColor 255 -");
        }
        const QImage shown = panel.grab().toImage();
        // The last corner, (319, 239) for 320x240, lies on both Right and Bottom. The second
        // point, (160, 1), lies within the three rows of Top.
        EXPECT_EQ(shown.pixelColor(w - 1, h - 1), QColor(255, 0, 0)) << w;
        EXPECT_EQ(shown.pixelColor(w / 2, 1), QColor(255, 0, 0)) << w;
        EXPECT_EQ(panel.ElementAt({w / 2, h / 2}), nullptr) << "the middle stays open";
    }
}

}  // namespace
}  // namespace pv::ui
