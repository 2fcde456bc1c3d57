#include "test_support.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <memory>

#include "app_environment.h"
#include "imagecontrol/control/iimage_members.h"
#include "platform/window/qt_host.h"
#include "platform/window/window.h"

namespace pv::foundation_test {
namespace {

// One application object for the whole test program, made before the first
// test and destroyed after the last.
[[maybe_unused]] ::testing::Environment* const kQtEnvironment =
    ::testing::AddGlobalTestEnvironment(new pv::testing::AppEnvironment);

}  // namespace

std::vector<int32_t> RecordingSink::imageEvents() const {
    std::vector<int32_t> codes;
    for (const RecordedEvent& e : events) {
        if (e.id == imagecontrol::event::GetImageEvent) {
            codes.push_back(e.args.at(0).i4());
        }
    }
    return codes;
}

bool PumpUntilImageEvents(const RecordingSink& sink, std::size_t count,
                          std::chrono::milliseconds timeout) {
    return window::PumpUntil([&] { return sink.imageEvents().size() >= count; }, timeout);
}

SilentListener::SilentListener() {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(fd_, 16) != 0 ||
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ADD_FAILURE() << "loopback listener could not be set up";
        return;
    }
    port_ = ntohs(address.sin_port);
}

SilentListener::~SilentListener() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

std::size_t OpenDescriptorCount() {
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry :
         std::filesystem::directory_iterator("/proc/self/fd")) {
        ++count;
    }
    return count;
}

}  // namespace pv::foundation_test
