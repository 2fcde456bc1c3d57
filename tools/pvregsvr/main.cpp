// Registers or unregisters a control library in a class registry file by
// calling the library's own registration entries.
#include <dlfcn.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/dispatch/self_register.h"

namespace {

// Returns 2 for a command line that cannot be used, so callers can end with `return Usage()`;
// failures after parsing give 1. Help prints the same text but ends with 0.
int Usage() {
    std::fprintf(stderr,
                 "usage: pvregsvr [-u] [--registry FILE] LIBRARY\n"
                 "  -u               unregister instead of register\n"
                 "  --registry FILE  the class registry file (default: $PV_CLASS_REGISTRY,\n"
                 "                   else classes.reg in the settings folder,\n"
                 "                   $XDG_CONFIG_HOME/pelorix or ~/.config/pelorix)\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace pv::dispatch;
    bool unregister = false;
    std::filesystem::path registry;
    std::filesystem::path library;
    // An option is tested before the library name, and whatever fits no branch ends in the usage
    // text. That includes a second library, an empty argument and --registry as the last word,
    // which has no value to take.
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        if (arg == "-u" || arg == "--unregister") {
            unregister = true;
        } else if (arg == "--registry" && i + 1 < argc) {
            registry = argv[++i];
        } else if (arg.starts_with("--registry=")) {
            // 11 is the length of "--registry=", so "--registry=/tmp/a.reg" yields "/tmp/a.reg".
            // Nothing after the equals sign leaves the path empty, and the default registry is
            // used below.
            registry = std::string(arg.substr(11));
        } else if (arg == "-h" || arg == "--help") {
            Usage();
            return 0;
        } else if (!arg.empty() && arg.front() != '-' && library.empty()) {
            library = argv[i];
        } else {
            return Usage();
        }
    }
    if (library.empty()) {
        return Usage();
    }
    if (registry.empty()) {
        const pv::base::PathResult found = DefaultRegistryPath();
        if (!found) {
            std::fprintf(stderr, "pvregsvr: %s\n", found.error.c_str());
            return 1;
        }
        registry = found.path;
    }
    std::error_code ec;
    // Gives an absolute path without symbolic links and fails if the file does not exist. As the
    // path contains a slash, dlopen opens exactly this file instead of searching the library
    // directories.
    std::filesystem::path path = std::filesystem::canonical(library, ec);
    if (ec) {
        std::fprintf(stderr, "pvregsvr: %s: %s\n", library.c_str(), ec.message().c_str());
        return 1;
    }
    // The library stays loaded until the program ends.
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        std::fprintf(stderr, "pvregsvr: cannot load %s: %s\n", path.c_str(), ::dlerror());
        return 1;
    }
    const char* entryName = unregister ? kUnregisterServerName : kRegisterServerName;
    // Both entries are called through the same function type, so only the name looked up depends
    // on -u.
    auto entry = reinterpret_cast<ServerRegistrationEntry>(::dlsym(handle, entryName));
    if (entry == nullptr) {
        std::fprintf(stderr, "pvregsvr: %s has no %s\n", path.c_str(), entryName);
        return 1;
    }
    HRESULT hr = entry(registry.c_str());
    if (Failed(hr)) {
        std::fprintf(stderr, "pvregsvr: %s of %s failed (0x%08X)\n",
                     unregister ? "unregistration" : "registration", path.c_str(),
                     static_cast<unsigned>(hr));
        return 1;
    }
    std::printf("%s %s in %s\n", unregister ? "Unregistered" : "Registered", path.c_str(),
                registry.c_str());
    return 0;
}
