// The control host shows the Pictavox control's window on a real X server
// (Xvfb, started by the test on a free display): BKText in yellow on
// BackColor, read back from the picture the host saves.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QColor>
#include <QImage>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "bk_text_picture.h"

extern char** environ;

namespace pv::foundation_test {
namespace {

using namespace std::chrono_literals;

// A child process started without a shell, stopped by its process id.
class Child {
public:
    Child(const std::vector<std::string>& argv, const std::vector<std::string>& env,
          int passFd = -1) {
        std::vector<char*> args, envp;
        for (const auto& a : argv) {
            args.push_back(const_cast<char*>(a.c_str()));
        }
        args.push_back(nullptr);
        for (const auto& e : env) {
            envp.push_back(const_cast<char*>(e.c_str()));
        }
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        if (passFd >= 0) {
            posix_spawn_file_actions_adddup2(&actions, passFd, 3);
        }
        if (posix_spawn(&pid_, args[0], &actions, nullptr, args.data(), envp.data()) != 0) {
            pid_ = -1;
        }
        posix_spawn_file_actions_destroy(&actions);
    }
    ~Child() {
        if (pid_ > 0 && !status_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    bool started() const { return pid_ > 0; }
    // The exit status once the child has ended within the time-out.
    std::optional<int> Wait(std::chrono::milliseconds timeout) {
        const auto end = std::chrono::steady_clock::now() + timeout;
        while (!status_ && std::chrono::steady_clock::now() < end) {
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                status_ = status;
            } else {
                std::this_thread::sleep_for(20ms);
            }
        }
        return status_;
    }
    void Terminate() {
        if (pid_ > 0 && !status_) {
            ::kill(pid_, SIGTERM);
            if (!Wait(5s)) {
                ::kill(pid_, SIGKILL);
                Wait(5s);
            }
        }
    }

private:
    pid_t pid_ = -1;
    std::optional<int> status_;
};

// This process's environment with some variables replaced.
std::vector<std::string> Environment(const std::vector<std::string>& replace) {
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry(*e);
        const std::string name = entry.substr(0, entry.find('='));
        bool replaced = false;
        for (const auto& r : replace) {
            replaced |= r.substr(0, r.find('=')) == name;
        }
        if (!replaced) {
            env.push_back(entry);
        }
    }
    env.insert(env.end(), replace.begin(), replace.end());
    return env;
}

TEST(ControlHost, ShowsTheImageControlPaintingBKTextOnBackColor) {
    const char* binary = std::getenv("PV_BINARY_DIR");
    ASSERT_NE(binary, nullptr);
    const std::string host = std::string(binary) + "/tools/controlhost";
    ASSERT_TRUE(std::filesystem::exists(host));

    // Xvfb picks a free display and writes its number to the pipe.
    int pipeFds[2];
    ASSERT_EQ(::pipe2(pipeFds, O_CLOEXEC), 0);
    Child xvfb(
        {"/usr/bin/Xvfb", "-displayfd", "3", "-screen", "0", "640x480x24", "-nolisten", "tcp"},
        Environment({}), pipeFds[1]);
    ::close(pipeFds[1]);
    ASSERT_TRUE(xvfb.started());
    std::string display;
    pollfd p{pipeFds[0], POLLIN, 0};
    while (display.find('\n') == std::string::npos && ::poll(&p, 1, 15000) == 1) {
        char buffer[32];
        const ssize_t n = ::read(pipeFds[0], buffer, sizeof buffer);
        if (n <= 0) {
            break;
        }
        display.append(buffer, static_cast<size_t>(n));
    }
    ::close(pipeFds[0]);
    ASSERT_NE(display.find('\n'), std::string::npos) << "Xvfb gave no display";
    display = ":" + display.substr(0, display.find('\n'));

    const auto picture = std::filesystem::temp_directory_path() /
                         ("pv-controlhost-" + std::to_string(::getpid()) + ".png");
    const std::string backColor = std::to_string(0x800000);  // RGB(0, 0, 128)
    Child controlhost(
        {host, "Pictavox.Image", "--size", "240x120", "--set", "BKText=WWWW", "--set",
         "BackColor=" + backColor, "--grab", picture.string(), "--quit-after", "1500"},
        Environment({"DISPLAY=" + display, "QT_QPA_PLATFORM=xcb",
                     // libxkbcommon-x11 (the keyboard map of the X platform)
                     // reads past an X reply in strndup; that library is not
                     // ours to check. Everything else stays checked.
                     "ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:intercept_strndup=0"}));
    ASSERT_TRUE(controlhost.started());
    const std::optional<int> status = controlhost.Wait(60s);
    xvfb.Terminate();
    ASSERT_TRUE(status.has_value()) << "the control host did not end";
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);

    const QImage image(QString::fromStdString(picture.string()));
    std::filesystem::remove(picture);
    ASSERT_FALSE(image.isNull());
    ASSERT_EQ(image.width(), 240);
    ASSERT_EQ(image.height(), 120);
    ExpectBKTextOnBackColor(image);
}

}  // namespace
}  // namespace pv::foundation_test
