// The LAN search list of the camera page: the Search button empties the
// list, locks the page and starts the probe control's broadcast and
// multicast search; each device found (image event 27) becomes one row
// ("S1", "S2", ... with the decoded name, the address and the MAC address);
// the end of the search gives the page back. A search that does not start
// gives the page back at once, and one whose end never comes gives it back
// after a bound.
#pragma once

#include <cstdint>
#include <string>

#include "platform/ui/timer.h"
#include "viewer/core/forms/viewer_context.h"

namespace pv::viewer {

class LanSearch {
public:
    explicit LanSearch(ViewerContext& context);

    // How long the page waits for the end of a search before it is given
    // back all the same.
    static constexpr ui::Milliseconds kEndBound{60000};

    void cmdSearch_Click();
    // A search for one address alone, for a page an address change has
    // already locked; its end gives the page back as the search's does.
    void SearchFor(const std::string& address);
    void GetImageEvent(std::int32_t code);
    void EndSearchDevice();
    // The search list's mouse-up (1 left, 2 right, 4 middle).
    void MouseUp(int button);
    // A double-click adds the selected row's camera when the left button
    // was the last one released.
    bool DoubleClickAdds() const;

private:
    // Starts the control's search; a search that does not start ends at once.
    void Start(const std::string& address);

    ViewerContext& c_;
    ui::Timer endBound_;
};

}  // namespace pv::viewer
