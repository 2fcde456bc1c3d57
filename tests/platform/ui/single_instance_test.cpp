// One instance per program and user: a lock that another process holds
// refuses a second start until that process is gone, however it ended.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <thread>

#include "child_process.h"
#include "platform/ui/single_instance.h"
#include "temp_folder.h"

namespace pv::ui {
namespace {

// Waits (bounded) until the holder has written its answer.
std::string AnswerOf(const std::filesystem::path& out) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (pv::test::ReadText(out).find('\n') == std::string::npos &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return pv::test::ReadText(out);
}

TEST(SingleInstance, ASecondLockFailsWhileTheHolderLivesAndSucceedsAfterItWasKilled) {
    pv::test::TempFolder dir;
    const std::string out = (dir.path() / "holder.txt").string();
    const pid_t holder = testing::Start({PV_UI_LOCK_HOLDER, "Pelorix Pro", dir.path().string()},
                                        {.stdoutFile = out});
    ASSERT_GT(holder, 0);
    ASSERT_EQ(AnswerOf(out), "locked\n");
    {
        SingleInstance second("Pelorix Pro", dir.path());
        EXPECT_EQ(second.Result(), SingleInstance::Outcome::HeldElsewhere);
        EXPECT_FALSE(second.Acquired());
        EXPECT_EQ(second.LockFile(), dir.path() / "Pelorix_Pro.lock");
        // Another program has a lock of its own.
        EXPECT_TRUE(SingleInstance("Calderin", dir.path()).Acquired());
    }
    // A crash releases the lock as well as an orderly end: the holder is
    // killed without a chance to clean up, and its lock file stays behind.
    kill(holder, SIGKILL);
    EXPECT_EQ(testing::WaitFor(holder, std::chrono::seconds(30)), -1);
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "Pelorix_Pro.lock"));
    SingleInstance third("Pelorix Pro", dir.path());
    EXPECT_TRUE(third.Acquired()) << third.Error();

    // While this process holds it, a new process is refused.
    const std::string out2 = (dir.path() / "holder2.txt").string();
    const pid_t refused = testing::Start({PV_UI_LOCK_HOLDER, "Pelorix Pro", dir.path().string()},
                                         {.stdoutFile = out2});
    EXPECT_EQ(AnswerOf(out2), "refused\n");
    EXPECT_EQ(testing::WaitFor(refused, std::chrono::seconds(30)), 1);
}

TEST(SingleInstance, AFolderThatCannotHoldTheLockIsAnErrorNotAHolder) {
    pv::test::TempFolder dir;
    pv::test::WriteText(dir.path() / "not-a-folder", "x");
    SingleInstance lock("Pelorix Pro", dir.path() / "not-a-folder");
    EXPECT_EQ(lock.Result(), SingleInstance::Outcome::Failed);
    EXPECT_NE(lock.Error().find("not-a-folder"), std::string::npos) << lock.Error();
}

TEST(SingleInstance, TheRuntimeFolderIsTheUsersOwn) {
    const std::filesystem::path folder = SingleInstance::RuntimeFolder();
    ASSERT_FALSE(folder.empty());
    struct stat info {};
    ASSERT_EQ(stat(folder.c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    EXPECT_EQ(info.st_uid, geteuid());
}

}  // namespace
}  // namespace pv::ui
