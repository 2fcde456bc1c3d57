/*
 * Checks a fleet of test cameras on loopback from the client's side. The first two tests build
 * fleets and look at what they report: the profile a fleet writes is loaded back through the
 * viewer's own loader and compared camera by camera, and the protocol families are checked to
 * repeat in turn. The last test speaks raw HTTP through Fetch and follows one camera through
 * serving, Drop, refusal and Restore, with the port number as the thing that must stay the same
 * throughout.
 */
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

#include "camera_fleet.h"
#include "pv/viewer/core/camera_profile.h"
#include "pv/viewer/core/global_state.h"
#include "temp_folder.h"

namespace pv::testkit {
namespace {

using namespace std::chrono_literals;

sockaddr_in LoopbackAddress(std::uint16_t port) {
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(port);
    return addr;
}

// Connects to the camera on loopback, asks for its stream and reads until
// `bytes` arrived (or the camera stops sending); what came.
std::string Fetch(std::uint16_t port, const std::string& request, std::size_t bytes) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_in addr = LoopbackAddress(port);
    std::string got;
    // A failed connect and a short send both skip the reading, so the caller gets an empty string
    // rather than an error. MSG_NOSIGNAL turns a send to a closed peer into an error return
    // instead of a SIGPIPE that would end the test program.
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0 &&
        ::send(fd, request.data(), request.size(), MSG_NOSIGNAL) ==
            static_cast<ssize_t>(request.size())) {
        timeval timeout{10, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
        char buffer[4096];
        // The size is tested only between reads, so the result can be longer than asked: with 2000
        // wanted and 1999 held, one more read may add up to 4096 bytes.
        while (got.size() < bytes) {
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0) {
                break;
            }
            got.append(buffer, static_cast<std::size_t>(n));
        }
    }
    ::close(fd);
    return got;
}

TEST(CameraFleet, ProfileOfItsCamerasInTurnOfTheFamilies) {
    CameraFleet fleet({.count = 6, .width = 160, .height = 120, .interval = 50ms});
    pv::testkit::TempFolder folder;
    ASSERT_TRUE(fleet.WriteProfile(folder.path()));
    viewer::GlobalState state;
    viewer::InitDefaults(state, {}, folder.path(), std::chrono::system_clock::now());
    ASSERT_TRUE(viewer::LoadCameraConfig(state, state.CfgFileName));
    EXPECT_EQ(state.CamCount, 6);
    // Four families for six cameras: the list starts over at camera 5, which gets family 1 again.
    // Cameras count from 1 and this array from 0, hence the i - 1 below.
    const std::int32_t families[] = {1, 2, 4, 50, 1, 2};
    for (int i = 1; i <= 6; ++i) {
        const viewer::CameraRecord& rec = state.Cameras(i);
        EXPECT_TRUE(rec.Assign) << i;
        EXPECT_TRUE(rec.Enable) << i;
        EXPECT_EQ(rec.Protocol, families[i - 1]) << i;
        EXPECT_EQ(rec.IPAddress, "127.0.0.1") << i;
        EXPECT_EQ(rec.Port, fleet.Port(i)) << i;
    }
    // Every camera has a picture of its own.
    for (int i = 2; i <= 6; ++i) {
        EXPECT_NE(fleet.Picture(i).pixel(100, 100), fleet.Picture(1).pixel(100, 100)) << i;
    }
}

TEST(CameraFleet, FamiliesOfOnesChoiceInTurn) {
    CameraFleet fleet({.count = 5, .width = 160, .height = 120, .families = {2, 50}});
    const std::int32_t families[] = {2, 50, 2, 50, 2};
    for (int i = 1; i <= 5; ++i) {
        EXPECT_EQ(fleet.Family(i), families[i - 1]) << i;
    }
    EXPECT_THROW(CameraFleet({.count = 1, .families = {3}}), std::invalid_argument);
    EXPECT_THROW(CameraFleet({.count = 1, .families = {}}), std::invalid_argument);
}

TEST(CameraFleet, DroppedCameraRefusesAndComesBackOnItsPort) {
    CameraFleet fleet({.count = 1, .width = 160, .height = 120, .interval = 20ms});
    const std::string request = "GET /VIDEO.CGI HTTP/1.0\r\n\r\n";
    EXPECT_GT(Fetch(fleet.Port(1), request, 2000).size(), 1000u);
    const std::uint16_t port = fleet.Port(1);
    // A viewer is connected while the camera drops: the camera ends the
    // connection first, which leaves it waiting out its close on the port.
    const int viewer = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_in camera = LoopbackAddress(port);
    ASSERT_EQ(::connect(viewer, reinterpret_cast<const sockaddr*>(&camera), sizeof camera), 0);
    ASSERT_EQ(::send(viewer, request.data(), request.size(), MSG_NOSIGNAL),
              static_cast<ssize_t>(request.size()));
    char first[512];
    // Waiting for the first bytes proves that the camera is already serving this connection when
    // Drop is called.
    ASSERT_GT(::recv(viewer, first, sizeof first, 0), 0);
    fleet.Drop(1);
    ::close(viewer);
    EXPECT_TRUE(Fetch(port, request, 1).empty());
    // Meanwhile the port is held: no other socket (an outgoing connection
    // given a port of the ephemeral range, say) takes it.
    {
        const int other = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const sockaddr_in addr = LoopbackAddress(port);
        EXPECT_NE(::bind(other, reinterpret_cast<const sockaddr*>(&addr), sizeof addr), 0);
        ::close(other);
    }
    fleet.Restore(1);
    EXPECT_EQ(fleet.Port(1), port);
    EXPECT_GT(Fetch(port, request, 2000).size(), 1000u);
}

}  // namespace
}  // namespace pv::testkit
