// A fixed-size array addressed from 1, as camera slots, display positions,
// schedule entries, regions, triggers and storage entries are numbered.
#pragma once

#include <array>
#include <cstddef>

namespace pv::viewer {

template <typename T, int N>
class OneBased {
public:
    static constexpr int kSize = N;

    static constexpr bool InRange(int index) { return index >= 1 && index <= N; }

    // Out-of-range indexes throw std::out_of_range.
    T& operator()(int index) { return items_.at(static_cast<std::size_t>(index - 1)); }
    const T& operator()(int index) const { return items_.at(static_cast<std::size_t>(index - 1)); }

    auto begin() { return items_.begin(); }
    auto end() { return items_.end(); }
    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

    bool operator==(const OneBased&) const = default;

private:
    std::array<T, N> items_{};
};

}  // namespace pv::viewer
