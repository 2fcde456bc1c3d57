// skinview FILE.skn [--list] [--grab FILE.png] [--quit-after MS]
//
// Shows a skin in a window of its design size and prints every event of its
// elements (Over, Leave, Down, Up, Click) with the element's name, so that a
// person can check a skin: the element under the pointer is the one last
// entered. --list prints each element with its rectangle in the window and
// its look first; --grab saves what the window shows before --quit-after
// ends the program.
#include <QApplication>
#include <QImage>
#include <QTimer>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/skin_form.h"
#include "platform/window/qt_host.h"

namespace {

struct Options {
    std::string skin;
    bool list = false;
    std::string grab;
    // Unset means no timer is started; --grab then saves nothing, because the picture is taken
    // only when that timer fires.
    std::optional<int> quitAfterMs;
};

// On failure returns nullopt and puts the reason in `error`, which main prints above the usage
// line.
std::optional<Options> ParseOptions(const std::vector<std::string>& args, std::string& error) {
    Options options;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // An option that needs a value but comes last matches neither of its branches and is
        // reported as an unknown argument.
        const bool hasValue = i + 1 < args.size();
        if (a == "--list") {
            options.list = true;
        } else if (a == "--grab" && hasValue) {
            options.grab = args[++i];
        } else if (a == "--quit-after" && hasValue) {
            // std::stoi throws for text that does not start with a number and for one too large
            // for int; both exceptions derive from std::exception.
            try {
                options.quitAfterMs = std::stoi(args[++i]);
            } catch (const std::exception&) {
                error = "--quit-after needs milliseconds";
                return std::nullopt;
            }
        } else if (!a.starts_with("--") && options.skin.empty()) {
            options.skin = a;
        } else {
            error = "unknown argument " + a;
            return std::nullopt;
        }
    }
    if (options.skin.empty()) {
        error = "no skin file given";
        return std::nullopt;
    }
    return options;
}

// Walks the tree depth first, printing a child before its own children. The element passed in is
// not printed itself, so a call with the root lists only what lies below it.
void ListElements(const pv::ui::SkinElement& element, int depth) {
    for (const pv::ui::SkinElement* child : element.Children()) {
        const QRect r = child->AbsoluteRect();
        // The `%*s` with an empty string pads by depth * 2 spaces: a child at depth 2 is indented
        // by four more than one at depth 0.
        std::printf("element %*s%s %d %d %d %d level %d look \"%s\"\n", depth * 2, "",
                    child->Name().c_str(), r.x(), r.y(), r.width(), r.height(),
                    child->ElementLevel(), child->CurrentImage().c_str());
        ListElements(*child, depth + 1);
    }
}

void Print(const char* event, const pv::ui::SkinElement& element, const pv::ui::SkinMouse& m) {
    std::printf("%s %s button %d at %d %d\n", event, element.Name().c_str(), m.button, m.x, m.y);
    // Output to a pipe or file is buffered in blocks; flushing shows each event as it happens.
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    pv::window::Application app(argc, argv);
    std::string error;
    const auto options = ParseOptions(std::vector<std::string>(argv + 1, argv + argc), error);
    if (!options) {
        std::fprintf(stderr,
                     "skinview: %s\nusage: skinview FILE.skn [--list] [--grab FILE.png] "
                     "[--quit-after MS]\n",
                     error.c_str());
        return 2;
    }
    pv::ui::SkinForm form;
    const pv::ui::SkinLoad loaded = form.LoadSkin(options->skin);
    // Warnings come before the check for failure, so they are also seen when the skin does not
    // load.
    for (const std::string& warning : loaded.warnings) {
        std::fprintf(stderr, "skinview: warning: %s\n", warning.c_str());
    }
    if (!loaded) {
        std::fprintf(stderr, "skinview: %s\n", loaded.error.c_str());
        return 1;
    }
    form.setWindowTitle(QString::fromStdString("skinview " + options->skin));
    form.SetOnElementOver([](auto& e, const auto& m) { Print("Over", e, m); });
    form.SetOnElementLeave([](auto& e, const auto& m) { Print("Leave", e, m); });
    form.SetOnElementDown([](auto& e, const auto& m) { Print("Down", e, m); });
    form.SetOnElementUp([](auto& e, const auto& m) { Print("Up", e, m); });
    form.SetOnClick([](auto& e) {
        std::printf("Click %s\n", e.Name().c_str());
        std::fflush(stdout);
    });
    form.setFixedSize(form.DesignSize());
    form.show();
    if (options->list) {
        ListElements(form.RootElement(), 0);
        std::fflush(stdout);
    }

    // Set by the timer's callback, which captures by reference. That holds because the callback
    // runs inside app.exec(), while main's locals still exist.
    bool failed = false;
    if (options->quitAfterMs) {
        QTimer::singleShot(*options->quitAfterMs, &form, [&] {
            if (!options->grab.empty()) {
                const QImage image = pv::window::GrabShown(&form);
                // A null image counts as a failure and is not passed on to save.
                if (image.isNull() || !image.save(QString::fromStdString(options->grab), "PNG")) {
                    std::fprintf(stderr, "skinview: cannot save %s\n", options->grab.c_str());
                    failed = true;
                }
            }
            // Quits even if the picture could not be saved; the failure reaches the caller through
            // the exit code.
            QCoreApplication::quit();
        });
    }
    app.exec();
    return failed ? 1 : 0;
}
