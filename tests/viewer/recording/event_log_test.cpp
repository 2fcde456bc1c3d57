/*
 * Drives the event log through the started viewer: AddEvent puts rows into the list of a display
 * position, and the rows reach a day's file when the list fills up, when the program closes or
 * when SaveLog is called. The tests read those files back and compare them with the rows left on
 * screen. File names depend on the harness clock, so the expected path is built from the same
 * Runtime().Now().
 */
#include <gtest/gtest.h>

#include <QTreeWidget>

#include <fstream>
#include <sstream>

#include "live_fixture.h"
#include "viewer/core/forms/frm_main.h"
#include "viewer/recording/event_log_lines.h"

namespace pv::viewer::test {
namespace {

class EventLogTest : public LiveFixture {
protected:
    void SetUp() override { StartQuiet(12, nullptr); }
    RecordingServices& Recording() { return *App().Services().recording; }
    int Rows(int position) { return App().Form().lvLogList(position).topLevelItemCount(); }
    std::filesystem::path DayFile(int position) {
        return data.path() / "Log" / ("Cam" + std::to_string(position) + "Log") /
               EventLogFileName(Runtime().Now());
    }
    // Splits at CR LF only and reads in binary, so the line ends are checked as stored. A file
    // that is missing reads as no lines, just like an empty one.
    std::vector<std::string> Lines(const std::filesystem::path& file) {
        std::ifstream in(file, std::ios::binary);
        std::stringstream all;
        all << in.rdbuf();
        std::vector<std::string> lines;
        std::string text = all.str();
        for (std::size_t at = 0; at < text.size();) {
            const std::size_t end = text.find("\r\n", at);
            if (end == std::string::npos) {
                // A last piece without its line end is marked, so an exact comparison of that line
                // fails.
                lines.push_back("UNTERMINATED:" + text.substr(at));
                break;
            }
            lines.push_back(text.substr(at, end - at));
            at = end + 2;
        }
        return lines;
    }
    void CloseProgram() { App().Main().CloseMainWindow(); }
};

TEST_F(EventLogTest, FullListSavesItsOldestHundred) {
    for (int i = 1; i <= 499; ++i) {
        Recording().AddEvent(2, "event " + std::to_string(i));
    }
    EXPECT_EQ(Rows(2), 499);
    // Up to 499 rows nothing is written, not even the folder.
    EXPECT_FALSE(std::filesystem::exists(data.path() / "Log"));
    Recording().AddEvent(2, "event 500");
    // The 500th row triggers the save: 500 - 100 = 400 rows stay, and event 101 becomes the first.
    EXPECT_EQ(Rows(2), 400);
    const std::vector<std::string> lines = Lines(DayFile(2));
    ASSERT_EQ(lines.size(), 100u);
    const std::string date = EventDateText(Runtime().Now());
    EXPECT_EQ(lines.front(), date + "     127.0.0.2     event 1");
    EXPECT_EQ(lines.back(), date + "     127.0.0.2     event 100");
    EXPECT_EQ(App().Form().lvLogList(2).topLevelItem(0)->text(2).toStdString(), "event 101");
}

TEST_F(EventLogTest, ExitAppendsEveryListsRowsToTheDaysFiles) {
    const std::filesystem::path file = DayFile(10);
    std::filesystem::create_directories(file.parent_path());
    // A line already in the file must survive, so 1 + 2 rows gives three lines.
    std::ofstream(file, std::ios::binary) << "earlier line\r\n";
    Recording().AddEvent(10, "first");
    Recording().AddEvent(10, "second");
    Recording().AddEvent(3, "third");
    CloseProgram();
    EXPECT_EQ(Lines(file).size(), 3u);
    EXPECT_EQ(Lines(file)[0], "earlier line");
    EXPECT_EQ(Lines(file)[2].substr(Lines(file)[2].size() - 6), "second");
    EXPECT_EQ(Lines(DayFile(3)).size(), 1u);
    // Lists without rows make no folder and no file.
    EXPECT_FALSE(std::filesystem::exists(DayFile(1).parent_path()));
    EXPECT_FALSE(std::filesystem::exists(DayFile(12).parent_path()));
}

TEST_F(EventLogTest, LineBreakInAnEventTextForgesNoLine) {
    // The address carries a line feed too, so both fields are covered by the single-line check
    // below.
    State().Cameras(4).IPAddress = "127.0.0.4\n";
    Recording().AddEvent(4, "Disconnected\r\n2026-01-01 00:00:00     6.6.6.6     Forged");
    CloseProgram();
    const std::vector<std::string> lines = Lines(DayFile(4));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("Disconnected  2026-01-01"), std::string::npos);
}

TEST_F(EventLogTest, RowsGoToTheDisplayPositionOfTheSlot) {
    // CameraOrder is indexed by position and holds the slot, so slot 9 now shows at position 5.
    State().CameraOrder(5) = 9;
    State().CameraOrder(9) = 5;
    Recording().AddEvent(9, "moved");
    EXPECT_EQ(Rows(5), 1);
    EXPECT_EQ(Rows(9), 0);
    // A slot at no position 1 to 16 adds nothing.
    State().CameraOrder(5) = 5;
    Recording().AddEvent(9, "nowhere");
    for (int position = 1; position <= 16; ++position) {
        // Position 5 still has the row from before; slot 9 is no longer in the order, so no list
        // gains one.
        EXPECT_EQ(Rows(position), position == 5 ? 1 : 0) << position;
    }
}

TEST_F(EventLogTest, SaveOfMoreRowsThanTheListHoldsWritesNoLine) {
    Recording().AddEvent(6, "only");
    Recording().SaveLog(6, 2);
    // Checked first because Lines would also be empty for a missing file: asking for 2 rows of 1
    // creates the file but writes nothing.
    ASSERT_TRUE(std::filesystem::exists(DayFile(6)));
    EXPECT_TRUE(Lines(DayFile(6)).empty());
    Recording().SaveLog(6, 1);
    EXPECT_EQ(Lines(DayFile(6)).size(), 1u);
    EXPECT_EQ(Rows(6), 1);  // saving removes nothing
}

TEST_F(EventLogTest, WithoutTheLogFolderTheDaysFileIsInTheDataFolder) {
    // A file where the folder Log should be: the folders cannot be made.
    std::ofstream(data.path() / "Log") << "in the way";
    Recording().AddEvent(7, "fallback");
    Recording().AddEvent(8, "shared");
    Recording().SaveLog(7, 1);
    Recording().SaveLog(8, 1);
    // Without a folder per position, both saves append to one file, in the order they were made.
    const std::vector<std::string> lines = Lines(data.path() / EventLogFileName(Runtime().Now()));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[1].find("shared"), std::string::npos);
}

}  // namespace
}  // namespace pv::viewer::test
