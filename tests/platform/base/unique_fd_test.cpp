// The descriptor owner: closes what it owns exactly once, hands it over on
// move and release, and reports a failed close.
#include "pv/base/unique_fd.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

namespace pv::base {
namespace {

bool IsOpen(int fd) {
    return ::fcntl(fd, F_GETFD) != -1;
}

TEST(UniqueFd, ClosesOnceWhateverPathItsDescriptorTakes) {
    int fds[2] = {-1, -1};
    ASSERT_EQ(::pipe(fds), 0);
    {
        UniqueFd read(fds[0]);
        UniqueFd write(fds[1]);
        EXPECT_TRUE(read.valid());
        UniqueFd moved(std::move(read));
        EXPECT_FALSE(read.valid());
        EXPECT_EQ(moved.get(), fds[0]);
        UniqueFd assigned;
        assigned = std::move(write);
        EXPECT_FALSE(write.valid());
        EXPECT_TRUE(IsOpen(fds[1]));
        EXPECT_TRUE(assigned.Close());
        EXPECT_FALSE(IsOpen(fds[1]));
        EXPECT_TRUE(assigned.Close());  // nothing left to close
    }
    EXPECT_FALSE(IsOpen(fds[0]));

    ASSERT_EQ(::pipe(fds), 0);
    int kept = -1;
    {
        UniqueFd owner(fds[0]);
        kept = owner.release();
        owner.reset(fds[1]);
    }
    EXPECT_TRUE(IsOpen(kept));  // released: the caller's now
    EXPECT_FALSE(IsOpen(fds[1]));
    ::close(kept);
}

}  // namespace
}  // namespace pv::base
