// Texts and addresses of a camera as the settings pages show them, without
// Qt: the entry of a camera combo and the address of the camera's own web
// set-up page.
#pragma once

#include <string>

#include "pv/viewer/core/global_state.h"

namespace pv::viewer {

// The camera combos' entry of list position `position` (1 to 16): its
// CameraID text, five blanks and the camera's name as stored. Empty for a
// position without a camera slot.
std::string CameraChoiceText(const GlobalState& state, int position);

// "http://<address>:<port>\<page>": port 80 for a family-0 camera on 8481,
// else its own; the page of the first set-up table entry whose model occurs
// in the camera's trimmed model text, else the default page.
std::string WebPageAddress(const GlobalState& state, const CameraRecord& camera);

// The slot at list position `position`, 0 when the position holds none.
int SlotAtPosition(const GlobalState& state, int position);

}  // namespace pv::viewer
