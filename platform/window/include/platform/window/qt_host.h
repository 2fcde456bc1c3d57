// For host programs only (never for controls): the Qt side of windows and
// drawing targets, so a host can place a control's window in its layout and
// hand its own panels to a control as drawing targets.
#pragma once

#include <memory>

#include "platform/window/window.h"

class QWidget;
class QImage;

namespace pv::window {

// Creates the application object if there is none (headless tests get the
// platform from QT_QPA_PLATFORM). Keep it alive while windows exist.
class Application {
public:
    Application(int& argc, char** argv);
    Application();  // no command line
    ~Application();
    int exec();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// The widget behind a handle, or null when it is gone.
QWidget* WidgetOf(Handle handle);

// A host panel that a control may draw frames into: a plain widget that has
// a handle and paints the newest frame handed to it. The Panel owns its
// widget (unless the widget's Qt parent destroyed it first).
class Panel {
public:
    explicit Panel(QWidget* parent = nullptr);
    ~Panel();
    QWidget* widget() const;
    Handle handle() const;
    // The pixels currently shown (for tests and snapshots).
    QImage grab() const;
    // Forgets the pictures drawn into the panel and those on their way
    // (owner thread): the panel shows its background until the next picture,
    // so a smaller one leaves nothing of a larger one around it.
    void clear();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// The pixels of `widget` as shown: read back from the screen where the
// platform has one (so a test sees what the window system shows), else
// rendered from the widget.
QImage GrabShown(QWidget* widget);

// Registers any host widget under a new handle (for example a window that
// receives a control's host messages); the handle dies with the widget.
// Messages posted to it go to `onMessage` on the owner thread.
Handle RegisterWidget(QWidget* widget, std::function<bool(const Message&)> onMessage = {});

}  // namespace pv::window
