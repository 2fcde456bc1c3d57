// The program's font on the windows' controls, and the one-time scaling of
// the main window's settings controls by the panel ratio.
#pragma once

#include <QWidget>

#include "pv/viewer/core/global_state.h"

namespace pv::viewer {

class frmMain;

// Twips per pixel of the screen the widget is on (15 at 96 dots per inch).
double TwipsPerPixel(const QWidget& widget);

// Gives `control` the configured font (size mode 0, 1 or 2; another mode
// keeps the size) when doFont is set, and multiplies its place and size by
// the panel ratio of `referencePanel` (stored in state.PanelRatio) when
// doScale is set. viaFont is kept for the callers' sake: a widget carries
// its font itself. The character set has no meaning for Qt's fonts, whose
// texts are Unicode; a missing font name is substituted by fontconfig.
void ApplyFontAndScale(QWidget& control, int sizeMode, bool viaFont, bool doScale, bool doFont,
                       GlobalState& state, const QWidget* referencePanel);

// The font of size mode 0 as a QFont (for menus and other non-widgets).
QFont ConfiguredFont(GlobalState& state, int sizeMode, QFont base);

// The main window's settings controls, the tree, the pages, the menus and
// the camera list panel, once, in the designed order. A control that is
// missing ends it: the controls after it keep their designed font and place.
// False when it ended early.
bool ApplyControlFonts(frmMain& form, GlobalState& state);

}  // namespace pv::viewer
