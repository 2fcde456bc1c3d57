/*
 * Maps each ProgID to its pair of tables and builds a FakeControl from them on Create.
 */
#include "fake_control_factory.h"

namespace pv::testkit::ui {

void FakeControlFactory::Register(std::string_view progId, const dispatch::TypeInfo& methods,
                                  const dispatch::TypeInfo& events) {
    // Only pointers are kept, so both tables must outlive the registration.
    classes_[std::string(progId)] = Tables{&methods, &events};
}

void FakeControlFactory::Unregister(std::string_view progId) {
    if (const auto found = classes_.find(progId); found != classes_.end()) {
        classes_.erase(found);
    }
}

dispatch::HRESULT FakeControlFactory::Create(std::string_view progId,
                                             std::shared_ptr<dispatch::Control>& control) {
    const auto found = classes_.find(progId);
    if (found == classes_.end()) {
        return dispatch::REGDB_E_CLASSNOTREG;
    }
    auto fake = std::make_shared<FakeControl>(*found->second.methods, *found->second.events);
    // The test shares ownership with the caller, so it can still read the records after the host
    // has let go of the control.
    made.emplace_back(std::string(progId), fake);
    control = fake;
    return dispatch::S_OK;
}

}  // namespace pv::testkit::ui
