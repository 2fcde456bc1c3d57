/*
 * Drives skin forms, widgets and tool bar menus by sending Qt events straight to them, without the
 * real pointer. The mouse helpers all go through SendMouse, which also moves the fake runtime's
 * cursor when one is given. ChooseTool instead walks an open popup menu to the entry of a tool,
 * opening sub-menus by key and clicking the entry.
 */
#include "ui_driver.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>

#include <set>

namespace pv::testkit::ui {

namespace {

Qt::MouseButton QtButton(int button) {
    switch (button) {
        case pv::ui::kRightButton:
            return Qt::RightButton;
        case pv::ui::kMiddleButton:
            return Qt::MiddleButton;
        default:
            return Qt::LeftButton;
    }
}

void SendMouse(QWidget& widget, QEvent::Type type, QPoint at, Qt::MouseButton button,
               Qt::MouseButtons held, pv::ui::FakeRuntime* runtime) {
    const QPoint global = widget.mapToGlobal(at);
    if (runtime != nullptr) {
        // Set before the event is sent, so a handler that asks the runtime for the cursor sees the
        // same point as the event carries.
        runtime->SetCursorPosition({global.x(), global.y()});
    }
    // button is the one that changed and held the ones down afterwards: a press names its button
    // in both, a release leaves held empty, and a move has neither.
    QMouseEvent event(type, QPointF(at), QPointF(global), button, held, Qt::NoModifier);
    QApplication::sendEvent(&widget, &event);
}

// The menus from `menu` down to the one that holds `action`, depth first;
// empty when no open path leads there.
bool PathTo(QMenu* menu, const QAction* action, std::vector<QMenu*>& path, std::set<QMenu*>& seen) {
    // Each menu is searched once, which also ends the search when menus contain each other.
    if (!seen.insert(menu).second) {
        return false;
    }
    path.push_back(menu);
    for (QAction* entry : menu->actions()) {
        if (entry == action) {
            return true;
        }
        if (entry->menu() != nullptr && PathTo(entry->menu(), action, path, seen)) {
            return true;
        }
    }
    // Nothing was found below this menu, so it leaves the path; on success the path stays, for
    // example popup, sub-menu, inner menu.
    path.pop_back();
    return false;
}

}  // namespace

QPoint CentreOf(const pv::ui::SkinForm& form, std::string_view element) {
    // HasSkin is checked first so that RootElement is asked for only when a skin is loaded.
    const pv::ui::SkinElement* found =
        form.HasSkin() ? form.RootElement().FindElement(element) : nullptr;
    if (found == nullptr) {
        ADD_FAILURE() << "the skin has no element " << element;
        // The failure does not stop the test: the caller goes on with the point (-1, -1).
        return {-1, -1};
    }
    return found->VisibleRect().center();
}

void MovePointer(pv::ui::SkinForm& form, QPoint at, pv::ui::FakeRuntime* runtime) {
    SendMouse(form, QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton, runtime);
}

void ClickWidget(QWidget& widget, QPoint at, int button, pv::ui::FakeRuntime* runtime) {
    SendMouse(widget, QEvent::MouseButtonPress, at, QtButton(button), QtButton(button), runtime);
    SendMouse(widget, QEvent::MouseButtonRelease, at, QtButton(button), Qt::NoButton, runtime);
}

void DoubleClickWidget(QWidget& widget, QPoint at, pv::ui::FakeRuntime* runtime, int button) {
    // A double click is four events: press, release, double click, release. The double click event
    // stands in for the second press.
    ClickWidget(widget, at, button, runtime);
    SendMouse(widget, QEvent::MouseButtonDblClick, at, QtButton(button), QtButton(button), runtime);
    SendMouse(widget, QEvent::MouseButtonRelease, at, QtButton(button), Qt::NoButton, runtime);
}

void PressAt(pv::ui::SkinForm& form, QPoint at, int button, pv::ui::FakeRuntime* runtime) {
    SendMouse(form, QEvent::MouseButtonPress, at, QtButton(button), QtButton(button), runtime);
}

void ReleaseAt(pv::ui::SkinForm& form, QPoint at, int button, pv::ui::FakeRuntime* runtime) {
    SendMouse(form, QEvent::MouseButtonRelease, at, QtButton(button), Qt::NoButton, runtime);
}

void LeaveForm(pv::ui::SkinForm& form) {
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&form, &leave);
}

void ClickElement(pv::ui::SkinForm& form, std::string_view element, pv::ui::FakeRuntime* runtime,
                  int button) {
    const QPoint at = CentreOf(form, element);
    // The pointer moves there first, so the form sees the hover before the press.
    MovePointer(form, at, runtime);
    PressAt(form, at, button, runtime);
    ReleaseAt(form, at, button, runtime);
}

bool ChooseTool(pv::ui::ToolBars& toolbars, std::string_view id) {
    // The popup must already be open; this function does not open it.
    QMenu* popup = toolbars.OpenPopup();
    const pv::ui::Tool* tool = toolbars.FindTool(id);
    if (popup == nullptr || tool == nullptr) {
        return false;
    }
    std::vector<QMenu*> path;
    std::set<QMenu*> seen;
    if (!PathTo(popup, tool->Action(), path, seen)) {
        return false;
    }
    // Open each sub-menu on the way as the keyboard does: make its entry the
    // active one and press the right arrow.
    for (std::size_t i = 0; i + 1 < path.size(); ++i) {
        path[i]->setActiveAction(path[i + 1]->menuAction());
        QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
        QApplication::sendEvent(path[i], &right);
        // Gives up if the sub-menu did not open, because a click would then go to a hidden menu.
        // Menus opened so far stay open.
        if (!path[i + 1]->isVisible()) {
            return false;
        }
    }
    QMenu* menu = path.back();
    // The geometry is relative to the menu that holds the entry, hence the separate mapping to
    // global coordinates.
    const QPoint at = menu->actionGeometry(tool->Action()).center();
    const QPoint global = menu->mapToGlobal(at);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), QPointF(global), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(menu, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(at), QPointF(global), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(menu, &release);
    // Lets events queued by the choice run before the caller checks its effects.
    QApplication::processEvents();
    return true;
}

std::vector<std::string> EntriesOf(const QMenu& menu) {
    std::vector<std::string> entries;
    for (const QAction* entry : menu.actions()) {
        if (entry->isSeparator()) {
            entries.emplace_back("-");
        } else if (entry->menu() != nullptr) {
            // A sub-menu is listed by the object name of its menu, not of the action that opens
            // it.
            entries.push_back(entry->menu()->objectName().toStdString());
        } else {
            entries.push_back(entry->objectName().toStdString());
        }
    }
    return entries;
}

}  // namespace pv::testkit::ui
