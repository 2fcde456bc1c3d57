// The settings panel's places: the tree on the left, the page stack on its
// right with the Open, Save as and Apply buttons below it, and the camera
// list page (its list with the delete button in one frame, the search and
// address tabs in the other), and the Tools page (its firmware frame holding
// the file and the buttons of an upgrade).
#pragma once

namespace pv::viewer {

class frmMain;

void LayOutSettingPanel(frmMain& form);

}  // namespace pv::viewer
