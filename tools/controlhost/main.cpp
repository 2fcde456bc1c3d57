// The control host: creates a control by ProgID through the class registry,
// places its window in a main window, sets its properties and calls its
// methods as the command line says, and shows every event it fires (in a
// list and on stdout). It is how a person looks at a control on its own.
#include <QApplication>
#include <QGuiApplication>
#include <QListWidget>
#include <QMainWindow>
#include <QScreen>
#include <QSplitter>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host_calls.h"
#include "host_options.h"
#include "platform/dispatch/registry.h"
#include "platform/window/qt_host.h"

namespace {

using namespace pv;

// Hands each event, as a line of text, to the host's log.
class EventLog : public dispatch::IEventSink {
public:
    // The type table is kept by reference and must stay alive for as long as events can arrive;
    // main ends the subscription before it releases the control.
    EventLog(const dispatch::TypeInfo& events, std::function<void(const std::string&)> show)
        : events_(events), show_(std::move(show)) {}

    dispatch::HRESULT OnEvent(dispatch::DispId id,
                              std::span<const dispatch::Variant> args) override {
        show_("Event " + tools::FormatEvent(events_, id, args));
        return dispatch::S_OK;
    }

private:
    const dispatch::TypeInfo& events_;
    std::function<void(const std::string&)> show_;
};

}  // namespace

int main(int argc, char** argv) {
    // Qt needs its application object before the first widget, and it must outlive them all;
    // declared first, it is destroyed last.
    window::Application app(argc, argv);
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    auto options = tools::ParseHostOptions(args, error);
    if (!options) {
        std::fprintf(stderr, "controlhost: %s\n%s", error.c_str(), tools::HostUsage());
        // Exit code 2 means a bad command line; 1 means that the control could not be created, an
        // action failed or the picture was not saved.
        return 2;
    }

    QMainWindow mainWindow;
    mainWindow.setWindowTitle(QString::fromStdString("Control host - " + options->progId));
    // The widgets made with new are not deleted by hand: the splitter becomes the parent of site
    // and log, and the main window owns the splitter.
    auto* splitter = new QSplitter(Qt::Vertical);
    auto* site = new QWidget;
    auto* siteLayout = new QVBoxLayout(site);
    siteLayout->setContentsMargins(0, 0, 0, 0);
    auto* log = new QListWidget;
    splitter->addWidget(site);
    splitter->addWidget(log);
    mainWindow.setCentralWidget(splitter);
    // Flushed at every line, so that a program reading stdout through a pipe sees an event when it
    // happens. The lambda copies the log pointer, which is valid while mainWindow exists.
    auto show = [log](const std::string& line) {
        std::printf("%s\n", line.c_str());
        std::fflush(stdout);
        log->addItem(QString::fromStdString(line));
        log->scrollToBottom();
    };

    std::filesystem::path registryFile = options->registry;
    if (registryFile.empty()) {
        const base::PathResult found = dispatch::DefaultRegistryPath();
        if (!found) {
            std::fprintf(stderr, "controlhost: %s\n", found.error.c_str());
            return 1;
        }
        registryFile = found.path;
    }
    dispatch::Registry registry(registryFile);
    std::shared_ptr<dispatch::Control> control;
    dispatch::HRESULT hr = dispatch::CreateObject(registry, options->progId, control);
    if (dispatch::Failed(hr)) {
        std::fprintf(stderr, "controlhost: cannot create %s: %s\n", options->progId.c_str(),
                     tools::HResultText(hr).c_str());
        return 1;
    }

    // Subscribed before Activate and before the first action, so events fired during either are
    // shown as well.
    auto sink = std::make_shared<EventLog>(control->events().eventInterface(), show);
    uint32_t cookie = control->events().Advise(sink);

    window::Handle siteHandle = window::RegisterWidget(site);
    dispatch::Ambient ambient;
    // The mode is set before Activate, which receives it together with the site, so the control
    // knows from the start whether it is being designed or run.
    ambient.userMode = options->userMode;
    control->Activate(siteHandle, options->width, options->height, ambient);
    QWidget* controlWidget = window::WidgetOf(control->WindowHandle());
    // A control without a window is still driven and its events are still logged; there is just
    // nothing to lay out.
    if (controlWidget != nullptr) {
        // The minimum keeps the splitter from squeezing the control below the size asked for.
        controlWidget->setMinimumSize(options->width, options->height);
        siteLayout->addWidget(controlWidget);
    }
    // The extra 160 pixels of height leave room for the event list under the control.
    mainWindow.resize(options->width, options->height + 160);
    mainWindow.show();

    bool failed = false;
    for (const tools::HostAction& action : options->actions) {
        std::string report;
        // A failed action is remembered for the exit code but does not stop the ones after it. The
        // report is shown after the call returns, so events fired within the call appear above it.
        failed |= dispatch::Failed(tools::RunAction(*control, action, report));
        show(report);
    }

    // Without a time the host runs until its window is closed. The timer is started after the
    // actions, so their duration does not count towards it.
    if (options->quitAfterMs) {
        // Capturing by reference works because the callback runs inside exec, while the locals of
        // main still exist.
        QTimer::singleShot(*options->quitAfterMs, &mainWindow, [&] {
            if (!options->grabFile.empty()) {
                QWidget* w = window::WidgetOf(control->WindowHandle());
                // With no window the image stays null, which takes the same error path as a failed
                // save, and the host still quits.
                QImage image = w != nullptr ? window::GrabShown(w) : QImage();
                if (image.isNull() ||
                    !image.save(QString::fromStdString(options->grabFile), "PNG")) {
                    std::fprintf(stderr, "controlhost: cannot save %s\n",
                                 options->grabFile.c_str());
                    failed = true;
                }
            }
            QCoreApplication::quit();
        });
    }
    app.exec();

    // The control and its window go before the host's windows.
    control->events().Unadvise(cookie);
    // The layout made the control's widget a child of site, so destroying mainWindow would delete
    // it too; releasing the control first lets it take down its own window while Qt is still
    // running.
    control.reset();
    return failed ? 1 : 0;
}
