// The skin file reader and the look texts, without any window.
#include <gtest/gtest.h>

#include <string>

#include "platform/ui/look_text.h"
#include "platform/ui/skin_file.h"

namespace pv::ui {
namespace {

// The table feeds ParseLook one text per row and compares the result with the expected outcome.
// Colour and image are checked on success and the message on failure, so a refused row leaves
// those two at their empty values.
TEST(LookText, GrammarColoursAndUnknownWords) {
    struct Case {
        const char* text;
        bool ok;
        std::optional<uint32_t> colour;
        std::string image;
        const char* errorPart;  // a piece of the error message
    };
    // The rows at the colour limit pair 16777215, which is 0xFFFFFF and accepted, with 16777216,
    // which is refused. A repeated word overrides the earlier one: "Image A - Image B -" gives B.
    // Look words match by case, so "image" is refused, while the &H prefix also works as &h.
    const Case cases[] = {
        {"Image Power_N -", true, std::nullopt, "Power_N", ""},
        {"BgColor 255 -", true, 255u, "", ""},
        {"BgColor 0 -", true, 0u, "", ""},
        {"BgColor 16777215 -", true, 0xFFFFFFu, "", ""},
        {"BgColor &HFF00 -", true, 0xFF00u, "", ""},
        {"BgColor &hff -", true, 0xFFu, "", ""},
        {"  Image   PT-S_D   -  ", true, std::nullopt, "PT-S_D", ""},
        {"BgColor 0 - Image Logo -", true, 0u, "Logo", ""},
        {"Image A - Image B -", true, std::nullopt, "B", ""},
        {"", true, std::nullopt, "", ""},
        {"BgColor 16777216 -", false, std::nullopt, "", "bad colour"},
        {"BgColor -1 -", false, std::nullopt, "", "bad colour"},
        {"BgColor red -", false, std::nullopt, "", "bad colour"},
        {"BgColor &H -", false, std::nullopt, "", "bad colour"},
        {"Picture X -", false, std::nullopt, "", "unknown look word \"Picture\""},
        {"image Power_N -", false, std::nullopt, "", "unknown look word \"image\""},
        {"Image Power_N", false, std::nullopt, "", "closing \"-\""},
        {"Image Power_N extra -", false, std::nullopt, "", "closing \"-\""},
        {"Image - -", false, std::nullopt, "", "has no value"},
        {"-", false, std::nullopt, "", "unknown look word \"-\""},
    };
    for (const Case& c : cases) {
        const LookParse parsed = ParseLook(c.text);
        EXPECT_EQ(bool(parsed), c.ok) << c.text << ": " << parsed.error;
        if (c.ok) {
            EXPECT_EQ(parsed.look.bgColor, c.colour) << c.text;
            EXPECT_EQ(parsed.look.image, c.image) << c.text;
        } else {
            EXPECT_NE(parsed.error.find(c.errorPart), std::string::npos)
                << c.text << ": " << parsed.error;
        }
    }
}

// The image word of an "Image " look starts at its seventh character, which
// is what the disabled-image test of the programs relies on.
TEST(LookText, ImageWordStartsAtTheSeventhCharacter) {
    const std::string look = "Image PT-S_D -";
    // The search starts at index 6, past the blank after "Image", so it finds the blank behind the
    // name. Here that is index 12, and 12 - 6 gives the six characters of "PT-S_D".
    const std::size_t blank = look.find(' ', 6);
    EXPECT_EQ(look.substr(6, blank - 6), ParseLook(look).look.image);
}

// The text ends inside [Element Group], so a key appended straight after it belongs to that
// element, while a new section header closes it. It also supplies the images A and B, which looks
// in the tests can name.
const char* const kSheetAndGroup =
    "[Skin]\nSize=200 100\n[Images]\nA=s.png 0 0 10 10\nB=sheet with blanks.png 10 0 5 5\n"
    "[Element Group]\nRect=10 10 100 50\n";

TEST(SkinFile, ReadsImagesElementsTreeAndTexts) {
    const std::string text =
        std::string(kSheetAndGroup) +
        "[Element Button]\nParent=group\nRect=5 6 20 10\nLook=Image A -\n"
        "Extra=Image B -\nLevel=255\nFlags=18\nHint=h\nToolTip=t\n"
        "[Element Label]\nRect=0 0 50 20\nText=Hello\nFont=DejaVu Sans,12,Bold\n"
        "TextColor=&HFFFFFF\nAlign=Center\n[Element Top]\nDock=top\nSize=3\n";
    const SkinParse parsed = ParseSkin(text);
    ASSERT_TRUE(parsed) << parsed.error;
    const SkinDescription& skin = parsed.skin;
    EXPECT_EQ(skin.width, 200);
    EXPECT_EQ(skin.height, 100);
    ASSERT_EQ(skin.images.size(), 2u);
    // The sheet name may hold blanks; the last four words of the value are the rectangle, 10 0 5 5
    // here.
    EXPECT_EQ(skin.images[1].sheet, "sheet with blanks.png");
    EXPECT_EQ(skin.images[1].rect, (SkinRect{10, 0, 5, 5}));
    ASSERT_EQ(skin.elements.size(), 4u);
    EXPECT_EQ(skin.elements[0].name, "Group");
    // Elements keep the order of the file: Group is 0, Button 1, Label 2 and Top 3. The parent is
    // such an index, hence 0 for Group.
    const SkinElementDef& button = skin.elements[1];
    EXPECT_EQ(button.parent, 0) << "parent names are found without regard to case";
    EXPECT_EQ(button.rect, (SkinRect{5, 6, 20, 10}));
    EXPECT_EQ(button.look, "Image A -");
    EXPECT_EQ(button.extra, "Image B -");
    EXPECT_EQ(button.level, 255);
    EXPECT_EQ(button.flags, 18);
    EXPECT_EQ(button.hint, "h");
    EXPECT_EQ(button.toolTip, "t");
    const SkinElementDef& label = skin.elements[2];
    // -1 stands for no parent element: Label has no Parent key and lies directly on the root.
    EXPECT_EQ(label.parent, -1);
    ASSERT_TRUE(label.font);
    EXPECT_EQ(label.font->family, "DejaVu Sans");
    EXPECT_EQ(label.font->pointSize, 12);
    EXPECT_TRUE(label.font->bold);
    EXPECT_EQ(label.textColour, 0xFFFFFFu);
    EXPECT_EQ(label.align, TextAlign::Center);
    // For a docked element Size=3 is the single thickness kept in dockSize, where the Size of
    // [Skin] takes a width and a height.
    EXPECT_EQ(skin.elements[3].dock, Dock::Top);
    EXPECT_EQ(skin.elements[3].dockSize, 3);
    EXPECT_TRUE(skin.warnings.empty());
}

TEST(SkinFile, WarnsOfUnknownKeysAndSections) {
    // Colour lands in [Element Group], which the shared text left open. The Rect under [Elemnt X]
    // adds no warning of its own, so one key and one section make two warnings.
    const SkinParse parsed =
        ParseSkin(std::string(kSheetAndGroup) + "Colour=1\n[Elemnt X]\nRect=0 0 1 1\n");
    ASSERT_TRUE(parsed) << parsed.error;
    ASSERT_EQ(parsed.skin.warnings.size(), 2u);
    EXPECT_NE(parsed.skin.warnings[0].find("[Element Group] Colour"), std::string::npos);
    EXPECT_NE(parsed.skin.warnings[1].find("[Elemnt X]"), std::string::npos);
}

TEST(SkinFile, RefusesWhatItCannotShowWithAClearMessage) {
    struct Case {
        const char* name;
        std::string text;
        const char* errorPart;
    };
    const std::string head = kSheetAndGroup;
    // Rows built on head reuse its valid size, images and Group, so the appended part is what gets
    // refused; the others bring a whole text of their own. Parents are looked up among the
    // elements already read, so naming Y before its section fails like a name that is nowhere.
    // That order also keeps an element from being its own ancestor. Level=256 is the first value
    // past the accepted 255.
    const Case cases[] = {
        {"no skin section", "[Images]\nA=s.png 0 0 1 1\n", "[Skin] Size is missing"},
        {"size not two numbers", "[Skin]\nSize=100\n", "[Skin] Size"},
        {"size zero", "[Skin]\nSize=0 10\n", "[Skin] Size"},
        {"size too large", "[Skin]\nSize=20000 10\n", "[Skin] Size"},
        {"image without numbers", head + "[Images]\nC=s.png\n", "[Images] C"},
        {"image rect negative", "[Skin]\nSize=1 1\n[Images]\nC=s.png -1 0 1 1\n", "[Images] C"},
        {"image of no size", "[Skin]\nSize=1 1\n[Images]\nC=s.png 0 0 0 1\n", "[Images] C"},
        {"image name with blank", "[Skin]\nSize=1 1\n[Images]\nC D=s.png 0 0 1 1\n", "no blanks"},
        {"bad rectangle", head + "[Element X]\nRect=0 0 ten 10\n", "[Element X] Rect"},
        {"negative width", head + "[Element X]\nRect=0 0 -1 10\n", "[Element X] Rect"},
        {"rectangle of three", head + "[Element X]\nRect=0 0 10\n", "[Element X] Rect"},
        {"no rectangle", head + "[Element X]\nLook=Image A -\n", "needs a Rect or a Dock"},
        {"missing parent", head + "[Element X]\nParent=Nowhere\nRect=0 0 1 1\n",
         "no element \"Nowhere\""},
        {"parent defined later",
         head + "[Element X]\nParent=Y\nRect=0 0 1 1\n[Element Y]\n"
                "Rect=0 0 1 1\n",
         "no element \"Y\""},
        {"unknown look word", head + "[Element X]\nRect=0 0 1 1\nLook=Colour 1 -\n",
         "unknown look word \"Colour\""},
        {"missing image", head + "[Element X]\nRect=0 0 1 1\nLook=Image Nope -\n",
         "no image \"Nope\""},
        {"missing image of the root", "[Skin]\nSize=1 1\nLook=Image Nope -\n",
         "[Skin] Look: no image"},
        {"bad dock", head + "[Element X]\nDock=Middle\n", "[Element X] Dock"},
        {"dock without size", head + "[Element X]\nDock=Left\n", "needs its Size"},
        {"bad level", head + "[Element X]\nRect=0 0 1 1\nLevel=256\n", "[Element X] Level"},
        {"bad font", head + "[Element X]\nRect=0 0 1 1\nFont=Arial\n", "[Element X] Font"},
        {"bad font style", head + "[Element X]\nRect=0 0 1 1\nFont=Arial,9,Wide\n",
         "[Element X] Font"},
        {"bad align", head + "[Element X]\nRect=0 0 1 1\nAlign=Middle\n", "[Element X] Align"},
    };
    for (const Case& c : cases) {
        const SkinParse parsed = ParseSkin(c.text);
        EXPECT_FALSE(parsed) << c.name;
        EXPECT_NE(parsed.error.find(c.errorPart), std::string::npos)
            << c.name << ": " << parsed.error;
    }
}

TEST(SkinFile, RefusesNestingDeeperThanItsBound) {
    std::string text = "[Skin]\nSize=10 10\n[Element E0]\nRect=0 0 1 1\n";
    // E0 lies on the root and each later element in the one before, so the loop ends with a chain
    // of kMaxSkinDepth + 1 elements. With a bound of 3 that would be E0 to E3, four deep, one more
    // than the bound. A parent has to precede its child here, or the missing parent would be
    // reported instead.
    for (int i = 1; i <= kMaxSkinDepth; ++i) {
        text += "[Element E" + std::to_string(i) + "]\nParent=E" + std::to_string(i - 1) +
                "\nRect=0 0 1 1\n";
    }
    const SkinParse parsed = ParseSkin(text);
    EXPECT_FALSE(parsed);
    EXPECT_NE(parsed.error.find("nest deeper"), std::string::npos) << parsed.error;
}

}  // namespace
}  // namespace pv::ui
