#include <dlfcn.h>

#include <new>

#include "platform/dispatch/registry.h"

namespace pv::dispatch {

HRESULT CreateObject(const Registry& registry, std::string_view progIdOrClsid,
                     std::shared_ptr<Control>& object) {
    object.reset();
    auto clsid = registry.Resolve(progIdOrClsid);
    if (!clsid) {
        return REGDB_E_CLASSNOTREG;
    }
    auto library = registry.ServerOf(*clsid);
    if (!library) {
        return REGDB_E_CLASSNOTREG;
    }
    std::error_code ec;
    if (!std::filesystem::is_regular_file(*library, ec)) {
        return CO_E_DLLNOTFOUND;
    }
    // The loader keeps one copy of the library per process and counts the
    // opens. It is never unmapped (RTLD_NODELETE): a worker thread of a
    // control that outlived its bounded wait must not find its code gone.
    void* raw = ::dlopen(library->c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (raw == nullptr) {
        return CO_E_DLLNOTFOUND;
    }
    std::shared_ptr<void> handle(raw, [](void* h) { ::dlclose(h); });
    auto entry = reinterpret_cast<ModuleEntry>(::dlsym(raw, kModuleEntryName));
    if (entry == nullptr) {
        return E_FAIL;
    }
    const ModuleInfo* module = entry();
    if (module == nullptr) {
        return E_FAIL;
    }
    for (const ClassInfo& c : module->classes) {
        if (c.clsid != *clsid) {
            continue;
        }
        if (!c.create) {
            return E_FAIL;
        }
        std::unique_ptr<Control> made;
        try {
            made = c.create();
        } catch (const std::bad_alloc&) {
            return E_OUTOFMEMORY;
        } catch (...) {
            return E_FAIL;
        }
        if (!made) {
            return E_FAIL;
        }
        // The deleter holds the library open for as long as the object lives.
        object = std::shared_ptr<Control>(made.release(), [handle](Control* p) { delete p; });
        return S_OK;
    }
    return REGDB_E_CLASSNOTREG;
}

}  // namespace pv::dispatch
