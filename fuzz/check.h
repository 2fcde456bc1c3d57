// A broken promise of the code under test is a finding like a crash: the
// fuzzer stops and keeps the input.
#pragma once

#include <cstdlib>

namespace pv::fuzzing {

inline void Check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

}  // namespace pv::fuzzing
