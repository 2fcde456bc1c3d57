#include "platform/dispatch/control_factory.h"

namespace pv::dispatch {

RegistryControlFactory::RegistryControlFactory(std::filesystem::path registryFile)
    : registry_(std::move(registryFile)) {}

HRESULT RegistryControlFactory::Create(std::string_view progId, std::shared_ptr<dispatch::Control>& control) {
    return CreateObject(registry_, progId, control);
}

}  // namespace pv::dispatch
