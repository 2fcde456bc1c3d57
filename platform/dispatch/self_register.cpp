#include "platform/dispatch/self_register.h"

#include <dlfcn.h>

#include <cstdio>

namespace pv::dispatch {

namespace {

Registry RegistryFor(const char* registryFile) {
    if (registryFile != nullptr && *registryFile != '\0') {
        return Registry(registryFile);
    }
    return Registry(DefaultRegistryPath());
}

}  // namespace

std::optional<std::filesystem::path> LibraryPathOf(const void* address) {
    Dl_info info{};
    if (::dladdr(address, &info) == 0 || info.dli_fname == nullptr || *info.dli_fname == '\0') {
        return std::nullopt;
    }
    std::error_code ec;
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
    std::string error = RegistryFor(registryFile).Register(module, *library);
    if (!error.empty()) {
        std::fprintf(stderr, "%s: %s\n", module.name.c_str(), error.c_str());
        return E_FAIL;
    }
    return S_OK;
}

HRESULT UnregisterServer(const ModuleInfo& module, const char* registryFile) {
    std::string error = RegistryFor(registryFile).Unregister(module);
    if (!error.empty()) {
        std::fprintf(stderr, "%s: %s\n", module.name.c_str(), error.c_str());
        return E_FAIL;
    }
    return S_OK;
}

}  // namespace pv::dispatch
