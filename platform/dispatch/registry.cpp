/*
 * Maps classes to the libraries that implement them, in an INI document with one section per
 * CLSID, ProgID and type library. Registering checks the module, then under one file lock drops
 * the old sections that clash with its classes and writes new ones; unregistering drops only what
 * still leads to the class itself. Lookups take no lock: each reads the file anew and follows
 * ProgID to CLSID to library path. Failures of a change come back as a message, with an empty
 * string for success, while a failed lookup gives no value.
 */
#include "platform/dispatch/registry.h"

#include <cstdlib>

#include "pv/base/settings_folder.h"
#include "pv/base/text.h"
#include "registry_file.h"

namespace pv::dispatch {

using base::EqualsIgnoreCase;
using base::StartsWithIgnoreCase;
using ini::IniDocument;

namespace {

// Section names are one of these prefixes followed by a GUID text or a ProgID. Code that tests for
// a prefix ignores case, so names have to be compared the same way everywhere.
const std::string kClsidPrefix = "CLSID\\";
const std::string kProgIdPrefix = "ProgID\\";
const std::string kTypeLibPrefix = "TypeLib\\";

// A value or name must stay on its line and must not end a section name.
bool IsSafeText(std::string_view s) {
    // An empty text passes, which lets an optional version-independent ProgID through; names that
    // must be present are tested for emptiness by the caller.
    return s.find_first_of("\r\n]=") == std::string_view::npos;
}
bool IsSafeValue(std::string_view s) {
    return s.find_first_of("\r\n") == std::string_view::npos;
}

// Runs before the registry file is locked or read, so a module that is refused leaves the file as
// it was. The first problem found is returned, and an empty string means that the whole module may
// be written.
std::string CheckModule(const ModuleInfo& module, const std::filesystem::path& library) {
    if (!IsSafeValue(library.string())) {
        return "the library path holds a line break";
    }
    for (const ClassInfo& c : module.classes) {
        // The CLSID becomes the section name, so classes left at the default value would all share
        // one section.
        if (c.clsid == Guid{}) {
            return "a class of " + module.name + " has no CLSID";
        }
        if (c.progId.empty() || !IsSafeText(c.progId) || !IsSafeText(c.versionIndependentProgId) ||
            !IsSafeValue(c.description) || !IsSafeValue(c.threadingModel) ||
            !IsSafeValue(c.version)) {
            return "class " + c.clsid.str() + " has an invalid name or value";
        }
        // Extra keys are written as they stand into the CLSID section, so they follow the stricter
        // rule for names, while their values may hold "=" or "]".
        for (const auto& [k, v] : c.extra) {
            if (k.empty() || !IsSafeText(k) || !IsSafeValue(v)) {
                return "class " + c.clsid.str() + " has an invalid value " + k;
            }
        }
    }
    return {};
}

// True for the sections that belong to class `c`: its CLSID key, the ProgIDs
// that point to it, and anything else that claims one of its ProgIDs.
bool BelongsTo(const IniDocument& registry, const std::string& section, const ClassInfo& c) {
    const std::string clsid = c.clsid.str();
    if (StartsWithIgnoreCase(section, kClsidPrefix)) {
        if (EqualsIgnoreCase(section, kClsidPrefix + clsid)) {
            return true;
        }
        // An absent or empty name claims nothing. Without the emptiness test, a class that has no
        // version-independent ProgID would match every CLSID section whose stored name is empty.
        auto claims = [&](std::optional<std::string_view> name) {
            return name && !name->empty() &&
                   (EqualsIgnoreCase(*name, c.progId) ||
                    EqualsIgnoreCase(*name, c.versionIndependentProgId));
        };
        // A different CLSID that holds one of these ProgIDs is dropped whole, so after
        // registration the ProgID leads to the new class alone.
        return claims(registry.Find(section, "ProgID")) ||
               claims(registry.Find(section, "VersionIndependentProgID"));
    }
    if (StartsWithIgnoreCase(section, kProgIdPrefix)) {
        std::string_view name = std::string_view(section).substr(kProgIdPrefix.size());
        const auto target = registry.Find(section, "CLSID");
        // A ProgID section matches by its name or by its target. If version 2 of a class keeps its
        // CLSID but changes its ProgID from "A.B.1" to "A.B.2", the old section is still found
        // through the CLSID it points to.
        return EqualsIgnoreCase(name, c.progId) ||
               (!c.versionIndependentProgId.empty() &&
                EqualsIgnoreCase(name, c.versionIndependentProgId)) ||
               (target && EqualsIgnoreCase(*target, clsid));
    }
    if (StartsWithIgnoreCase(section, kTypeLibPrefix)) {
        // A class without a type library owns no such section, so the default GUID is ruled out
        // before the names are compared.
        return c.typeLib != Guid{} && EqualsIgnoreCase(section, kTypeLibPrefix + c.typeLib.str());
    }
    return false;
}

// Removes every section for which drop(name) is true.
template <typename Pred>
void RemoveSections(IniDocument& registry, Pred drop) {
    // The names are copied first: removing a section moves the others.
    const std::vector<std::string_view> views = registry.SectionNames();
    // The predicate may look into the registry, so it is asked about each section just before that
    // section would be removed.
    for (const std::string& name : std::vector<std::string>(views.begin(), views.end())) {
        if (drop(name)) {
            registry.RemoveSection(name);
        }
    }
}

// Writes the values of a section in order.
void AddSection(IniDocument& registry, const std::string& section,
                const std::vector<std::pair<std::string, std::string>>& values) {
    for (const auto& [key, value] : values) {
        registry.Set(section, key, value);
    }
}

// Expects that Register has already removed the old sections of every class in the module; nothing
// is cleared here, so a key left from an earlier registration could otherwise survive.
void AddClass(IniDocument& registry, const ModuleInfo& module, const ClassInfo& c,
              const std::string& library) {
    const std::string clsid = c.clsid.str();
    std::vector<std::pair<std::string, std::string>> cls;
    cls.emplace_back("Description", c.description);
    cls.emplace_back("ProgID", c.progId);
    if (!c.versionIndependentProgId.empty()) {
        cls.emplace_back("VersionIndependentProgID", c.versionIndependentProgId);
    }
    cls.emplace_back("InprocServer32", library);
    cls.emplace_back("ThreadingModel", c.threadingModel);
    if (c.typeLib != Guid{}) {
        cls.emplace_back("TypeLib", c.typeLib.str());
    }
    cls.emplace_back("Version", c.version);
    for (const auto& [k, v] : c.extra) {
        cls.emplace_back(k, v);
    }
    AddSection(registry, kClsidPrefix + clsid, cls);

    AddSection(registry, kProgIdPrefix + c.progId, {{"CLSID", clsid}});
    // When both ProgIDs are the same but for case, they name one section. Writing it again would
    // only add a CurVer that points to itself.
    if (!c.versionIndependentProgId.empty() &&
        !EqualsIgnoreCase(c.versionIndependentProgId, c.progId)) {
        AddSection(registry, kProgIdPrefix + c.versionIndependentProgId,
                   {{"CLSID", clsid}, {"CurVer", c.progId}});
    }
    const std::string typeLib = kTypeLibPrefix + c.typeLib.str();
    // Classes of one module may share a type library. Its old section is gone by now, so the first
    // class writes name, version and path, and later ones leave them alone.
    if (c.typeLib != Guid{} && !registry.HasSection(typeLib)) {
        AddSection(registry, typeLib,
                   {{"Name", module.name}, {"Version", c.version}, {"Path", library}});
    }
}

}  // namespace

base::PathResult DefaultRegistryPath() {
    // A variable that is set but empty counts as unset, and the settings folder is used instead.
    if (const char* env = std::getenv("PV_CLASS_REGISTRY"); env != nullptr && *env != '\0') {
        const std::filesystem::path file(env);
        if (std::string problem = base::PrivateFileProblem(file); !problem.empty()) {
            // The path is returned together with the problem, so callers must look at the error
            // before they use the path.
            return {file, "PV_CLASS_REGISTRY names an unsafe place: " + problem};
        }
        return {file, {}};
    }
    return base::SettingsFile(kRegistryFileName);
}

namespace {

// Reads the registry file under its lock, lets `change` edit the text and
// writes it back unless `change` returns false (nothing changed): the error
// text, empty on success.
template <class Change>
std::string UpdateRegistryFile(const std::filesystem::path& file, Change change) {
    // The lock lives until the function returns and so covers both the read and the write. Taken
    // any later, two processes could start from the same text and the second write would lose the
    // first one's entries.
    detail::RegistryLock lock(file);
    if (!lock.locked()) {
        return lock.error();
    }
    IniDocument registry;
    // A file that cannot be read ends the update here; going on would replace it with a document
    // that holds only the new entries.
    if (std::string error = detail::ReadRegistryFile(file, registry); !error.empty()) {
        return error;
    }
    if (!change(registry)) {
        return {};
    }
    return detail::WriteRegistryFile(file, registry);
}

}  // namespace

Registry::Registry(std::filesystem::path file) : file_(std::move(file)) {}

std::string Registry::Register(const ModuleInfo& module, const std::filesystem::path& library) {
    std::error_code ec;
    // A relative path would depend on the working directory of whichever host reads it later, so
    // the full path is stored and is also the one that gets checked.
    std::filesystem::path absolute = std::filesystem::absolute(library, ec);
    if (ec) {
        return "cannot resolve " + library.string();
    }
    if (std::string problem = CheckModule(module, absolute); !problem.empty()) {
        return problem;
    }
    return UpdateRegistryFile(file_, [&](IniDocument& registry) {
        // All removals come before all additions. In a single loop, clearing the second class
        // could delete sections just written for the first, for example when the two share a
        // ProgID.
        for (const ClassInfo& c : module.classes) {
            RemoveSections(registry,
                           [&](const std::string& name) { return BelongsTo(registry, name, c); });
        }
        for (const ClassInfo& c : module.classes) {
            AddClass(registry, module, c, absolute.string());
        }
        return true;
    });
}

std::string Registry::Unregister(const ModuleInfo& module) {
    return UpdateRegistryFile(file_, [&](IniDocument& registry) {
        // The callback only removes sections, so an equal count afterwards proves that nothing was
        // changed and the file need not be written.
        const size_t before = registry.SectionCount();
        for (const ClassInfo& c : module.classes) {
            // Only what points to this class: a ProgID now taken by another class
            // stays with it.
            const std::string clsid = c.clsid.str();
            RemoveSections(registry, [&](const std::string& name) {
                if (EqualsIgnoreCase(name, kClsidPrefix + clsid)) {
                    return true;
                }
                if (StartsWithIgnoreCase(name, kProgIdPrefix)) {
                    // The stored target decides, not the name: if "A.B" now leads to another
                    // CLSID, its section stays even though this module also lists "A.B".
                    const auto target = registry.Find(name, "CLSID");
                    return target && EqualsIgnoreCase(*target, clsid);
                }
                return c.typeLib != Guid{} &&
                       EqualsIgnoreCase(name, kTypeLibPrefix + c.typeLib.str());
            });
        }
        return registry.SectionCount() != before;  // unchanged when nothing of it was there
    });
}

std::optional<Guid> Registry::Resolve(std::string_view progIdOrClsid) const {
    // A text that parses as a GUID is returned without a look at the registry, so a result does
    // not mean that the class is registered.
    if (auto guid = Guid::Parse(progIdOrClsid)) {
        return guid;
    }
    // A version-independent ProgID resolves in the same single step, because its section holds the
    // CLSID as well as CurVer.
    auto clsid = Value(kProgIdPrefix + std::string(progIdOrClsid), "CLSID");
    if (!clsid) {
        return std::nullopt;
    }
    return Guid::Parse(*clsid);
}

std::optional<std::filesystem::path> Registry::ServerOf(const Guid& clsid) const {
    auto library = Value(kClsidPrefix + clsid.str(), "InprocServer32");
    if (!library || library->empty()) {
        return std::nullopt;
    }
    return std::filesystem::path(*library);
}

std::optional<std::string> Registry::Value(std::string_view section, std::string_view key) const {
    IniDocument registry;
    // An unreadable registry gives the same answer as a missing key. Reading without the lock
    // relies on writers replacing the file as a whole.
    if (!detail::ReadRegistryFile(file_, registry).empty()) {
        return std::nullopt;
    }
    const auto value = registry.Find(section, key);
    if (!value) {
        return std::nullopt;
    }
    // The found text belongs to the local document, so it is copied out before that document is
    // destroyed.
    return std::string(*value);
}

}  // namespace pv::dispatch
