/*
 * Creates controls by ProgID from a registry file fixed at construction, and words creation
 * failures for display; Create returns its HRESULT instead of throwing.
 */
#include "platform/dispatch/control_factory.h"

namespace pv::dispatch {

std::string CreateFailureText(HRESULT hr) {
    if (hr == REGDB_E_CLASSNOTREG) {
        return "the class is not registered";
    }
    if (hr == CO_E_DLLNOTFOUND) {
        return "its library cannot be loaded";
    }
    // Prints the signed decimal value: E_FAIL, 0x80004005, reads "error -2147467259".
    return "error " + std::to_string(hr);
}

RegistryControlFactory::RegistryControlFactory(std::filesystem::path registryFile)
    : registry_(std::move(registryFile)) {}

HRESULT RegistryControlFactory::Create(std::string_view progId,
                                       std::shared_ptr<dispatch::Control>& control) {
    return CreateObject(registry_, progId, control);
}

}  // namespace pv::dispatch
