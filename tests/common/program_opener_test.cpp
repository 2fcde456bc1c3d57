// Opening a recording with its associated program, with an opener program made by the test that
// records the arguments it was started with, so no desktop is needed.

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "pv/common/program_opener.h"
#include "temp_folder.h"

namespace pv::common {
namespace {

namespace fs = std::filesystem;

class ProgramOpenerTest : public ::testing::Test {
protected:
    // An opener that writes each argument, NUL-terminated, to argv.bin and exits with `code`.
    fs::path MakeOpener(int code, const std::string& extra = "") {
        const fs::path script = dir_ / ("opener-" + std::to_string(code) + ".sh");
        std::ofstream out(script);
        out << "#!/bin/sh\n"
            << extra << "printf '%s\\0' \"$@\" > '" << (dir_ / "argv.bin").string() << "'\n"
            << "exit " << code << "\n";
        out.close();
        fs::permissions(script, fs::perms::owner_all);
        return script;
    }

    std::vector<std::string> RecordedArguments() const {
        std::ifstream in(dir_ / "argv.bin", std::ios::binary);
        std::vector<std::string> args;
        std::string arg;
        while (std::getline(in, arg, '\0')) {
            args.push_back(arg);
        }
        return args;
    }

    fs::path MakeFile(const std::string& name) {
        const fs::path file = dir_ / name;
        std::ofstream(file) << "RIFF";
        return file;
    }

    testkit::TempFolder folder_;
    const fs::path& dir_ = folder_.path();
};

TEST_F(ProgramOpenerTest, PassesTheWholePathAsOneArgumentWithoutAShell) {
    AssociatedProgramOpener opener(MakeOpener(0));
    // Camera names go into recording paths: none of these characters may reach a shell.
    const std::vector<std::string> names = {
        "CAM1_Hall 2026-05-17 10.20.30.avi",
        "CAM2_it's \"quoted\" $(touch INJECTED) `touch INJECTED`; touch INJECTED.avi",
        "CAM3_a|b&c>d<e*f?g[h].avi",
        "-CAM4_starts with a dash.avi",
        "CAM5_line\nbreak\ttab.avi",
        "CAM6_\xc3\xa9t\xc3\xa9.avi",
    };
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const fs::path file = MakeFile(name);
        fs::remove(dir_ / "argv.bin");
        EXPECT_EQ(opener.OpenWithAssociatedProgram(file), OpenOutcome::Opened);
        const std::vector<std::string> args = RecordedArguments();
        ASSERT_EQ(args.size(), 1u);
        EXPECT_EQ(args[0], file.string());
        EXPECT_EQ(args[0].front(), '/');
    }
    EXPECT_FALSE(fs::exists(dir_ / "INJECTED"));
    EXPECT_FALSE(fs::exists("INJECTED"));
}

TEST_F(ProgramOpenerTest, RelativePathBecomesAbsolute) {
    AssociatedProgramOpener opener(MakeOpener(0));
    const fs::path file = MakeFile("-rec.avi");
    const fs::path before = fs::current_path();
    fs::current_path(dir_);
    const OpenOutcome outcome = opener.OpenWithAssociatedProgram("-rec.avi");
    fs::current_path(before);
    EXPECT_EQ(outcome, OpenOutcome::Opened);
    const std::vector<std::string> args = RecordedArguments();
    ASSERT_EQ(args.size(), 1u);
    EXPECT_EQ(fs::path(args[0]), file);
}

TEST_F(ProgramOpenerTest, OurDescriptorsAreNotPassedOn) {
    // A descriptor of ours (a recording being written, a camera socket) below 10, where the
    // shell running the opener keeps none of its own.
    const int file =
        ::open((dir_ / "recording-being-written.avi").c_str(), O_WRONLY | O_CREAT, 0600);
    ASSERT_GE(file, 0);
    const int fd = ::fcntl(file, F_DUPFD, 5);
    ::close(file);
    ASSERT_GE(fd, 5);
    ASSERT_LT(fd, 10);
    const std::string probe = "/proc/$$/fd/" + std::to_string(fd);
    AssociatedProgramOpener opener(MakeOpener(0, "if [ -e " + probe + " ]; then echo leaked > '" +
                                                     (dir_ / "leak.txt").string() + "'; fi\n"));
    EXPECT_EQ(opener.OpenWithAssociatedProgram(MakeFile("rec.avi")), OpenOutcome::Opened);
    ::close(fd);
    EXPECT_FALSE(fs::exists(dir_ / "leak.txt")) << "descriptor " << fd << " reached the opener";
}

TEST_F(ProgramOpenerTest, OutcomesTheCallerTurnsIntoMessages) {
    const fs::path file = MakeFile("rec.avi");
    struct Case {
        const char* what;
        fs::path opener;
        fs::path file;
        OpenOutcome outcome;
    };
    const std::vector<Case> cases = {
        {"missing file", MakeOpener(0), dir_ / "gone.avi", OpenOutcome::FileMissing},
        {"a folder is no file", MakeOpener(0), dir_, OpenOutcome::FileMissing},
        {"no associated program", MakeOpener(3), file, OpenOutcome::NoAssociatedProgram},
        {"opener reports the file gone", MakeOpener(2), file, OpenOutcome::FileMissing},
        {"the program failed", MakeOpener(4), file, OpenOutcome::StartFailed},
        {"no opener installed", dir_ / "no-such-opener", file, OpenOutcome::NoAssociatedProgram},
        {"opener not found on PATH", "pv-no-such-opener-program", file,
         OpenOutcome::NoAssociatedProgram},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AssociatedProgramOpener opener(c.opener);
        EXPECT_EQ(opener.OpenWithAssociatedProgram(c.file), c.outcome);
    }
    // A file that exists but cannot be run.
    const fs::path notRunnable = dir_ / "not-runnable";
    std::ofstream(notRunnable) << "#!/bin/sh\nexit 0\n";
    fs::permissions(notRunnable, fs::perms::owner_read);
    AssociatedProgramOpener broken(notRunnable);
    EXPECT_EQ(broken.OpenWithAssociatedProgram(file), OpenOutcome::StartFailed);
}

TEST_F(ProgramOpenerTest, AnOpenerThatKeepsRunningCountsAsOpened) {
    // Some openers run the program themselves and only return when it ends. The wait for the
    // verdict is bounded: what such an opener reports after it is not the outcome.
    AssociatedProgramOpener opener(MakeOpener(4, "sleep 1\n"), std::chrono::milliseconds(100));
    EXPECT_EQ(opener.OpenWithAssociatedProgram(MakeFile("rec.avi")), OpenOutcome::Opened);
}

// A camera's web page: the address reaches the opener as one argument, untouched, and text
// that is no web address starts nothing.
TEST_F(ProgramOpenerTest, OpensWebAddressesOnlyAsOneArgument) {
    AssociatedProgramOpener opener(MakeOpener(0));
    const std::vector<std::string> opened = {
        "http://192.168.1.20:80",
        "HTTPS://cam.example:8443/a b;$(touch INJECTED)|`x`",
    };
    for (const std::string& address : opened) {
        SCOPED_TRACE(address);
        fs::remove(dir_ / "argv.bin");
        EXPECT_EQ(opener.OpenWebAddress(address), OpenOutcome::Opened);
        EXPECT_EQ(RecordedArguments(), std::vector<std::string>{address});
    }
    EXPECT_FALSE(fs::exists(dir_ / "INJECTED"));
    fs::remove(dir_ / "argv.bin");
    const fs::path file = MakeFile("page.html");
    for (const std::string& refused :
         {std::string(), std::string("http://"), std::string("--help"), file.string(),
          "file://" + file.string(), std::string("ftp://192.168.1.20"),
          std::string(" http://192.168.1.20")}) {
        SCOPED_TRACE(refused);
        EXPECT_EQ(opener.OpenWebAddress(refused), OpenOutcome::StartFailed);
    }
    EXPECT_FALSE(fs::exists(dir_ / "argv.bin")) << "the opener was started";
    AssociatedProgramOpener missing(dir_ / "no-such-opener");
    EXPECT_EQ(missing.OpenWebAddress("http://10.0.0.1:80"), OpenOutcome::NoAssociatedProgram);
}

}  // namespace
}  // namespace pv::common
