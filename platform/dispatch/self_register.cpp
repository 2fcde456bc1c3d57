/*
 * Lets a library enter itself in the class registry or take itself out. Registration finds the
 * file the running code was loaded from, picks the registry file and hands both to Registry;
 * removal needs no library path. Error texts end here: they go to stderr under the module's name
 * and the caller gets only an HRESULT.
 */
#include "platform/dispatch/self_register.h"

#include <dlfcn.h>

#include <cstdio>

namespace pv::dispatch {

namespace {

// The registry named, else the default one; an error text when there is none.
std::string RegistryFileFor(const char* registryFile, std::filesystem::path& file) {
    if (registryFile != nullptr && *registryFile != '\0') {
        file = registryFile;
        return {};
    }
    // The path is filled in even when there is an error, so callers test the returned text first.
    base::PathResult found = DefaultRegistryPath();
    file = found.path;
    return found.error;
}

HRESULT Report(const ModuleInfo& module, const std::string& error) {
    if (error.empty()) {
        return S_OK;
    }
    std::fprintf(stderr, "%s: %s\n", module.name.c_str(), error.c_str());
    return E_FAIL;
}

}  // namespace

// The address decides the answer: one inside the library gives that library's file, while one in
// the host program would give the host's.
std::optional<std::filesystem::path> LibraryPathOf(const void* address) {
    Dl_info info{};
    if (::dladdr(address, &info) == 0 || info.dli_fname == nullptr || *info.dli_fname == '\0') {
        return std::nullopt;
    }
    std::error_code ec;
    // Resolves symbolic links and relative parts, and fails if the file no longer exists under
    // that name.
    auto path = std::filesystem::canonical(info.dli_fname, ec);
    if (ec) {
        return std::nullopt;
    }
    return path;
}

HRESULT RegisterServer(const ModuleInfo& module, const void* addressInLibrary,
                       const char* registryFile) {
    auto library = LibraryPathOf(addressInLibrary);
    if (!library) {
        std::fprintf(stderr, "%s: cannot find the library's own path\n", module.name.c_str());
        return E_FAIL;
    }
    std::filesystem::path file;
    if (std::string error = RegistryFileFor(registryFile, file); !error.empty()) {
        return Report(module, error);
    }
    return Report(module, Registry(file).Register(module, *library));
}

HRESULT UnregisterServer(const ModuleInfo& module, const char* registryFile) {
    std::filesystem::path file;
    if (std::string error = RegistryFileFor(registryFile, file); !error.empty()) {
        return Report(module, error);
    }
    // Entries are matched by the module's GUIDs, so this works even after the library has moved.
    return Report(module, Registry(file).Unregister(module));
}

}  // namespace pv::dispatch
