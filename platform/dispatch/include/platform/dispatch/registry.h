// The class registry: which shared library serves which class identity. A
// control library describes its classes, registers and unregisters itself in
// a registry file, and hosts create objects by CLSID or ProgID through it.
//
// Registry file: an INI file, one section per key, written atomically, only
// in a folder that no other user can change:
//   [CLSID\{...}]            Description, ProgID, VersionIndependentProgID,
//                            InprocServer32 (library path), ThreadingModel,
//                            TypeLib, Version, MiscStatus, flags...
//   [ProgID\Name.1]          CLSID
//   [ProgID\Name]            CLSID, CurVer
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dispatch/control.h"
#include "platform/dispatch/guid.h"
#include "pv/base/settings_folder.h"

namespace pv::dispatch {

struct ClassInfo {
    Guid clsid;
    std::string description;
    std::string progId;                    // "Pictavox.Image.1"
    std::string versionIndependentProgId;  // "Pictavox.Image"
    std::string threadingModel = "Apartment";
    Guid typeLib;
    std::string version = "1.0";
    // Further values written under the class key as they are (MiscStatus,
    // "Programmable", "Control", "Insertable", ...).
    std::map<std::string, std::string> extra;
    // Makes a new object of the class, owned by the caller.
    std::function<std::unique_ptr<Control>()> create;
};

// What a control library exports, under the C name "pv_ControlModule":
//   extern "C" const pv::dispatch::ModuleInfo* pv_ControlModule();
struct ModuleInfo {
    std::string name;  // "Pictavox"
    std::vector<ClassInfo> classes;
};
using ModuleEntry = const ModuleInfo* (*)();
inline constexpr const char* kModuleEntryName = "pv_ControlModule";

inline constexpr std::string_view kRegistryFileName = "classes.reg";

// The registry file of this user or build: $PV_CLASS_REGISTRY, else
// "classes.reg" in the settings folder (pv/base/settings_folder.h). The
// result carries an error instead when that place is one other users can
// change, or when there is no settings folder.
base::PathResult DefaultRegistryPath();

class Registry {
public:
    explicit Registry(std::filesystem::path file);

    // Writes the module's classes with `library` as their server; replaces
    // entries of the same CLSID or ProgID. Empty string on success, else a
    // message.
    std::string Register(const ModuleInfo& module, const std::filesystem::path& library);
    std::string Unregister(const ModuleInfo& module);

    // The CLSID of a ProgID (either form) or of a braced CLSID text.
    std::optional<Guid> Resolve(std::string_view progIdOrClsid) const;
    std::optional<std::filesystem::path> ServerOf(const Guid& clsid) const;
    std::optional<std::string> Value(std::string_view section, std::string_view key) const;

private:
    std::filesystem::path file_;
};

// Creates an object by ProgID or CLSID text through the registry: loads the
// server library (once per process) and keeps it loaded while any object of
// it lives. REGDB_E_CLASSNOTREG, CO_E_DLLNOTFOUND or E_FAIL on failure.
HRESULT CreateObject(const Registry& registry, std::string_view progIdOrClsid,
                     std::shared_ptr<Control>& object);

}  // namespace pv::dispatch
