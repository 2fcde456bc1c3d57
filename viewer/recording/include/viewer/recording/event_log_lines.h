// The event log's text forms: the date column, the line of one row in the
// day's file, the file's name and the folders. Pure logic.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>

namespace pv::viewer {

// The one text form of a local date and time in the event lists and files:
// "YYYY-MM-DD HH:MM:SS".
std::string EventDateText(std::chrono::system_clock::time_point when);

// "0" and the digit for 1 to 9, else the number's decimal text.
std::string TwoDigits(int value);

// One line of the day's file (without its line end): date, five blanks,
// address, five blanks, event. A carriage return or line feed inside a field
// is written as a blank, so that no text can add a line of its own.
std::string EventLogLine(const std::string& date, const std::string& address,
                         const std::string& event);

// The day's file name: year, month, day, ".Log" (local date of `when`).
std::string EventLogFileName(std::chrono::system_clock::time_point when);

// The position's folder: <data folder>/Log/Cam<n>Log.
std::filesystem::path EventLogFolder(const std::filesystem::path& dataFolder, int position);

// The line in the file's code page (Windows-1252; characters it lacks become "?").
std::string ToAnsi(const std::string& utf8);

}  // namespace pv::viewer
