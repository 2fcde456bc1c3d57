// Makes a program's controls by ProgID: through the class registry in the
// program, through recording fakes in tests.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "platform/dispatch/control.h"
#include "platform/dispatch/registry.h"

namespace pv::dispatch {

class ControlFactory {
public:
    virtual ~ControlFactory() = default;
    // S_OK and the control, or the failure (REGDB_E_CLASSNOTREG when no
    // such class is registered).
    virtual HRESULT Create(std::string_view progId,
                           std::shared_ptr<dispatch::Control>& control) = 0;
};

// Why a control could not be made, for a line of the program's problems:
// "the class is not registered", "its library cannot be loaded" or
// "error <hr>".
std::string CreateFailureText(HRESULT hr);

class RegistryControlFactory : public ControlFactory {
public:
    explicit RegistryControlFactory(std::filesystem::path registryFile);
    HRESULT Create(std::string_view progId, std::shared_ptr<dispatch::Control>& control) override;

private:
    Registry registry_;
};

}  // namespace pv::dispatch
