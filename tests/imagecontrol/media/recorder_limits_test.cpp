// The recording at the limits of its disk: on a small disk of the test's
// own, the reserve and a full disk each end the recording once, with a whole
// file, the request cleared and the status back to 2; a child process under
// a file-size limit sees its write fail instead of dying of SIGXFSZ. Every
// file is read back by ffprobe and decoded by ffmpeg.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <sstream>

#include "recorder_fixture.h"
#include "small_disk.h"

namespace pv::imagecontrol::media::recorder_test {
namespace {

constexpr int32_t kFailed = kNotOpened;  // the file could not be opened or written

class RecorderDiskTest : public RecorderTest {
protected:
    void SetUp() override {
        RecorderTest::SetUp();
        try {
            disk = std::make_unique<testkit::SmallDisk>(3 * 1048576);
        } catch (const std::exception& e) {
            GTEST_SKIP() << "no small disk can be made here: " << e.what();
        }
        control.SetFolder(disk->path());
    }

    std::size_t FilesOnDisk() const {
        return static_cast<std::size_t>(
            std::distance(fs::directory_iterator(disk->path()), fs::directory_iterator()));
    }

    std::unique_ptr<testkit::SmallDisk> disk;
};

TEST_F(RecorderDiskTest, TheReserveEndsTheRecordingOnceWithAWholeFile) {
    control.reserve = 2;  // MB of the 3 MB disk
    Make();
    control.StartRecording();
    uint32_t elapsed = RecordUntilItEnds();
    ASSERT_EQ(control.fileOpen.load(), 0) << "the reserve ended the recording";
    EXPECT_EQ(Events(), (std::vector<int32_t>{kOpened, kDiskLow}));
    EXPECT_EQ(control.request.load(), 0);
    EXPECT_EQ(control.status.load(), 2);
    EXPECT_LT(disk->freeBytes(), 2u * 1048576);
    EXPECT_GT(disk->freeBytes(), 1u * 1048576) << "nothing written past the reserve";
    const std::vector<ClosedRecording> closed = recorder->closedRecordings();
    ASSERT_EQ(closed.size(), 1u);
    EXPECT_GT(closed[0].frames, 20u);
    ExpectRecording(closed[0].file, closed[0].frames);

    // Further pictures change nothing until the host asks again.
    for (int i = 0; i < 20; ++i) {
        elapsed += 40;
        EXPECT_TRUE(FrameAt(elapsed, i));
    }
    EXPECT_EQ(Events().size(), 2u);
    EXPECT_EQ(FilesOnDisk(), 1u);

    // Asked again with no more free space than the reserve: no file opens,
    // and the host is told with every picture while it keeps asking.
    ClearEvents();
    control.reserve = 3;
    control.StartRecording();
    FrameAt(elapsed + 1000);
    FrameAt(elapsed + 1100);
    EXPECT_EQ(Events(), (std::vector<int32_t>{kDiskLow, kDiskLow}));
    EXPECT_EQ(control.fileOpen.load(), 0);
    EXPECT_EQ(FilesOnDisk(), 1u);
}

TEST_F(RecorderDiskTest, AFullDiskEndsTheRecordingOnceWithAWholeFile) {
    control.reserve = 0;
    Make();
    control.StartRecording();
    uint32_t elapsed = RecordUntilItEnds();
    ASSERT_EQ(control.fileOpen.load(), 0) << "the full disk ended the recording";
    EXPECT_EQ(Events(), (std::vector<int32_t>{kOpened, kFailed}));
    EXPECT_EQ(control.request.load(), 0);
    EXPECT_EQ(control.status.load(), 2);
    const std::vector<ClosedRecording> closed = recorder->closedRecordings();
    ASSERT_EQ(closed.size(), 1u);
    EXPECT_GT(closed[0].frames, 50u);
    ExpectRecording(closed[0].file, closed[0].frames);

    // No file for every further picture, and nothing posted.
    for (int i = 0; i < 20; ++i) {
        elapsed += 40;
        FrameAt(elapsed, i);
    }
    EXPECT_EQ(Events().size(), 2u);
    EXPECT_EQ(FilesOnDisk(), 1u);

    // The host asks again with one page of the disk left: room for no
    // picture. The attempt fails once and leaves no file behind.
    const uint64_t free = disk->freeBytes();
    ASSERT_GT(free, 4096u);
    std::ofstream(disk->path() / "filler", std::ios::binary)
        << std::string(static_cast<std::size_t>(free - 4096), 'x');
    ASSERT_EQ(disk->freeBytes(), 4096u);
    ClearEvents();
    control.StartRecording();
    for (int i = 0; i < 5; ++i) {
        elapsed += 40;
        FrameAt(elapsed, i);
    }
    EXPECT_EQ(Events(), std::vector<int32_t>{kFailed});
    EXPECT_EQ(control.request.load(), 0);
    EXPECT_EQ(control.status.load(), 2);
    EXPECT_EQ(control.fileOpen.load(), 0);
    EXPECT_EQ(FilesOnDisk(), 2u) << "the recording and the filler only";
    ExpectRecording(closed[0].file, closed[0].frames);
}

// What the child process of the file-size test reports through its pipe.
struct ChildReport {
    std::vector<int32_t> events;
    int32_t status = -1;
    int32_t request = -1;
    int32_t fileOpen = -1;
    std::vector<ClosedRecording> closed;
};

std::string Describe(const ChildReport& r) {
    std::ostringstream out;
    out << r.status << ' ' << r.request << ' ' << r.fileOpen << ' ' << r.events.size() << ' ';
    for (const int32_t e : r.events) {
        out << e << ' ';
    }
    out << r.closed.size() << '\n';
    for (const ClosedRecording& c : r.closed) {
        out << c.frames << ' ' << c.file.string() << '\n';
    }
    return out.str();
}

ChildReport Parse(const std::string& text) {
    std::istringstream in(text);
    ChildReport r;
    std::size_t events = 0;
    std::size_t closed = 0;
    in >> r.status >> r.request >> r.fileOpen >> events;
    r.events.resize(events);
    for (int32_t& e : r.events) {
        in >> e;
    }
    in >> closed;
    for (std::size_t i = 0; i < closed && in; ++i) {
        ClosedRecording c;
        std::string path;
        in >> c.frames;
        in.ignore(1);
        std::getline(in, path);
        c.file = path;
        r.closed.push_back(c);
    }
    return r;
}

TEST_F(RecorderTest, AFileSizeLimitEndsTheRecordingInsteadOfTheProcess) {
    constexpr rlim_t kLimit = 400000;
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The child records under the limit and reports; nothing of the
        // test framework runs here.
        ::close(pipeFds[0]);
        const rlimit limit{kLimit, RLIM_INFINITY};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) {
            ::_exit(3);
        }
        Make();
        control.StartRecording();
        RecordUntilItEnds();
        ChildReport report;
        report.events = Events();
        report.status = control.status.load();
        report.request = control.request.load();
        report.fileOpen = control.fileOpen.load();
        report.closed = recorder->closedRecordings();
        recorder.reset();
        const std::string text = Describe(report);
        const bool sent =
            ::write(pipeFds[1], text.data(), text.size()) == static_cast<ssize_t>(text.size());
        ::_exit(sent ? 0 : 4);
    }
    ::close(pipeFds[1]);
    std::string text;
    char buffer[512];
    for (ssize_t n; (n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;) {
        text.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(pipeFds[0]);
    int waitStatus = 0;
    ASSERT_EQ(::waitpid(child, &waitStatus, 0), child);
    ASSERT_FALSE(WIFSIGNALED(waitStatus))
        << "the recording process died of signal " << WTERMSIG(waitStatus);
    ASSERT_TRUE(WIFEXITED(waitStatus));
    ASSERT_EQ(WEXITSTATUS(waitStatus), 0);

    const ChildReport report = Parse(text);
    EXPECT_EQ(report.events, (std::vector<int32_t>{kOpened, kFailed})) << text;
    EXPECT_EQ(report.status, 2);
    EXPECT_EQ(report.request, 0);
    EXPECT_EQ(report.fileOpen, 0);
    ASSERT_EQ(report.closed.size(), 1u) << text;
    const ClosedRecording& file = report.closed[0];
    EXPECT_LE(fs::file_size(file.file), kLimit);
    EXPECT_GT(file.frames, 3u);
    ExpectRecording(file.file, file.frames);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1)
        << "no file for every further picture";
}

}  // namespace
}  // namespace pv::imagecontrol::media::recorder_test
