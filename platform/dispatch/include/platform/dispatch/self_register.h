// Self-registration of a control library. A control library names its module
// once with PV_EXPORT_CONTROL_MODULE and then exports, under C names:
//   const ModuleInfo* pv_ControlModule();
//   HRESULT pv_DllRegisterServer(const char* registryFile);    // null: the default file
//   HRESULT pv_DllUnregisterServer(const char* registryFile);
// Registration writes the library's own path (found with dladdr) as the
// classes' server. The command pvregsvr loads a library and calls these.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <utility>

#include "platform/dispatch/registry.h"

namespace pv::dispatch {

using ServerRegistrationEntry = HRESULT (*)(const char* registryFile);
inline constexpr const char* kRegisterServerName = "pv_DllRegisterServer";
inline constexpr const char* kUnregisterServerName = "pv_DllUnregisterServer";

// The file of the loaded library (or program) that holds `address`.
std::optional<std::filesystem::path> LibraryPathOf(const void* address);

// Register or unregister `module`, served by the library that holds
// `addressInLibrary`, in `registryFile` (null or empty: DefaultRegistryPath()).
// A failure is reported on stderr and returns E_FAIL.
HRESULT RegisterServer(const ModuleInfo& module, const void* addressInLibrary,
                       const char* registryFile);
HRESULT UnregisterServer(const ModuleInfo& module, const char* registryFile);

// The module of a library that serves one class.
inline ModuleInfo OneClassModule(std::string name, ClassInfo onlyClass) {
    ModuleInfo module;
    module.name = std::move(name);
    module.classes.push_back(std::move(onlyClass));
    return module;
}

}  // namespace pv::dispatch

// Exports the self-registration entries for a library that already defines
// pv_ControlModule itself.
#define PV_EXPORT_SELF_REGISTRATION()                                                             \
    extern "C" __attribute__((visibility("default"))) ::pv::dispatch::HRESULT                     \
    pv_DllRegisterServer(const char* registryFile) {                                              \
        return ::pv::dispatch::RegisterServer(                                                    \
            *pv_ControlModule(), reinterpret_cast<const void*>(&pv_ControlModule), registryFile); \
    }                                                                                             \
    extern "C" __attribute__((visibility("default"))) ::pv::dispatch::HRESULT                     \
    pv_DllUnregisterServer(const char* registryFile) {                                            \
        return ::pv::dispatch::UnregisterServer(*pv_ControlModule(), registryFile);               \
    }

// Exports pv_ControlModule returning the address of `moduleInfo` (an
// expression of type const ModuleInfo& that stays valid, for example a
// function returning a function-local static) and the self-registration
// entries.
#define PV_EXPORT_CONTROL_MODULE(moduleInfo)                                            \
    extern "C" __attribute__((visibility("default"))) const ::pv::dispatch::ModuleInfo* \
    pv_ControlModule() {                                                                \
        return &(moduleInfo);                                                           \
    }                                                                                   \
    PV_EXPORT_SELF_REGISTRATION()

// Exports pv_ControlModule for a library that serves one class, described by
// `describeClass` (a function returning its ClassInfo), under `moduleName`;
// the module is built once, on first use.
#define PV_EXPORT_ONE_CLASS_MODULE(moduleName, describeClass)                           \
    extern "C" __attribute__((visibility("default"))) const ::pv::dispatch::ModuleInfo* \
    pv_ControlModule() {                                                                \
        static const ::pv::dispatch::ModuleInfo module =                                \
            ::pv::dispatch::OneClassModule(moduleName, describeClass());                \
        return &module;                                                                 \
    }                                                                                   \
    PV_EXPORT_SELF_REGISTRATION()
