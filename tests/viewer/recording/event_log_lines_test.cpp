/*
 * Pins the pure text rules behind the event log: how a line is joined and kept to one line, how
 * numbers are padded, how a day's file and folder are named, and how text is encoded. Times are
 * passed in, so no running viewer is needed.
 */
#include <gtest/gtest.h>

#include "local_clock.h"
#include "viewer/recording/event_log_lines.h"

namespace pv::viewer {
namespace {

using testkit::LocalClock;

TEST(EventLogLine, FieldsJoinedByFiveBlanks) {
    EXPECT_EQ(EventLogLine("2026-12-17 11:20:00", "127.0.0.1", "Connected"),
              "2026-12-17 11:20:00     127.0.0.1     Connected");
    // Empty fields still keep both separators: two times five blanks gives ten.
    EXPECT_EQ(EventLogLine("", "", ""), "          ");
}

// A carriage return or line feed in any field would start a line of its own
// in the file: each becomes a blank.
TEST(EventLogLine, LineBreaksInsideFieldsBecomeBlanks) {
    const std::string line =
        EventLogLine("2026-12-17 11:20:00", "10.0.0.1\r\n",
                     "Connected\r\n2026-12-17 11:21:00     1.2.3.4     Forged");
    EXPECT_EQ(line.find('\r'), std::string::npos);
    EXPECT_EQ(line.find('\n'), std::string::npos);
    // Each break character becomes one blank, so the address is followed by 2 + 5 = 7 blanks.
    EXPECT_EQ(line,
              "2026-12-17 11:20:00     10.0.0.1       Connected  2026-12-17 11:21:00     1.2.3.4"
              "     Forged");
}

TEST(TwoDigits, LeadingZeroOnlyForOneToNine) {
    EXPECT_EQ(TwoDigits(1), "01");
    EXPECT_EQ(TwoDigits(9), "09");
    // Zero stays a single digit, and longer numbers are not cut: 2024 keeps all four.
    EXPECT_EQ(TwoDigits(0), "0");
    EXPECT_EQ(TwoDigits(10), "10");
    EXPECT_EQ(TwoDigits(2024), "2024");
}

TEST(EventLogFile, NameAndFolderByDateAndPosition) {
    EXPECT_EQ(EventLogFileName(LocalClock(2026, 3, 7, 23, 59, 59)), "20260307.Log");
    EXPECT_EQ(EventLogFileName(LocalClock(2026, 12, 17, 0, 0, 0)), "20261217.Log");
    EXPECT_EQ(EventDateText(LocalClock(2026, 3, 7, 8, 5, 9)), "2026-03-07 08:05:09");
    // The position in the folder name is not padded, unlike month and day in the file name.
    EXPECT_EQ(EventLogFolder("/opt/pv", 3), std::filesystem::path("/opt/pv/Log/Cam3Log"));
    EXPECT_EQ(EventLogFolder("/opt/pv", 12), std::filesystem::path("/opt/pv/Log/Cam12Log"));
}

TEST(EventLogFile, TextInTheFilesCodePage) {
    // The two UTF-8 bytes C3 A9 become the single byte E9.
    EXPECT_EQ(ToAnsi("Caf\xC3\xA9"), "Caf\xE9");
    EXPECT_EQ(ToAnsi("plain"), "plain");
}

}  // namespace
}  // namespace pv::viewer
