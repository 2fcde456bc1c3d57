// A namespace pair of the test's own for the broadcast and multicast tests:
// the control side runs in namespace A (the calling thread enters it), the
// kit cameras in namespace B. Every descriptor a test opens is given back.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "fd_count.h"
#include "imagecontrol/discovery/address_text.h"
#include "netns_pair.h"

namespace pv::discovery::test {

class NetnsTest : public ::testing::Test {
protected:
    void SetUp() override {
        fdsBefore_ = testkit::OpenDescriptorCount();
        pair_ = std::make_unique<testkit::NetnsPair>();
        inA_.emplace(pair_->nameA());
    }
    void TearDown() override {
        inA_.reset();
        pair_.reset();
        EXPECT_EQ(testkit::OpenDescriptorCount(), fdsBefore_) << "a descriptor was leaked";
    }

    const testkit::NetnsPair& pair() const { return *pair_; }
    Ipv4 addressA() const { return ParseIPv4(pair_->addressA()).address; }
    Ipv4 addressB() const { return ParseIPv4(pair_->addressB()).address; }

    // Runs `ip` with the arguments inside namespace `ns`.
    static void Ip(const std::string& ns, std::vector<std::string> args) {
        args.insert(args.begin(), {"ip", "-n", ns});
        ASSERT_EQ(testkit::RunProgram(args).exitCode, 0);
    }

private:
    size_t fdsBefore_ = 0;
    std::unique_ptr<testkit::NetnsPair> pair_;
    std::optional<testkit::ScopedNetns> inA_;
};

}  // namespace pv::discovery::test
