/*
 * Creates controls by ProgID through a class registry set up once from the given file; the result
 * of CreateObject goes back to the caller unchanged.
 */
#include "viewer/core/forms/control_factory.h"

namespace pv::viewer {

RegistryControlFactory::RegistryControlFactory(std::filesystem::path registryFile)
    : registry_(std::move(registryFile)) {}

dispatch::HRESULT RegistryControlFactory::Create(std::string_view progId,
                                                 std::shared_ptr<dispatch::Control>& control) {
    return dispatch::CreateObject(registry_, progId, control);
}

}  // namespace pv::viewer
