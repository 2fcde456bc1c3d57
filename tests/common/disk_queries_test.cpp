// The free-space query on small file systems of fixed size, made by the test in a private
// mount namespace so that nothing outside the test sees them.

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "pv/common/disk_queries.h"

namespace pv::common {
namespace {

namespace fs = std::filesystem;

constexpr std::uint64_t kMiB = 1024 * 1024;

// What the child process saw inside its mount namespace.
struct Report {
    int setupErrno = 0;  // non-zero: the namespace or the mount could not be made
    int step = 0;        // which setup step failed
    std::array<DiskFreeSpaceResult, 6> results{};
    std::array<int, 6> errors{};
};

fs::path MakeTempDir() {
    std::string templ = (fs::temp_directory_path() / "pv-disk-XXXXXX").string();
    if (mkdtemp(templ.data()) == nullptr) {
        return {};
    }
    return templ;
}

// Runs `body` in a forked child that has its own mount namespace with a tmpfs of `size` on a
// fresh folder; the child reports back through a pipe.
Report RunWithTmpfs(const std::string& size, void (*body)(const fs::path&, Report&)) {
    Report report;
    const fs::path mountPoint = MakeTempDir();
    if (mountPoint.empty()) {
        report.setupErrno = errno;
        return report;
    }
    int fds[2];
    if (pipe(fds) != 0) {
        report.setupErrno = errno;
        return report;
    }
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        Report child;
        if (unshare(CLONE_NEWNS) != 0) {
            child.setupErrno = errno;
            child.step = 1;
        } else if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
            child.setupErrno = errno;
            child.step = 2;
        } else if (mount("pvtest", mountPoint.c_str(), "tmpfs", MS_NOSUID | MS_NODEV,
                         ("size=" + size + ",mode=0700").c_str()) != 0) {
            child.setupErrno = errno;
            child.step = 3;
        } else {
            body(mountPoint, child);
            umount2(mountPoint.c_str(), MNT_DETACH);
        }
        const ssize_t written = write(fds[1], &child, sizeof child);
        _exit(written == static_cast<ssize_t>(sizeof child) ? 0 : 1);
    }
    close(fds[1]);
    if (pid < 0) {
        report.setupErrno = errno;
        close(fds[0]);
        return report;
    }
    std::size_t got = 0;
    auto* bytes = reinterpret_cast<char*>(&report);
    while (got < sizeof report) {
        const ssize_t n = read(fds[0], bytes + got, sizeof report - got);
        if (n <= 0) {
            break;
        }
        got += static_cast<std::size_t>(n);
    }
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    std::error_code ec;
    fs::remove(mountPoint, ec);
    if (got != sizeof report) {
        report = Report{};
        report.setupErrno = EIO;
        report.step = 9;
    }
    return report;
}

bool WriteBytes(const fs::path& file, std::size_t count) {
    const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0) {
        return false;
    }
    std::vector<char> block(64 * 1024, 'x');
    bool ok = true;
    while (count > 0) {
        const std::size_t n = std::min(count, block.size());
        if (write(fd, block.data(), n) != static_cast<ssize_t>(n)) {
            ok = false;
            break;
        }
        count -= n;
    }
    close(fd);
    return ok;
}

void FillUp(const fs::path& folder) {
    // Writes until the file system refuses: the disk is then full.
    const int fd = open((folder / "fill.bin").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0) {
        return;
    }
    std::vector<char> block(4096, 'y');
    while (write(fd, block.data(), block.size()) > 0) {
    }
    close(fd);
}

#define SKIP_WITHOUT_MOUNTS(report)                                                            \
    if ((report).setupErrno == EPERM || (report).setupErrno == EACCES ||                       \
        (report).setupErrno == ENOSYS || (report).setupErrno == EINVAL) {                      \
        GTEST_SKIP() << "cannot mount a test file system here (step " << (report).step << ": " \
                     << std::strerror((report).setupErrno)                                     \
                     << "); needs root or CAP_SYS_ADMIN and permission for unshare -m";        \
    }                                                                                          \
    ASSERT_EQ((report).setupErrno, 0)                                                          \
        << "step " << (report).step << ": " << std::strerror((report).setupErrno)

TEST(DiskFreeSpaceTest, ReportsAndTracksTheFreeBytesOfASmallDisk) {
    const Report report = RunWithTmpfs("4m", [](const fs::path& root, Report& r) {
        fs::create_directory(root / "CAM1_Hall");
        r.results[0] = DiskFreeSpace(root);
        r.results[1] = DiskFreeSpace(root / "CAM1_Hall");  // the folder itself, below the root
        WriteBytes(root / "CAM1_Hall" / "rec.avi", kMiB);
        r.results[2] = DiskFreeSpace(root / "CAM1_Hall");
        FillUp(root / "CAM1_Hall");
        r.results[3] = DiskFreeSpace(root / "CAM1_Hall");
    });
    SKIP_WITHOUT_MOUNTS(report);
    ASSERT_TRUE(report.results[0].known);
    EXPECT_EQ(report.results[0].availableBytes, 4 * kMiB);
    ASSERT_TRUE(report.results[1].known);
    EXPECT_EQ(report.results[1].availableBytes, 4 * kMiB);
    ASSERT_TRUE(report.results[2].known);
    EXPECT_EQ(report.results[2].availableBytes, 3 * kMiB);
    // A full disk is a successful query that reports no space.
    ASSERT_TRUE(report.results[3].known);
    EXPECT_FALSE(report.results[3].error);
    EXPECT_EQ(report.results[3].availableBytes, 0u);
    EXPECT_EQ(report.results[3].AsDouble(), 0.0);
}

TEST(DiskFreeSpaceTest, CountsBeyond32Bits) {
    // tmpfs takes no memory until written, so a 6 GiB one is free to make.
    const Report report = RunWithTmpfs(
        "6g", [](const fs::path& root, Report& r) { r.results[0] = DiskFreeSpace(root); });
    SKIP_WITHOUT_MOUNTS(report);
    ASSERT_TRUE(report.results[0].known);
    EXPECT_EQ(report.results[0].availableBytes, 6 * 1024 * kMiB);
    EXPECT_EQ(report.results[0].AsDouble(), 6.0 * 1024 * 1024 * 1024);
}

TEST(DiskFreeSpaceTest, AFailedQueryIsNotAFullDisk) {
    const fs::path base = MakeTempDir();
    ASSERT_FALSE(base.empty());
    const DiskFreeSpaceResult missing = DiskFreeSpace(base / "no-such-folder");
    EXPECT_FALSE(missing.known);
    EXPECT_EQ(missing.error, std::errc::no_such_file_or_directory);

    // A regular file where a folder of the path should be.
    std::ofstream(base / "plain").put('x');
    const DiskFreeSpaceResult notAFolder = DiskFreeSpace(base / "plain" / "CAM1_Hall");
    EXPECT_FALSE(notAFolder.known);
    EXPECT_EQ(notAFolder.error, std::errc::not_a_directory);

    const DiskFreeSpaceResult empty = DiskFreeSpace(fs::path());
    EXPECT_FALSE(empty.known);
    EXPECT_TRUE(empty.error);

    const DiskFreeSpaceResult existing = DiskFreeSpace(base);
    EXPECT_TRUE(existing.known);
    EXPECT_FALSE(existing.error);
    fs::remove_all(base);
}

}  // namespace
}  // namespace pv::common
