// Drives the UI layer's widgets as an operator would: the pointer moved over
// skin elements, buttons pressed and released, pop-up menu entries chosen by
// mouse. Mouse events go through Qt's event delivery to the widgets; with a
// FakeRuntime the fake's cursor follows the pointer, so code that asks the
// Runtime where the cursor is sees the same place.
#pragma once

#include <QPoint>

#include <string_view>

#include "platform/ui/fake_runtime.h"
#include "platform/ui/skin_form.h"
#include "platform/ui/toolbars.h"

class QMenu;
class QWidget;

namespace pv::testkit::ui {

// The centre of a shown element, in the form's coordinates; fails the test
// (and gives (-1, -1)) when the skin has no such element.
QPoint CentreOf(const pv::ui::SkinForm& form, std::string_view element);

// The pointer moves to `at` (form coordinates) with no button held.
void MovePointer(pv::ui::SkinForm& form, QPoint at, pv::ui::FakeRuntime* runtime = nullptr);
// A press and a release of `button` (pv::ui::kLeftButton ...) at `at`.
void PressAt(pv::ui::SkinForm& form, QPoint at, int button, pv::ui::FakeRuntime* runtime = nullptr);
void ReleaseAt(pv::ui::SkinForm& form, QPoint at, int button,
               pv::ui::FakeRuntime* runtime = nullptr);
// The pointer leaves the form.
void LeaveForm(pv::ui::SkinForm& form);

// Moves to the element's centre, presses and releases the button there.
void ClickElement(pv::ui::SkinForm& form, std::string_view element,
                  pv::ui::FakeRuntime* runtime = nullptr, int button = pv::ui::kLeftButton);

// A press and a release of `button` at `at` on any widget (a window's panel).
void ClickWidget(QWidget& widget, QPoint at, int button, pv::ui::FakeRuntime* runtime = nullptr);
// A double click of `button` at `at` as Qt delivers one: a press, a
// release, the double click, a release.
void DoubleClickWidget(QWidget& widget, QPoint at, pv::ui::FakeRuntime* runtime = nullptr,
                       int button = pv::ui::kLeftButton);

// Chooses the tool in the pop-up menu that ShowPopup opened: opens the
// sub-menus on the way and clicks the entry. False when no menu is open or
// the tool is not in it (nothing is clicked then). A disabled entry is
// clicked like any other; the menu ignores it, as it ignores the operator.
bool ChooseTool(pv::ui::ToolBars& toolbars, std::string_view id);

// The IDs of the entries of a menu, in order ("-" for separators).
std::vector<std::string> EntriesOf(const QMenu& menu);

}  // namespace pv::testkit::ui
