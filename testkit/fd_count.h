// Counts the descriptors this process has open, so a test can show that a
// piece of code gave back every socket it opened.
#pragma once

#include <cstddef>

namespace pv::testkit {

size_t OpenDescriptorCount();

}  // namespace pv::testkit
