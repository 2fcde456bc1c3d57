// The pan/tilt pages of the kit's HTTP cameras on an HttpServer: the text
// POST page "/pantiltcontrol.cgi" of families 1, 2 and 50 (Basic credentials
// checked, a refusal answered 401), the direction pages of family 3
// ("/goform/CfgPT_Direction?f_PT_DIRECTION=...") and the step pages of
// family 4 ("/goform/ptact?..."). Every command that reaches a page is kept
// in arrival order as "POST <path> <body>" or "GET <target>".
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "http_server.h"

namespace pv::testkit {

struct PanTiltPagesConfig {
    std::string userName = "admin";
    std::string password = "secret";
    // How long each page waits before it answers (a camera whose head is
    // still moving).
    std::chrono::milliseconds answerDelay{0};
};

class PanTiltPages {
public:
    PanTiltPages(HttpServer& server, PanTiltPagesConfig config = {});
    ~PanTiltPages();
    PanTiltPages(const PanTiltPages&) = delete;
    PanTiltPages& operator=(const PanTiltPages&) = delete;

    // While held, every page keeps its request and answers only after
    // release() (or after a minute), so a test can see commands overlap.
    void hold();
    void release();

    std::vector<std::string> commands() const;
    bool waitForCommands(std::size_t count, std::chrono::milliseconds timeout) const;

private:
    void Keep(std::string command);
    void WaitWhileHeld();

    PanTiltPagesConfig config_;
    mutable std::mutex mutex_;
    mutable std::condition_variable arrived_;
    std::vector<std::string> commands_;
    bool held_ = false;
};

}  // namespace pv::testkit
