// The control host's command line.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace pv::tools {

struct HostAction {
    enum Kind { Set, Call } kind = Set;
    std::string member;
    std::string value;              // Set: the new value as text
    std::vector<std::string> args;  // Call: the In arguments as text
};

struct HostOptions {
    std::string progId = "Pictavox.Image";
    std::string registry;  // empty: the default registry file
    int width = 640;
    int height = 480;
    bool userMode = true;
    std::vector<HostAction> actions;  // in command-line order
    std::string grabFile;
    std::optional<int> quitAfterMs;
};

// Parses argv; on an error returns nullopt and sets `error`.
std::optional<HostOptions> ParseHostOptions(const std::vector<std::string>& args,
                                            std::string& error);
const char* HostUsage();

}  // namespace pv::tools
