/*
 * Reads the command line in one pass into a HostOptions that starts with its defaults. Options
 * that take a value fetch it through a shared lambda that moves the loop index on, and --set and
 * --call append to one action list, which keeps their relative order. The first mistake ends the
 * parse with a message and no options, so half-filled settings never reach the caller. What
 * depends on several options is settled after the loop.
 */
#include "host_options.h"

#include <charconv>

namespace pv::tools {

namespace {

// Accepts a whole decimal number from min to max, both included. out is written on success alone,
// so a refused text leaves the earlier value there.
bool ParseInt(const std::string& s, int min, int max, int& out) {
    int v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size() || v < min || v > max) {
        return false;
    }
    out = v;
    return true;
}

std::vector<std::string> SplitArgs(const std::string& s) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        size_t comma = s.find(',', start);
        // Without a further comma the length is npos, which takes the rest. "A,,B" gives three
        // parts with an empty one in the middle, and an empty string gives one empty part, not
        // none.
        parts.push_back(s.substr(start, comma == std::string::npos ? comma : comma - start));
        if (comma == std::string::npos) {
            return parts;
        }
        start = comma + 1;
    }
}

}  // namespace

const char* HostUsage() {
    return "usage: controlhost [PROGID] [options]\n"
           "  --progid NAME        the control to create (default Pictavox.Image)\n"
           "  --registry FILE      the class registry (default $PV_CLASS_REGISTRY)\n"
           "  --size WxH           size of the control's window (default 640x480)\n"
           "  --design             show the control as a form designer would\n"
           "  --set NAME=VALUE     put a property (in order with --call)\n"
           "  --call NAME[=A,B]    call a method with In arguments A, B\n"
           "  --grab FILE          save the control's window as PNG before quitting\n"
           "  --quit-after MS      quit after MS milliseconds (default 1000 with --grab)\n";
}

std::optional<HostOptions> ParseHostOptions(const std::vector<std::string>& args,
                                            std::string& error) {
    HostOptions o;
    bool progIdGiven = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Advances i past the value, so the loop does not see it as an argument of its own. The
        // next argument is taken whatever it looks like, even with a leading dash, which lets
        // negative numbers and odd texts through.
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) {
                error = a + " needs a value";
                return false;
            }
            out = args[++i];
            return true;
        };
        std::string v;
        if (a == "--progid") {
            if (!value(o.progId)) {
                return std::nullopt;
            }
            progIdGiven = true;
        } else if (a == "--registry") {
            if (!value(o.registry)) {
                return std::nullopt;
            }
        } else if (a == "--size") {
            if (!value(v)) {
                return std::nullopt;
            }
            // For "800x600" x is 3, which leaves "800" and "600". An empty side, as in "800x",
            // fails in ParseInt.
            size_t x = v.find('x');
            if (x == std::string::npos || !ParseInt(v.substr(0, x), 1, 8192, o.width) ||
                !ParseInt(v.substr(x + 1), 1, 8192, o.height)) {
                error = "bad size " + v;
                return std::nullopt;
            }
        } else if (a == "--design") {
            o.userMode = false;
        } else if (a == "--set") {
            if (!value(v)) {
                return std::nullopt;
            }
            size_t eq = v.find('=');
            // The first '=' divides, so "Text=a=b" sets Text to "a=b". "Text=" is accepted and
            // puts an empty text; a missing name is not.
            if (eq == 0 || eq == std::string::npos) {
                error = "--set wants NAME=VALUE, not " + v;
                return std::nullopt;
            }
            o.actions.push_back({HostAction::Set, v.substr(0, eq), v.substr(eq + 1), {}});
        } else if (a == "--call") {
            if (!value(v)) {
                return std::nullopt;
            }
            size_t eq = v.find('=');
            // Without '=' eq is npos and substr takes the whole text as the name.
            HostAction call{HostAction::Call, v.substr(0, eq), {}, {}};
            // "Run" has no arguments, while "Run=" has one, an empty text.
            if (eq != std::string::npos) {
                call.args = SplitArgs(v.substr(eq + 1));
            }
            if (call.member.empty()) {
                error = "--call wants a method name";
                return std::nullopt;
            }
            o.actions.push_back(std::move(call));
        } else if (a == "--grab") {
            if (!value(o.grabFile)) {
                return std::nullopt;
            }
        } else if (a == "--quit-after") {
            int ms = 0;
            // The upper limit is one day, 86400000 ms, which fits an int.
            if (!value(v) || !ParseInt(v, 0, 24 * 3600 * 1000, ms)) {
                error = "bad --quit-after " + v;
                return std::nullopt;
            }
            o.quitAfterMs = ms;
        } else if (!a.empty() && a.front() != '-' && !progIdGiven) {
            // A bare name counts once, and not after --progid; a second one is refused as unknown.
            // --progid itself may be repeated, and the last one holds.
            o.progId = a;
            progIdGiven = true;
        } else {
            error = "unknown argument " + a;
            return std::nullopt;
        }
    }
    // The picture is saved when the quit timer fires, so a grab without a time would never happen.
    // Testing after the loop makes the order of the two options irrelevant and keeps a time that
    // was given, even 0.
    if (!o.grabFile.empty() && !o.quitAfterMs) {
        o.quitAfterMs = 1000;
    }
    return o;
}

}  // namespace pv::tools
