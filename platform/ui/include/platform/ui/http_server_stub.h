// In place of the outside HTTP server control of the main window: it keeps
// the three properties the window gives it and answers the stop method. It
// opens no port: the viewer never starts the server.
#pragma once

#include <cstdint>
#include <string>

namespace pv::ui {

class HttpServerStub {
public:
    // Property 1: the port; 2: the root folder; 3: the third setting.
    void SetPort(std::int32_t port) { port_ = port; }
    std::int32_t Port() const { return port_; }
    void SetRootFolder(std::string folder) { root_ = std::move(folder); }
    const std::string& RootFolder() const { return root_; }
    void SetProperty3(std::int32_t value) { property3_ = value; }
    std::int32_t Property3() const { return property3_; }

    // Method 5: stop. Nothing runs, so nothing stops; the call is counted.
    void Stop() { ++stops_; }
    int StopCalls() const { return stops_; }
    bool Running() const { return false; }

private:
    std::int32_t port_ = 0;
    std::string root_;
    std::int32_t property3_ = 0;
    int stops_ = 0;
};

}  // namespace pv::ui
