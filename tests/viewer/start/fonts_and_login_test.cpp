// Fonts and scaling as numbers, and the operator login file with its
// password kept as a salted hash.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "pv/ini/ini_file.h"
#include "pv/viewer/core/font_scaling.h"
#include "pv/viewer/core/operator_login.h"
#include "pv/viewer/core/password_hash.h"
#include "temp_folder.h"

namespace pv::viewer {
namespace {

// Checks font sizes, control scaling and password hashing with literal figures, then takes the
// operator login file through loads and saves in a temporary folder. The file tests share one
// fixture: it writes protected values, LoadLoginData brings them into a GlobalState, and
// SaveLoginData puts that state back on disk. A state is first given its defaults with the
// fixture's folder, so that loading and saving meet the file the fixture wrote. Where a value must
// be shown to come from disk, a second, fresh state loads it.
GlobalState StateIn(const std::filesystem::path& folder) {
    GlobalState state;
    InitDefaults(state, {}, folder, std::chrono::system_clock::now());
    return state;
}

TEST(FontForSizeMode, AZeroFirstSizeBecomesNineForGoodOtherSizesPassUnchanged) {
    GlobalState state;
    state.Font = "MS Sans Serif";
    state.FontSize = 0;
    state.FontSize1 = 0;
    state.FontSize2 = 12;
    state.FontWeight = 700;
    state.FontCharSet = 136;
    const ControlFont first = FontForSizeMode(state, 0);
    EXPECT_EQ(first.size, 9.0f);
    // The nine is written back into the state, not just returned for this one call.
    EXPECT_EQ(state.FontSize, 9.0f);
    EXPECT_EQ(first.name, "MS Sans Serif");
    EXPECT_EQ(first.weight, 700);
    EXPECT_EQ(first.charSet, 136);
    // The zero rule does not reach mode 1: FontSize1 is also 0 and comes back as 0.
    EXPECT_EQ(FontForSizeMode(state, 1).size, 0.0f);
    EXPECT_EQ(FontForSizeMode(state, 2).size, 12.0f);
    EXPECT_FALSE(FontForSizeMode(state, 3).size.has_value());  // the size stays
    EXPECT_EQ(FontForSizeMode(state, 3).name, "MS Sans Serif");
}

// One screen density, the ratio it should give, and one control's place before and after scaling.
struct ScaleCase {
    float twipsPerPixel;
    PanelScale ratio;
    ControlPlace designed;
    ControlPlace scaled;
};

class PanelScaling : public ::testing::TestWithParam<ScaleCase> {};

TEST_P(PanelScaling, TheReferencePanelGivesTheRatioThatMovesTheControls) {
    const ScaleCase& c = GetParam();
    // At 15 twips per pixel the panel is 9750 by 7350 and the ratio is 1. At 12 it is 7800 by
    // 5880, which is 0.8 of that on both axes.
    const PanelScale ratio = PanelRatioOf(650 * c.twipsPerPixel, 490 * c.twipsPerPixel);
    // 0.8 has no exact float form, so the ratios may differ in their last bits; the scaled place
    // below must be equal.
    EXPECT_FLOAT_EQ(ratio.X, c.ratio.X);
    EXPECT_FLOAT_EQ(ratio.Y, c.ratio.Y);
    EXPECT_EQ(ScalePlace(c.designed, ratio), c.scaled);
}

INSTANTIATE_TEST_SUITE_P(
    Screens, PanelScaling,
    ::testing::Values(ScaleCase{15, {1, 1}, {1200, 300, 1500, 375}, {1200, 300, 1500, 375}},
                      ScaleCase{12, {0.8f, 0.8f}, {1200, 300, 1500, 375}, {960, 240, 1200, 300}}));

// A tie goes to the even number: 12.5 gives 12 but 13.5 gives 14. Rounding halves up would fail
// the first, cutting off the fraction the second. -2.5 gives -2, where rounding away from zero
// would give -3.
TEST(ListPanelFigures, RoundHalvesToTheEvenNeighbour) {
    EXPECT_EQ(ListPanelFontSize(12.5f), 12);
    EXPECT_EQ(ListPanelFontSize(13.5f), 14);
    EXPECT_EQ(ListPanelFontSize(12), 12);
    EXPECT_EQ(ScaledColumnWidth(70, {0.8f, 0.8f}), 56);
    EXPECT_EQ(ScaledColumnWidth(70, {1, 1}), 70);
    EXPECT_EQ(RoundHalfEven(2.5), 2);
    EXPECT_EQ(RoundHalfEven(3.5), 4);
    EXPECT_EQ(RoundHalfEven(-2.5), -2);
}

TEST(PasswordHash, IsSaltedAndVerifiesOnlyTheSamePassword) {
    const auto first = HashPassword("s3cret");
    const auto second = HashPassword("s3cret");
    // Both results are dereferenced below, so the test has to stop here if either is empty.
    ASSERT_TRUE(first && second);
    EXPECT_NE(*first, *second);  // a fresh salt each time
    EXPECT_EQ(first->find("s3cret"), std::string::npos);
    EXPECT_TRUE(IsPasswordHash(*first));
    EXPECT_TRUE(VerifyPassword("s3cret", *first));
    EXPECT_TRUE(VerifyPassword("s3cret", *second));
    // Letter case and a trailing blank both count; verifying does not trim. Blanks typed around a
    // password must be removed before this call.
    EXPECT_FALSE(VerifyPassword("S3cret", *first));
    EXPECT_FALSE(VerifyPassword("s3cret ", *first));
    EXPECT_FALSE(VerifyPassword("s3cret", "s3cret"));  // clear text is no hash
    EXPECT_FALSE(VerifyPassword("", ""));
}

class LoginFile : public ::testing::Test {
protected:
    testkit::TempFolder folder;
    // The path comes from the same function the program code offers, so the tests do not repeat
    // the file's name.
    std::filesystem::path File() const { return LoginDataPath(folder.path()); }
    // A file as the account page of an older version wrote it: the values
    // in the protected form of the key.
    void WriteOld(const std::vector<std::pair<std::string, std::string>>& values,
                  const std::string& key = std::string(kBuiltInValueKey)) const {
        ini::IniFile ini(File());
        // The folder has to be there before Save writes the file into it.
        std::filesystem::create_directories(File().parent_path());
        for (const auto& [k, v] : values) {
            ini.Write("1", k, v, key);
        }
        // A failed ASSERT leaves only this helper; the calling test runs on and then fails at its
        // own checks.
        ASSERT_TRUE(ini.Save());
    }
};

TEST_F(LoginFile, AnOldPasswordIsReadOnceAndWrittenAsAHashByTheNextSave) {
    // As the checks below show, 1a is the password, 1b the user and 1d the flag for asking at the
    // start.
    WriteOld({{"1a", "s3cret"}, {"1b", "guard"}, {"1c", "0"}, {"1d", "1"}});
    GlobalState state = StateIn(folder.path());
    const LoginLoad load = LoadLoginData(state);
    EXPECT_TRUE(load.complete);
    // The load turns the clear password into a hash in memory; the file holds the old form until
    // the next save.
    EXPECT_TRUE(load.passwordRehashed);
    EXPECT_EQ(state.OperatorUser, "guard");
    EXPECT_EQ(state.CheckPasswordAtStart, 1);
    EXPECT_TRUE(VerifyPassword("s3cret", state.OperatorPassword));

    ASSERT_TRUE(SaveLoginData(state));
    const std::string text = testkit::ReadText(File());
    EXPECT_EQ(text.find("s3cret"), std::string::npos);
    EXPECT_EQ(text.find("guard"), std::string::npos);  // every value protected
    ini::IniFile saved(File());
    ASSERT_TRUE(saved.Load());
    // Reading with the key removes the protection, which shows that a hash lies beneath it and not
    // the clear password.
    EXPECT_TRUE(IsPasswordHash(saved.Read("1", "1a", kBuiltInValueKey)));

    GlobalState again = StateIn(folder.path());
    const LoginLoad reload = LoadLoginData(again);
    EXPECT_TRUE(reload.complete);
    EXPECT_FALSE(reload.passwordRehashed);
    // Hashing again would take a new salt and change the text, so equality proves the stored hash
    // was taken over as it was.
    EXPECT_EQ(again.OperatorPassword, state.OperatorPassword);
    EXPECT_TRUE(VerifyPassword("s3cret", again.OperatorPassword));
}

TEST_F(LoginFile, IsReadableByItsOwnerOnly) {
    GlobalState state = StateIn(folder.path());
    state.OperatorUser = "guard";
    state.OperatorPassword = HashPassword("pw").value();
    state.CheckPasswordAtStart = 0;
    ::umask(022);
    // With a umask of 022 an ordinary new file would typically come out as 0644, so 0600 has to be
    // the work of the save itself.
    ASSERT_TRUE(SaveLoginData(state));
    struct stat info {};
    ASSERT_EQ(::stat(File().c_str(), &info), 0);
    // The mask drops the file type bits that st_mode also carries.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    // A file another tool left readable is made private by the next save.
    ::chmod(File().c_str(), 0644);
    ASSERT_TRUE(SaveLoginData(state));
    ASSERT_EQ(::stat(File().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    // Nothing but a hash is ever stored as the password.
    state.OperatorPassword = "clear";
    EXPECT_FALSE(SaveLoginData(state));
}

struct LoadCase {
    const char* name;
    std::vector<std::pair<std::string, std::string>> values;
    bool complete;
    // Compared only for a complete account; in the other cases the 0 is a filler.
    std::int32_t check;
};

class LoginFileCases : public LoginFile, public ::testing::WithParamInterface<LoadCase> {};

TEST_P(LoginFileCases, AWholeAccountHasAllFourValues) {
    WriteOld(GetParam().values);
    GlobalState state = StateIn(folder.path());
    EXPECT_EQ(LoadLoginData(state).complete, GetParam().complete);
    if (GetParam().complete) {
        EXPECT_EQ(state.CheckPasswordAtStart, GetParam().check);
    }
}

// The flag is read as a leading number: " 1.4x" counts as 1 and "yes" as 0, and neither makes the
// account incomplete. 1c may hold 7 as well as 0, but leaving it out does.
INSTANTIATE_TEST_SUITE_P(
    Files, LoginFileCases,
    ::testing::Values(
        LoadCase{"CheckZero", {{"1a", "p"}, {"1b", "u"}, {"1c", "0"}, {"1d", "0"}}, true, 0},
        LoadCase{
            "CheckOneWithText", {{"1a", "p"}, {"1b", "u"}, {"1c", "7"}, {"1d", " 1.4x"}}, true, 1},
        LoadCase{"CheckNoNumber", {{"1a", "p"}, {"1b", "u"}, {"1c", "0"}, {"1d", "yes"}}, true, 0},
        LoadCase{"WithoutC", {{"1a", "p"}, {"1b", "u"}, {"1d", "1"}}, false, 0},
        LoadCase{"WithoutPassword", {{"1b", "u"}, {"1c", "0"}, {"1d", "1"}}, false, 0},
        LoadCase{"WithoutUser", {{"1a", "p"}, {"1c", "0"}, {"1d", "1"}}, false, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LoginFile, TheValueKeyIsASettingAndAnotherKeyOpensNothing) {
    WriteOld({{"1a", "p"}, {"1b", "u"}, {"1c", "0"}, {"1d", "1"}}, "k9z2");
    GlobalState state = StateIn(folder.path());
    EXPECT_FALSE(LoadLoginData(state).complete);  // the built-in key does not open it
    // The same state is loaded again, so a failed load does not stop a later one with the right
    // key.
    state.ValueKey = "k9z2";
    EXPECT_TRUE(LoadLoginData(state).complete);
    EXPECT_EQ(state.OperatorUser, "u");
}

TEST_F(LoginFile, AMissingFileIsNoAccount) {
    GlobalState state = StateIn(folder.path());
    EXPECT_FALSE(LoadLoginData(state).complete);
    // Without a file the flag is -1, which differs from a stored 0 that turns the question off.
    EXPECT_EQ(state.CheckPasswordAtStart, -1);
}

}  // namespace
}  // namespace pv::viewer
