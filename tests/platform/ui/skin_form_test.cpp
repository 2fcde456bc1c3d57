// The skin component on offscreen Qt: hit test, looks, levels and flags,
// event order of mouse sequences, docking, painting and load failures.
#include <gtest/gtest.h>

#include <QImage>

#include <string>
#include <vector>

#include "platform/ui/skin_form.h"
#include "temp_folder.h"
#include "ui_driver.h"
#include "ui_environment.h"

namespace pv::ui {
namespace {

using testkit::ui::ClickElement;
using testkit::ui::LeaveForm;
using testkit::ui::MovePointer;
using testkit::ui::PressAt;
using testkit::ui::ReleaseAt;

// VB colour values of the test skin.
constexpr uint32_t kGrey = 0x808080;
// The sheet's two images are filled with these colours, so a single pixel tells which image was
// drawn there.
const QColor kRed(255, 0, 0);
const QColor kGreen(0, 255, 0);

// A small skin and its sheet in a temporary folder:
//   Back     0,0 200x120 grey fill, under everything
//   Group    100,20 80x80 (no look)
//     InGroup  +10,+10 30x30 red image         -> 110,30 .. 140,60
//     Wide     +60,+60 40x10 (reaches outside the group) -> 160,80 .. 200,90
//   Over     125,35 20x20 green image, over part of InGroup
//   Left     10,10 40x40 red image
class SkinFormTest : public ::testing::Test {
protected:
    // Builds the sheet and the skin file, loads them and then connects the handlers. The order
    // matters: the skin names the sheet, so both must exist before LoadSkin, and DesignSize()
    // needs a loaded skin.
    void SetUp() override {
        // Left half red, right half green: the skin text cuts "Red" from 0,0 and "Green" from
        // 10,0, each 10x10.
        QImage sheet(20, 10, QImage::Format_ARGB32);
        sheet.fill(kRed);
        for (int y = 0; y < 10; ++y) {
            for (int x = 10; x < 20; ++x) {
                sheet.setPixelColor(x, y, kGreen);
            }
        }
        // PNG is lossless, so the pixel tests may compare colours exactly.
        ASSERT_TRUE(sheet.save(QString::fromStdString((dir_.path() / "sheet.png").string())));
        pv::test::WriteText(
            dir_.path() / "test.skn",
            "[Skin]\nSize=200 120\n[Images]\nRed=sheet.png 0 0 10 10\n"
            "Green=sheet.png 10 0 10 10\n"
            "[Element Back]\nRect=0 0 200 120\nLook=BgColor " +
                std::to_string(kGrey) +
                " -\n"
                "[Element Group]\nRect=100 20 80 80\n"
                "[Element InGroup]\nParent=Group\nRect=10 10 30 30\nLook=Image Red -\n"
                "[Element Wide]\nParent=Group\nRect=60 60 40 10\nLook=Image Green -\n"
                "[Element Over]\nRect=125 35 20 20\nLook=Image Green -\n"
                "[Element Left]\nRect=10 10 40 40\nLook=Image Red -\n");
        const SkinLoad loaded = form_.LoadSkin(dir_.path() / "test.skn");
        ASSERT_TRUE(loaded) << loaded.error;
        // At the design size of 200x120 the skin's coordinates are also the form's, and the tests
        // use them unscaled.
        form_.resize(form_.DesignSize());
        form_.SetOnElementOver([this](SkinElement& e, const SkinMouse&) { Log("Over", e); });
        form_.SetOnElementLeave([this](SkinElement& e, const SkinMouse&) { Log("Leave", e); });
        form_.SetOnElementDown(
            [this](SkinElement& e, const SkinMouse& m) { Log("Down", e, m.button); });
        form_.SetOnElementUp(
            [this](SkinElement& e, const SkinMouse& m) { Log("Up", e, m.button); });
        form_.SetOnClick([this](SkinElement& e) { Log("Click", e); });
    }

    // Makes entries such as "Over:Left" or "Down:Left:1". Button 0 stands for an event logged
    // without one and leaves the suffix out.
    void Log(const char* event, const SkinElement& element, int button = 0) {
        events_.push_back(std::string(event) + ":" + element.Name() +
                          (button != 0 ? ":" + std::to_string(button) : ""));
    }
    std::string NameAt(int x, int y) const {
        const SkinElement* e = form_.ElementAt({x, y});
        return e != nullptr ? e->Name() : "<none>";
    }
    // Throws SkinError for an unknown name. The reference holds until another skin is loaded
    // successfully, which replaces the elements.
    SkinElement& Element(const char* name) { return form_.RootElement().ElementByName(name); }
    // Paints the whole form anew on each call, so it shows the state of that moment without
    // waiting for a repaint.
    QColor PixelAt(int x, int y) { return form_.grab().toImage().pixelColor(x, y); }

    pv::test::TempFolder dir_;
    SkinForm form_;
    std::vector<std::string> events_;
};

TEST_F(SkinFormTest, HitTestFindsTheLastShownElementInFileOrder) {
    struct Case {
        int x, y;
        const char* element;
    };
    // Left starts at 10 and is 40 wide, so 49 is its last pixel and 50 falls through to Back.
    // Group has no look but is still hit at 105,25. The point 130,40 lies in both InGroup and
    // Over, and the later one wins.
    const Case cases[] = {
        {20, 20, "Left"},     {10, 10, "Left"},   // the top-left corner belongs to the element
        {49, 49, "Left"},     {50, 50, "Back"},   // one past the bottom-right corner does not
        {115, 35, "InGroup"}, {130, 40, "Over"},  // over InGroup, later in the file
        {105, 25, "Group"},   {170, 85, "Wide"},
        {185, 85, "Back"},  // Wide reaches to 200, but its group ends at 180
        {199, 119, "Back"},   {200, 60, "<none>"},
        {-1, 5, "<none>"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NameAt(c.x, c.y), c.element) << c.x << "," << c.y;
    }
    // What the parent cuts off is not drawn either.
    EXPECT_EQ(PixelAt(175, 85), kGreen);
    // Grey is the fill of Back, seen here because Group ends at 100 + 80 = 180.
    EXPECT_EQ(PixelAt(185, 85), QColor(0x80, 0x80, 0x80));
}

TEST_F(SkinFormTest, HiddenElementsAndTheirChildrenAreNeitherDrawnNorHit) {
    EXPECT_EQ(PixelAt(20, 20), kRed);
    Element("Left").SetElementLevel(kSkinLevelHidden);
    EXPECT_EQ(Element("Left").ElementLevel(), 255);
    EXPECT_FALSE(Element("Left").IsShown());
    EXPECT_EQ(NameAt(20, 20), "Back");
    EXPECT_EQ(PixelAt(20, 20), QColor(0x80, 0x80, 0x80));

    // Hiding a parent hides its children without changing their levels. That is why level 0 on
    // Group is enough to bring InGroup back further down.
    Element("Group").SetElementLevel(255);
    EXPECT_FALSE(Element("InGroup").IsShown());
    EXPECT_EQ(Element("InGroup").ElementLevel(), 0) << "a child keeps its own level";
    EXPECT_EQ(NameAt(115, 35), "Back");
    EXPECT_EQ(PixelAt(115, 35), QColor(0x80, 0x80, 0x80));

    Element("Group").SetElementLevel(0);
    EXPECT_EQ(NameAt(115, 35), "InGroup");
    EXPECT_EQ(PixelAt(115, 35), kRed);

    // Levels run from 0 to 255; 256 and -1 are the nearest values outside.
    EXPECT_THROW(Element("Left").SetElementLevel(256), SkinError);
    EXPECT_THROW(Element("Left").SetElementLevel(-1), SkinError);
    EXPECT_EQ(Element("Left").ElementLevel(), 255) << "a refused level changes nothing";
}

TEST_F(SkinFormTest, FlagsDecideWhetherTheHintIsTheToolTip) {
    SkinElement& left = Element("Left");
    left.SetHintText("hint");
    left.SetElementFlags(2);
    EXPECT_EQ(left.ElementFlags(), 2);
    EXPECT_EQ(left.ShownToolTip(), "");
    // 18 is the 2 from before plus 16, so the added bit is what lets the hint serve as tool tip.
    left.SetElementFlags(18);
    EXPECT_EQ(left.ShownToolTip(), "hint");
    left.SetToolTipText("tip");
    EXPECT_EQ(left.ShownToolTip(), "tip") << "a tool tip text goes before the hint";
    left.SetToolTipText("");
    left.SetHintText("");
    EXPECT_EQ(left.ShownToolTip(), "");
}

TEST_F(SkinFormTest, LooksChangeWhatIsDrawnAndCurrentImage) {
    SkinElement& left = Element("Left");
    EXPECT_EQ(left.CurrentImage(), "Red");
    left.ApplyLook("Image Green -");
    EXPECT_EQ(left.CurrentImage(), "Green");
    EXPECT_EQ(PixelAt(20, 20), kGreen);

    left.ApplyLook("BgColor 255 -");  // 0x0000FF: red in 0x00BBGGRR
    EXPECT_EQ(left.CurrentImage(), "") << "a look without an image shows none";
    EXPECT_EQ(PixelAt(20, 20), QColor(255, 0, 0));
    // VB writes hexadecimal with &H. The high byte is blue, so &HFF0000 gives QColor(0, 0, 255).
    left.ApplyLook("BgColor &HFF0000 -");
    EXPECT_EQ(PixelAt(20, 20), QColor(0, 0, 255));

    left.ApplyLook("   ");
    EXPECT_EQ(left.CurrentLook().bgColor, 0xFF0000u) << "a blank look changes nothing";

    // An unknown image, an unknown kind of look and two texts with the final field left out. The
    // blue set before must survive each of them, so a look has to be checked in full before any of
    // it is applied.
    for (const char* bad : {"Image Nope -", "Colour 1 -", "BgColor 1", "Image Red"}) {
        EXPECT_THROW(left.ApplyLook(bad), SkinError) << bad;
        EXPECT_EQ(left.CurrentLook().bgColor, 0xFF0000u) << bad;
    }
    try {
        left.ApplyLook("Image Nope -");
    } catch (const SkinError& e) {
        // The message quotes the unknown image name, so the faulty look can be found in a skin.
        EXPECT_NE(std::string(e.what()).find("\"Nope\""), std::string::npos) << e.what();
    }
}

TEST_F(SkinFormTest, ExtraLookIsDrawnOverTheElementsOwn) {
    SkinElement& left = Element("Left");
    // The extra look covers the element's own without replacing it: the pixel turns green while
    // CurrentImage() still says "Red". An empty text takes the cover away again.
    left.SetExtraText("Image Green -");
    EXPECT_EQ(left.ExtraText(), "Image Green -");
    EXPECT_EQ(left.CurrentImage(), "Red");
    EXPECT_EQ(PixelAt(20, 20), kGreen);
    left.SetExtraText("");
    EXPECT_EQ(PixelAt(20, 20), kRed);
    EXPECT_THROW(left.SetExtraText("Image Nope -"), SkinError);
}

TEST_F(SkinFormTest, ElementsAreFoundByExactNameBelowTheElementAsked) {
    SkinElement& root = form_.RootElement();
    EXPECT_EQ(root.ElementByName("InGroup").Parent(), &root.ElementByName("Group"));
    EXPECT_EQ(root.ElementByName("Group").ElementByName("InGroup").Name(), "InGroup");
    // FindElement answers a miss with nullptr, while ElementByName throws. Left exists in the skin
    // but not below Group, so this search must not find it.
    EXPECT_EQ(root.ElementByName("Group").FindElement("Left"), nullptr);
    EXPECT_EQ(root.FindElement("left"), nullptr) << "names are compared exactly";
    EXPECT_EQ(root.Parent(), nullptr);
    try {
        root.ElementByName("Missing");
        ADD_FAILURE() << "no error for a missing element";
    } catch (const SkinError& e) {
        EXPECT_NE(std::string(e.what()).find("\"Missing\""), std::string::npos) << e.what();
    }
    // Geometry is relative to the parent.
    const SkinElement& inGroup = root.ElementByName("InGroup");
    EXPECT_EQ(inGroup.Left(), 10);
    EXPECT_EQ(inGroup.Top(), 10);
    EXPECT_EQ(inGroup.Width(), 30);
    EXPECT_EQ(inGroup.Height(), 30);
    // The parent's corner is added to the element's own: 100 + 10 and 20 + 10.
    EXPECT_EQ(inGroup.AbsoluteRect(), QRect(110, 30, 30, 30));
}

TEST_F(SkinFormTest, ClickOnlyOnTheElementThatTookThePress) {
    struct Case {
        const char* name;
        std::function<void()> act;
        std::vector<std::string> events;
    };
    // The element that took the press also gets the release, wherever the pointer is by then. A
    // click follows when the left button is released over that same element. Over and Leave keep
    // following the pointer while a button is down.
    const Case cases[] = {
        {"press and release on one element",
         [&] {
             MovePointer(form_, {20, 20});
             PressAt(form_, {20, 20}, kLeftButton);
             ReleaseAt(form_, {25, 25}, kLeftButton);
         },
         {"Over:Left", "Down:Left:1", "Up:Left:1", "Click:Left"}},
        {"release on another element",
         [&] {
             MovePointer(form_, {20, 20});
             PressAt(form_, {20, 20}, kLeftButton);
             // The pointer is now on InGroup, yet the Up event still names Left, and there is no
             // click.
             MovePointer(form_, {115, 35});
             ReleaseAt(form_, {115, 35}, kLeftButton);
         },
         {"Over:Left", "Down:Left:1", "Leave:Left", "Over:InGroup", "Up:Left:1"}},
        {"away and back before the release",
         [&] {
             MovePointer(form_, {20, 20});
             PressAt(form_, {20, 20}, kLeftButton);
             // 70,70 lies right of Left and left of Group, so it is on Back.
             MovePointer(form_, {70, 70});
             MovePointer(form_, {30, 30});
             ReleaseAt(form_, {30, 30}, kLeftButton);
         },
         {"Over:Left", "Down:Left:1", "Leave:Left", "Over:Back", "Leave:Back", "Over:Left",
          "Up:Left:1", "Click:Left"}},
        {"right button",
         [&] {
             MovePointer(form_, {20, 20});
             PressAt(form_, {20, 20}, kRightButton);
             ReleaseAt(form_, {20, 20}, kRightButton);
         },
         {"Over:Left", "Down:Left:2", "Up:Left:2"}},
        {"release without a press on the form",
         [&] {
             MovePointer(form_, {20, 20});
             ReleaseAt(form_, {20, 20}, kLeftButton);
         },
         {"Over:Left"}},
        {"moves inside one element raise nothing more",
         [&] {
             MovePointer(form_, {20, 20});
             MovePointer(form_, {21, 21});
             MovePointer(form_, {40, 40});
             LeaveForm(form_);
         },
         {"Over:Left", "Leave:Left"}},
        {"over the uppermost of two elements",
         [&] {
             MovePointer(form_, {115, 35});
             MovePointer(form_, {130, 40});
             // The pointer is already on Over, so the click adds no second Over event.
             ClickElement(form_, "Over");
         },
         {"Over:InGroup", "Leave:InGroup", "Over:Over", "Down:Over:1", "Up:Over:1", "Click:Over"}},
    };
    for (const Case& c : cases) {
        // Leaving first makes the form forget the element under the pointer, so each case begins
        // with a fresh Over event. The log is cleared afterwards because leaving may itself log a
        // Leave.
        LeaveForm(form_);
        events_.clear();
        c.act();
        EXPECT_EQ(events_, c.events) << c.name;
    }
}

TEST_F(SkinFormTest, AnElementHiddenWhilePressedGetsNoReleaseAndNoClick) {
    MovePointer(form_, {20, 20});
    PressAt(form_, {20, 20}, kLeftButton);
    // Hidden between press and release, the element loses its claim on the release.
    Element("Left").SetElementLevel(255);
    ReleaseAt(form_, {20, 20}, kLeftButton);
    EXPECT_EQ(events_, (std::vector<std::string>{"Over:Left", "Down:Left:1"}));
}

TEST_F(SkinFormTest, AThrowingHandlerEndsOnlyItsOwnEvent) {
    // Replaces the logging handler, which is why no Down entry is expected; the Up and Click after
    // the exception still are.
    form_.SetOnElementDown([](SkinElement&, const SkinMouse&) { throw SkinError("handler"); });
    ClickElement(form_, "Left");
    EXPECT_EQ(events_, (std::vector<std::string>{"Over:Left", "Up:Left:1", "Click:Left"}));
}

TEST_F(SkinFormTest, AHandlerMayLoadAnotherSkin) {
    form_.SetOnElementDown([this](SkinElement&, const SkinMouse&) {
        // The load destroys the element whose Down event is being raised, so the form must not use
        // that element after the handler returns.
        ASSERT_TRUE(form_.LoadSkin(dir_.path() / "test.skn"));
    });
    ClickElement(form_, "Left");
    // The old element is gone: its release and click are not raised.
    EXPECT_EQ(events_, (std::vector<std::string>{"Over:Left"}));
    events_.clear();
    // An empty function removes the handler. Otherwise this click would load the skin again and
    // lose its own release.
    form_.SetOnElementDown({});
    ClickElement(form_, "Left");
    EXPECT_EQ(events_.back(), "Click:Left");
}

TEST_F(SkinFormTest, AFailedLoadKeepsTheSkinShown) {
    // Comparing addresses shows that a failed load leaves the very same element objects in place,
    // so references held by callers stay valid.
    SkinElement* before = &Element("Left");
    struct Case {
        const char* name;
        std::string text;
        const char* errorPart;
    };
    // In the second case the cut runs from 15 to 25 on a sheet 20 wide; in the third Rect has
    // three numbers where four are needed.
    const Case cases[] = {
        {"missing sheet", "[Skin]\nSize=10 10\n[Images]\nA=none.png 0 0 1 1\n",
         "cannot read the sheet"},
        {"rectangle outside the sheet", "[Skin]\nSize=10 10\n[Images]\nA=sheet.png 15 0 10 10\n",
         "outside the sheet"},
        {"bad rectangle", "[Skin]\nSize=10 10\n[Element X]\nRect=1 2 3\n", "[Element X] Rect"},
    };
    for (const Case& c : cases) {
        pv::test::WriteText(dir_.path() / "bad.skn", c.text);
        const SkinLoad loaded = form_.LoadSkin(dir_.path() / "bad.skn");
        EXPECT_FALSE(loaded) << c.name;
        EXPECT_NE(loaded.error.find(c.errorPart), std::string::npos) << loaded.error;
        EXPECT_EQ(&Element("Left"), before) << c.name;
    }
    const SkinLoad missing = form_.LoadSkin(dir_.path() / "missing.skn");
    EXPECT_FALSE(missing);
    EXPECT_NE(missing.error.find("missing.skn"), std::string::npos) << missing.error;
    // SkinFile() names the last skin that loaded, not the last one tried.
    EXPECT_EQ(form_.SkinFile(), dir_.path() / "test.skn");
    EXPECT_EQ(PixelAt(20, 20), kRed);
}

TEST(SkinFormWithoutSkin, HasNoRootAndNoElements) {
    SkinForm form;
    EXPECT_FALSE(form.HasSkin());
    EXPECT_THROW(form.RootElement(), SkinError);
    // Asking for the root throws without a skin, but a hit test simply finds nothing, so pointer
    // handling needs no check of its own.
    EXPECT_EQ(form.ElementAt({0, 0}), nullptr);
}

}  // namespace
}  // namespace pv::ui
