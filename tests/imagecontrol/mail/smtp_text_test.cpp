/*
 * Checks the client's text rules without a server: reading reply lines, splitting recipient lists,
 * extracting addresses, writing the date and mapping results to events. Splitting and extracting
 * build on each other, since the first leaves blanks that the second skips. The date test changes
 * the process-wide time zone and puts it back at its end.
 */
#include "imagecontrol/mail/smtp_text.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include "imagecontrol/mail/mail_events.h"

namespace pv::mail {
namespace {

TEST(SmtpText, ReplyLines) {
    EXPECT_TRUE(IsContinuationLine("250-PIPELINING\r\n"));
    EXPECT_FALSE(IsContinuationLine("250 OK\r\n"));
    EXPECT_FALSE(IsContinuationLine("250"));
    EXPECT_EQ(ReplyCodeOf("250 OK\r\n"), 250);
    EXPECT_EQ(ReplyCodeOf("354\r\n"), 354);
    EXPECT_EQ(ReplyCodeOf("ok 250"), 0);
    // Digits are read up to the first other character, so a damaged code gives a small number and
    // leading text gives 0.
    EXPECT_EQ(ReplyCodeOf("2x0 odd"), 2);
}

TEST(SmtpText, RecipientListsSplitAtLineEndsTabsAndCommas) {
    // The blank after the comma stays in the entry. Empty entries between separators are dropped,
    // as the next check shows.
    EXPECT_EQ(SplitRecipients("a@x.org, b@y.org"),
              (std::vector<std::string>{"a@x.org", " b@y.org"}));
    EXPECT_EQ(SplitRecipients("a@x.org\r\n\tb@y.org,,c@z.org\n"),
              (std::vector<std::string>{"a@x.org", "b@y.org", "c@z.org"}));
    // A comma inside a quoted display name still splits the list.
    EXPECT_EQ(SplitRecipients("\"Doe, Jane\" <jane@x.org>"),
              (std::vector<std::string>{"\"Doe", " Jane\" <jane@x.org>"}));
    EXPECT_TRUE(SplitRecipients("").empty());
    EXPECT_TRUE(SplitRecipients(",\r\n\t").empty());
}

TEST(SmtpText, ExtractAddressTakesTheBracketedAddressOrTheFirstWord) {
    struct Case {
        std::string_view text;
        std::optional<std::string> address;
    };
    // "ab" is too short to be examined and gives no value, while three blanks are examined and
    // give an empty address.
    const Case cases[] = {
        {"Jane Doe <jane@x.org>", "jane@x.org"},
        {"\"Doe <staff>\" <jane@x.org>", "jane@x.org"},  // '<' in quotes is skipped
        {"   jane@x.org trailing words", "jane@x.org"},
        {"<jane@x.org", "jane@x.org"},
        {"ab", std::nullopt},
        {"   ", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ExtractAddress(c.text), c.address) << c.text;
    }
    EXPECT_EQ(ExtractAddress("<" + std::string(1000, 'a') + ">"), std::string(1000, 'a'));
    EXPECT_EQ(ExtractAddress("<" + std::string(1001, 'a') + ">"), "");  // does not fit
}

// The zone of the Date header follows the local time zone, daylight saving
// included.
TEST(SmtpText, DateCarriesTheLocalZone) {
    const char* old = std::getenv("TZ");
    const std::string saved = old != nullptr ? old : "";
    struct Case {
        const char* zone;
        std::time_t when;
        const char* date;
    };
    // In a TZ string the sign is reversed: "IST-5:30" lies east of UTC and prints +0530.
    // 1678000089 is 07:08:09 UTC, hence 12:38:09 there. On 5 March the EST5EDT rule, which starts
    // on the second Sunday, still gives -0500.
    const Case cases[] = {
        {"IST-5:30", 1678000089, "Sun, 05 Mar 2023 12:38:09 +0530"},
        {"EST5EDT,M3.2.0,M11.1.0", 1688713689, "Fri, 07 Jul 2023 03:08:09 -0400"},
        {"EST5EDT,M3.2.0,M11.1.0", 1678000089, "Sun, 05 Mar 2023 02:08:09 -0500"},
        {"UTC0", 1678000089, "Sun, 05 Mar 2023 07:08:09 +0000"},
        {"NST3:30", 1678000089, "Sun, 05 Mar 2023 03:38:09 -0330"},
    };
    for (const Case& c : cases) {
        ::setenv("TZ", c.zone, 1);
        ::tzset();
        EXPECT_EQ(MailDate(c.when), c.date) << c.zone;
    }
    if (old != nullptr) {
        ::setenv("TZ", saved.c_str(), 1);
    } else {
        ::unsetenv("TZ");
    }
    ::tzset();
}

TEST(MailEvents, EveryMappedResultHasItsEvent) {
    // The last four rows have no event of their own and get 17.
    const std::pair<int, int> table[] = {
        {100, 41}, {6, 42},  {54, 43},  {145, 44}, {1, 45},  {79, 46}, {80, 47},
        {5, 48},   {19, 49}, {106, 50}, {81, 51},  {35, 52}, {12, 53}, {67, 54},
        {52, 55},  {98, 56}, {22, 57},  {82, 17},  {83, 17}, {0, 17},  {-1, 17},
    };
    for (const auto& [result, event] : table) {
        EXPECT_EQ(MailResultEvent(result), event) << result;
    }
}

}  // namespace
}  // namespace pv::mail
