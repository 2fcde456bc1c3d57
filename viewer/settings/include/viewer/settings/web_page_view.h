// The embedded browser of the "Web" panel as the settings see it: it goes to
// an address, stops and reloads. The program shows a real browser in the
// panel (web_engine_page.h); without one the panel's picture stays and the
// addresses are only kept, which is what the headless tests read.
#pragma once

#include <memory>
#include <string>
#include <vector>

class QWidget;

namespace pv::viewer {

class WebPageView {
public:
    virtual ~WebPageView() = default;
    virtual void Navigate(const std::string& address) = 0;
    virtual void Stop() = 0;
    // Reloads the page shown (the F5 key of a browser).
    virtual void Refresh() = 0;
    virtual void Focus() = 0;
};

// Keeps what it was asked to do, one line each ("Navigate <address>",
// "Stop", "Refresh").
class KeptWebPage : public WebPageView {
public:
    void Navigate(const std::string& address) override { calls.push_back("Navigate " + address); }
    void Stop() override { calls.push_back("Stop"); }
    void Refresh() override { calls.push_back("Refresh"); }
    void Focus() override {}
    std::vector<std::string> calls;
};

// Makes the browser of the program in place of the panel's picture
// `placeholder` (same parent, same place).
using WebPageMaker = std::unique_ptr<WebPageView> (*)(QWidget& placeholder);

}  // namespace pv::viewer
