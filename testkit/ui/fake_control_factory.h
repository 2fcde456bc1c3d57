// A control factory for tests of the programs: it makes a recording fake
// control (see fake_control.h) for each registered ProgID, with that class's
// member and event tables, keeps every control it made in order, and fails
// any other ProgID as an unregistered class.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "fake_control.h"
#include "platform/dispatch/control_factory.h"

namespace pv::testkit::ui {

class FakeControlFactory : public dispatch::ControlFactory {
public:
    // The fakes of `progId` take these tables; registering again replaces them.
    void Register(std::string_view progId, const dispatch::TypeInfo& methods,
                  const dispatch::TypeInfo& events);
    void Unregister(std::string_view progId);

    dispatch::HRESULT Create(std::string_view progId,
                             std::shared_ptr<dispatch::Control>& control) override;

    // Every control made, in order, with its ProgID.
    std::vector<std::pair<std::string, std::shared_ptr<FakeControl>>> made;

private:
    struct Tables {
        const dispatch::TypeInfo* methods;
        const dispatch::TypeInfo* events;
    };
    std::map<std::string, Tables, std::less<>> classes_;
};

}  // namespace pv::testkit::ui
