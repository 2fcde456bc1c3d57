/*
 * Finds the camera behind a display position and builds two texts from camera records: a choice
 * line and the address of a camera's web page. Position and slot are different numbers linked by
 * CameraOrder, and slot 0 stands for no camera.
 */
#include "viewer/settings/camera_choice.h"

#include <algorithm>
#include <span>

namespace pv::viewer {

namespace {

std::string Trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

}  // namespace

int SlotAtPosition(const GlobalState& state, int position) {
    if (position < 1 || position > kCameraSlots) {
        return 0;
    }
    const int slot = state.CameraOrder(position);
    return slot >= 1 && slot <= kCameraSlots ? slot : 0;
}

std::string CameraChoiceText(const GlobalState& state, int position) {
    const int slot = SlotAtPosition(state, position);
    if (slot == 0) {
        return {};
    }
    // The ID text goes by position, the server name by slot.
    return state.CameraIDTexts[static_cast<std::size_t>(position - 1)] + "     " +
           state.Cameras(slot).ServerName;
}

std::string WebPageAddress(const GlobalState& state, const CameraRecord& camera) {
    const std::string port =
        camera.Protocol == 0 && camera.Port == 8481 ? "80" : std::to_string(camera.Port);
    const std::string model = Trimmed(camera.ServerModel);
    std::string page = state.DefaultPage;
    // DeviceCount is clamped to the table: -1 gives no rows, a count above the table's size gives
    // all of it.
    const auto rows =
        std::span(state.CfgPageTable)
            .first(std::min<std::size_t>(state.CfgPageTable.size(),
                                         static_cast<std::size_t>(std::max(state.DeviceCount, 0))));
    for (const CfgPageEntry& entry : rows) {
        // The first row whose Model occurs anywhere in the camera's model wins, so the row order
        // matters.
        if (model.find(entry.Model) != std::string::npos) {
            page = entry.Page;
            break;
        }
    }
    return "http://" + camera.IPAddress + ":" + port + "\\" + page;
}

}  // namespace pv::viewer
