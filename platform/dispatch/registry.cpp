#include "platform/dispatch/registry.h"

#include <cstdlib>

#include "platform/dispatch/registry_file.h"

namespace pv::dispatch {

using detail::RegistrySection;
using detail::RegistryText;
using detail::SameText;

namespace {

const std::string kClsidPrefix = "CLSID\\";
const std::string kProgIdPrefix = "ProgID\\";
const std::string kTypeLibPrefix = "TypeLib\\";

bool HasPrefix(std::string_view s, std::string_view prefix) {
    return s.size() >= prefix.size() && SameText(s.substr(0, prefix.size()), prefix);
}

// A value or name must stay on its line and must not end a section name.
bool IsSafeText(std::string_view s) {
    return s.find_first_of("\r\n]=") == std::string_view::npos;
}
bool IsSafeValue(std::string_view s) {
    return s.find_first_of("\r\n") == std::string_view::npos;
}

std::string CheckModule(const ModuleInfo& module, const std::filesystem::path& library) {
    if (!IsSafeValue(library.string())) {
        return "the library path holds a line break";
    }
    for (const ClassInfo& c : module.classes) {
        if (c.clsid == Guid{}) {
            return "a class of " + module.name + " has no CLSID";
        }
        if (c.progId.empty() || !IsSafeText(c.progId) || !IsSafeText(c.versionIndependentProgId) ||
            !IsSafeValue(c.description) || !IsSafeValue(c.threadingModel) ||
            !IsSafeValue(c.version)) {
            return "class " + c.clsid.str() + " has an invalid name or value";
        }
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
bool BelongsTo(const RegistrySection& s, const ClassInfo& c) {
    const std::string clsid = c.clsid.str();
    if (HasPrefix(s.name, kClsidPrefix)) {
        if (SameText(s.name, kClsidPrefix + clsid)) {
            return true;
        }
        const std::string* progId = s.find("ProgID");
        const std::string* vi = s.find("VersionIndependentProgID");
        auto claims = [&](const std::string* name) {
            return name != nullptr && !name->empty() &&
                   (SameText(*name, c.progId) || SameText(*name, c.versionIndependentProgId));
        };
        return claims(progId) || claims(vi);
    }
    if (HasPrefix(s.name, kProgIdPrefix)) {
        std::string_view name = std::string_view(s.name).substr(kProgIdPrefix.size());
        const std::string* target = s.find("CLSID");
        return SameText(name, c.progId) ||
               (!c.versionIndependentProgId.empty() &&
                SameText(name, c.versionIndependentProgId)) ||
               (target != nullptr && SameText(*target, clsid));
    }
    if (HasPrefix(s.name, kTypeLibPrefix)) {
        return c.typeLib != Guid{} && SameText(s.name, kTypeLibPrefix + c.typeLib.str());
    }
    return false;
}

void AddClass(RegistryText& registry, const ModuleInfo& module, const ClassInfo& c,
              const std::string& library) {
    const std::string clsid = c.clsid.str();
    RegistrySection cls{kClsidPrefix + clsid, {}};
    cls.values.emplace_back("Description", c.description);
    cls.values.emplace_back("ProgID", c.progId);
    if (!c.versionIndependentProgId.empty()) {
        cls.values.emplace_back("VersionIndependentProgID", c.versionIndependentProgId);
    }
    cls.values.emplace_back("InprocServer32", library);
    cls.values.emplace_back("ThreadingModel", c.threadingModel);
    if (c.typeLib != Guid{}) {
        cls.values.emplace_back("TypeLib", c.typeLib.str());
    }
    cls.values.emplace_back("Version", c.version);
    for (const auto& [k, v] : c.extra) {
        cls.values.emplace_back(k, v);
    }
    registry.sections.push_back(std::move(cls));

    registry.sections.push_back({kProgIdPrefix + c.progId, {{"CLSID", clsid}}});
    if (!c.versionIndependentProgId.empty() && !SameText(c.versionIndependentProgId, c.progId)) {
        registry.sections.push_back(
            {kProgIdPrefix + c.versionIndependentProgId, {{"CLSID", clsid}, {"CurVer", c.progId}}});
    }
    if (c.typeLib != Guid{} && registry.find(kTypeLibPrefix + c.typeLib.str()) == nullptr) {
        registry.sections.push_back(
            {kTypeLibPrefix + c.typeLib.str(),
             {{"Name", module.name}, {"Version", c.version}, {"Path", library}}});
    }
}

}  // namespace

std::filesystem::path DefaultRegistryPath() {
    if (const char* env = std::getenv("PV_CLASS_REGISTRY"); env != nullptr && *env != '\0') {
        return env;
    }
    std::filesystem::path config;
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg != nullptr && *xdg == '/') {
        config = xdg;
    } else if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
        config = std::filesystem::path(home) / ".config";
    } else {
        config = "/tmp";
    }
    return config / "pelorix" / "classes.reg";
}

namespace {

// Reads the registry file under its lock, lets `change` edit the text and
// writes it back unless `change` returns false (nothing changed): the error
// text, empty on success.
template <class Change>
std::string UpdateRegistryFile(const std::filesystem::path& file, Change change) {
    detail::RegistryLock lock(file);
    if (!lock.locked()) {
        return lock.error();
    }
    RegistryText registry;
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
    std::filesystem::path absolute = std::filesystem::absolute(library, ec);
    if (ec) {
        return "cannot resolve " + library.string();
    }
    if (std::string problem = CheckModule(module, absolute); !problem.empty()) {
        return problem;
    }
    return UpdateRegistryFile(file_, [&](RegistryText& registry) {
        for (const ClassInfo& c : module.classes) {
            registry.removeIf([&](const RegistrySection& s) { return BelongsTo(s, c); });
        }
        for (const ClassInfo& c : module.classes) {
            AddClass(registry, module, c, absolute.string());
        }
        return true;
    });
}

std::string Registry::Unregister(const ModuleInfo& module) {
    return UpdateRegistryFile(file_, [&](RegistryText& registry) {
        size_t before = registry.sections.size();
        for (const ClassInfo& c : module.classes) {
            // Only what points to this class: a ProgID now taken by another class
            // stays with it.
            const std::string clsid = c.clsid.str();
            registry.removeIf([&](const RegistrySection& s) {
                if (SameText(s.name, kClsidPrefix + clsid)) {
                    return true;
                }
                if (HasPrefix(s.name, kProgIdPrefix)) {
                    const std::string* target = s.find("CLSID");
                    return target != nullptr && SameText(*target, clsid);
                }
                return c.typeLib != Guid{} && SameText(s.name, kTypeLibPrefix + c.typeLib.str());
            });
        }
        return registry.sections.size() != before;  // unchanged when nothing of it was there
    });
}

std::optional<Guid> Registry::Resolve(std::string_view progIdOrClsid) const {
    if (auto guid = Guid::Parse(progIdOrClsid)) {
        return guid;
    }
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
    RegistryText registry;
    if (!detail::ReadRegistryFile(file_, registry).empty()) {
        return std::nullopt;
    }
    const RegistrySection* s = registry.find(section);
    if (s == nullptr) {
        return std::nullopt;
    }
    const std::string* v = s->find(key);
    if (v == nullptr) {
        return std::nullopt;
    }
    return *v;
}

}  // namespace pv::dispatch
