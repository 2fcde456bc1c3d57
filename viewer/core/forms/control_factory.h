// Makes the controls of the camera slots by ProgID: through the class
// registry in the program, through recording fakes in tests.
#pragma once

#include <filesystem>
#include <memory>
#include <string_view>

#include "platform/dispatch/control.h"
#include "platform/dispatch/registry.h"

namespace pv::viewer {

class ControlFactory {
public:
    virtual ~ControlFactory() = default;
    // S_OK and the control, or the failure (REGDB_E_CLASSNOTREG when no
    // such class is registered).
    virtual dispatch::HRESULT Create(std::string_view progId,
                                     std::shared_ptr<dispatch::Control>& control) = 0;
};

class RegistryControlFactory : public ControlFactory {
public:
    explicit RegistryControlFactory(std::filesystem::path registryFile);
    dispatch::HRESULT Create(std::string_view progId,
                             std::shared_ptr<dispatch::Control>& control) override;

private:
    dispatch::Registry registry_;
};

}  // namespace pv::viewer
