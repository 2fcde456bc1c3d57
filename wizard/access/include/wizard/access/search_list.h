// The camera list of the wizard's first page: the LAN search that fills it,
// one row per found device as the image control reports it, and the end of
// the search. The search runs in the image control's threads; its events
// reach these handlers on the UI thread.
#pragma once

#include <cstdint>
#include <string>

#include "platform/ui/list_panel.h"
#include "platform/ui/runtime.h"
#include "wizard/core/image_control_client.h"

class QWidget;

namespace pv::wizard {

// The four cell texts of a found device's row: its MAC address as six
// hexadecimal pairs, its address, the mark "ok" (empty for the addresses
// that cameras leave the factory with) and its name, each taken text after
// one blank.
struct SearchRowTexts {
    std::string mac;
    std::string address;
    std::string mark;
    std::string name;
};
SearchRowTexts SearchRowOf(const std::string& foundMac, const std::string& foundAddress,
                           const std::string& foundName);

class SearchList {
public:
    // `banner` is the "Searching, please wait" button laid over the list;
    // foundCount (m_lFoundCount, rows added since the last start) and
    // firstSearch (m_bFirstSearch: true while the first search runs, which
    // keeps the window open) are the window's variables.
    SearchList(ui::Runtime& runtime, ImageControlClient& cam, ui::ListPanel& list, QWidget& banner,
               std::int32_t& foundCount, bool& firstSearch);

    // The search command (and Back from the administrator page): clears the
    // list and starts the image control's broadcast and multicast search.
    void StartSearch();
    // The first activation's search: the window may not close until it ends.
    void StartFirstSearch();
    // The image control's GetImageEvent (code 27 adds a row) and
    // EndSearchDevice.
    void OnImageEvent(std::int32_t code);
    void OnEndSearch();

private:
    ui::Runtime& runtime_;
    ImageControlClient& cam_;
    ui::ListPanel& list_;
    QWidget& banner_;
    std::int32_t& foundCount_;
    bool& firstSearch_;
};

}  // namespace pv::wizard
