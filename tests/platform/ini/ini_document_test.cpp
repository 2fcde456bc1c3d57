/*
 * Covers reading INI text into an IniDocument, changing it with Set and writing it back through
 * Serialize. Parsing is lenient: it skips what it cannot use and goes on, while Set is strict and
 * refuses names that would not survive being written. The link between the two is the round trip,
 * in which serialized text must parse to the same content again. Names compare without regard to
 * letter case, and the first of several equal keys in a text wins.
 */
#include "pv/ini/ini_document.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>

namespace pv::ini {
namespace {

// Substitutes a visible marker for an absent key, so that the tests can tell it from a key whose
// value is empty.
std::string ValueOr(const IniDocument& doc, std::string_view section, std::string_view key,
                    std::string_view missing = "<missing>") {
    const auto value = doc.Find(section, key);
    return value ? std::string(*value) : std::string(missing);
}

TEST(IniDocumentParse, ReadsSectionsKeysAndValuesOfHandWrittenFiles) {
    struct Case {
        const char* name;
        // A std::string rather than a C string, because one case has a NUL in its text and gives
        // the length explicitly.
        std::string text;
        std::string section;
        std::string key;
        std::string expected;
    };
    // Two rules meet in the duplicate section case: the second [A] adds j=4 to the first, but its
    // k=3 loses to the earlier k=1. A quoted value loses one enclosing pair of quotes and keeps
    // the blanks inside, while a lone quote stays part of the value. Comment signs count only at
    // the start of a line, so a;b is kept whole.
    const Case cases[] = {
        {"lf endings", "[General]\nID=PelorixPro\nCamCount=2\n", "General", "CamCount", "2"},
        {"crlf endings", "[General]\r\nID=PelorixPro\r\nCamCount=3\r\n", "General", "CamCount",
         "3"},
        {"lone cr endings", "[General]\rCamCount=4\r", "General", "CamCount", "4"},
        {"no final line end", "[General]\nCamCount=5", "General", "CamCount", "5"},
        {"utf-8 bom", "\xEF\xBB\xBF[General]\nID=x\n", "General", "ID", "x"},
        {"blanks trimmed", "  [ General ]  \n\t CamCount \t= \t 6 \t\n", "General", "CamCount",
         "6"},
        {"section case", "[general]\nID=y\n", "GENERAL", "ID", "y"},
        {"key case", "[General]\ncamcount=7\n", "General", "CamCount", "7"},
        {"first key wins", "[General]\nID=first\nID=second\n", "General", "ID", "first"},
        {"duplicate section merges, first key wins", "[A]\nk=1\n[B]\nk=2\n[A]\nk=3\nj=4\n", "A",
         "j", "4"},
        {"value with equals", "[A]\nurl=a=b=c\n", "A", "url", "a=b=c"},
        {"quoted value keeps blanks", "[A]\nname=\"  x  \"\n", "A", "name", "  x  "},
        {"lone quote kept", "[A]\nname=\"abc\n", "A", "name", "\"abc"},
        {"empty value", "[A]\nname=\n", "A", "name", ""},
        {"semicolon comment", "[A]\n;k=1\nk=2\n", "A", "k", "2"},
        {"hash comment", "[A]\n#k=1\nk=3\n", "A", "k", "3"},
        {"semicolon inside value kept", "[A]\nk=a;b\n", "A", "k", "a;b"},
        {"header without bracket", "[A\nk=8\n", "A", "k", "8"},
        {"line without equals ignored", "[A]\ngarbage\nk=9\n", "A", "k", "9"},
        {"keys before any section unreachable", "k=1\n[A]\n", "A", "k", "<missing>"},
        {"missing section", "[A]\nk=1\n", "B", "k", "<missing>"},
        {"missing key", "[A]\nk=1\n", "A", "j", "<missing>"},
        {"nul byte inside value", std::string("[A]\nk=a\0b\n", 10), "A", "k",
         std::string("a\0b", 3)},
    };
    for (const Case& c : cases) {
        const IniDocument doc = IniDocument::Parse(c.text);
        EXPECT_EQ(ValueOr(doc, c.section, c.key), c.expected) << c.name;
    }
}

TEST(IniDocumentParse, ListsSectionsAndEntriesInFileOrder) {
    const IniDocument doc = IniDocument::Parse(
        "k=before\n[Skin]\nSize=1 2\n[Images]\nb=2\na=1\nB=dup\n[]\nx=1\n[skin]\nLook=x\n"
        "[Element Z]\n");
    const std::vector<std::string_view> names = doc.SectionNames();
    // The nameless section is not listed and the repeated "skin" adds no second entry, but
    // "Element Z" is listed although it has no keys.
    EXPECT_EQ(names, (std::vector<std::string_view>{"Skin", "Images", "Element Z"}));
    const auto images = doc.Entries("images");
    // B=dup repeats b in another letter case and is dropped. The x=1 below the nameless header
    // must not fall back into Images either, which would make three entries.
    ASSERT_EQ(images.size(), 2u);
    EXPECT_EQ(images[0].first, "b");
    EXPECT_EQ(images[0].second, "2");
    EXPECT_EQ(images[1].first, "a");
    EXPECT_EQ(doc.Entries("Skin").size(), 2u) << "a repeated section adds its keys to the first";
    EXPECT_TRUE(doc.Entries("Missing").empty());
}

// An overlong line costs only itself: the current section stays open, so after=2 still belongs to
// [A], and SkippedLines() records the loss.
TEST(IniDocumentParse, SkipsOverlongLinesAndGoesOn) {
    std::string text =
        "[A]\nbefore=1\nhuge=" + std::string(kMaxLineLength + 10, 'x') + "\nafter=2\n[B]\nk=3\n";
    const IniDocument doc = IniDocument::Parse(text);
    EXPECT_EQ(ValueOr(doc, "A", "before"), "1");
    EXPECT_EQ(ValueOr(doc, "A", "huge"), "<missing>");
    EXPECT_EQ(ValueOr(doc, "A", "after"), "2");
    EXPECT_EQ(ValueOr(doc, "B", "k"), "3");
    EXPECT_EQ(doc.SkippedLines(), 1u);

    // A line of exactly the limit is still read.
    const std::string at_limit = "k=" + std::string(kMaxLineLength - 2, 'y');
    // "k=" takes two characters, so kMaxLineLength - 2 more reach the limit exactly. Getting the
    // full length back shows that the value was not cut.
    EXPECT_EQ(ValueOr(IniDocument::Parse("[A]\n" + at_limit), "A", "k").size(), kMaxLineLength - 2);
}

TEST(IniDocumentParse, SurvivesArbitraryBytes) {
    // Random buffers made of the characters that steer the parser; run under
    // the sanitizers this catches any read past a buffer.
    const std::string alphabet = std::string("[]=;#\"\r\n\t \0ab\xEF\xBB\xBF", 17);
    // The fixed seed makes each run produce the same buffers, so the round number in a failure
    // message is enough to reproduce it.
    std::mt19937 random(12345);
    for (int round = 0; round < 3000; ++round) {
        std::string text(random() % 200, '\0');
        for (char& c : text) {
            // About a quarter of the bytes are drawn from all 256 values, the rest from the
            // parser's special characters, so that headers, quotes and line ends meet often.
            c = (random() % 4 == 0) ? static_cast<char>(random() % 256)
                                    : alphabet[random() % alphabet.size()];
        }
        const IniDocument doc = IniDocument::Parse(text);
        // Whatever was read serializes into a text that reads back the same.
        const std::string once = doc.Serialize();
        // Compares two serializations, not the input: the random text may hold comments and broken
        // lines that the first pass drops, but a second pass must change nothing more.
        EXPECT_EQ(IniDocument::Parse(once).Serialize(), once) << "round " << round;
    }
}

TEST(IniDocumentWrite, LineBreaksAndNulInValuesNeverStartNewLines) {
    IniDocument doc;
    // The explicit length of 39 keeps the NUL and the X after it; without it the string would end
    // at the NUL.
    const std::string attack = std::string("Lobby\r\nAssign=False\n[General]\rID=Evil\0X", 39);
    ASSERT_TRUE(doc.Set("Cam1", "ServerName", attack));
    ASSERT_TRUE(doc.Set("Cam1", "Assign", "True"));
    ASSERT_TRUE(doc.Set("General", "ID", "PelorixPro"));

    const std::string text = doc.Serialize();
    EXPECT_EQ(text.find('\0'), std::string::npos);
    const IniDocument back = IniDocument::Parse(text);
    // Had the line feed been written as it stands, the embedded Assign=False could have been read
    // as a line of its own in Cam1 and changed this setting.
    EXPECT_EQ(ValueOr(back, "Cam1", "Assign"), "True");
    EXPECT_EQ(ValueOr(back, "General", "ID"), "PelorixPro");
    // Each CR, LF and NUL becomes one blank, which is why the CR LF pair leaves two after Lobby.
    EXPECT_EQ(ValueOr(back, "Cam1", "ServerName"), "Lobby  Assign=False [General] ID=Evil X");
    EXPECT_EQ(back.SectionCount(), 2u);
}

// Parsing trims outer blanks and strips one pair of quotes, so values that begin or end with
// blanks, or already carry quotes, must be written in a form that survives both.
TEST(IniDocumentWrite, ValuesReadBackAsWritten) {
    const std::string values[] = {
        "",    "plain",   "  leading", "trailing  ", "\tboth ", "\"quoted\"", "\"",        "a\"b",
        "x\"", "=starts", ";starts",   "[starts]",   "#x",      "ünïcödé ₤",  "a = b ; c", "\" \""};
    for (const std::string& value : values) {
        IniDocument doc;
        ASSERT_TRUE(doc.Set("S", "k", value));
        EXPECT_EQ(ValueOr(IniDocument::Parse(doc.Serialize()), "S", "k"), value) << value;
    }
}

TEST(IniDocumentWrite, RejectsNamesThatCannotBeOneLine) {
    IniDocument doc;
    // Each pair would read back differently or not at all: a "]" ends the header early, a "=" ends
    // the key, a leading "[", ";" or "#" turns the line into a header or comment, and outer blanks
    // are trimmed.
    const std::pair<const char*, const char*> bad[] = {
        {"", "k"},   {"S", ""},   {"S]x", "k"}, {"S\n", "k"}, {"S", "k=v"}, {"S", "k\r"},
        {"S", "[k"}, {"S", ";k"}, {"S", "#k"},  {" S", "k"},  {"S", " k"},
    };
    for (const auto& [section, key] : bad) {
        EXPECT_FALSE(doc.Set(section, key, "v")) << section << " / " << key;
    }
    // A refused Set must leave no trace, not even an empty section for a valid section name with a
    // bad key.
    EXPECT_EQ(doc.SectionCount(), 0u);
    EXPECT_TRUE(doc.Set("S", "k", "v"));
    EXPECT_TRUE(doc.Set("s", "K", "w"));  // the same key, other letter case
    // The second Set replaces the value but keeps the spelling first used for section and key.
    EXPECT_EQ(doc.Serialize(), "[S]\r\nk=w\r\n");
}

}  // namespace
}  // namespace pv::ini
