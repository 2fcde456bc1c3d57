// A control array of the wizard window: the members of one named control
// with their indexes First to Last (1-based like CmdNext, 0-based like
// CmdExit). An index outside the array throws std::out_of_range, which ends
// the handler that asked; it never reads out of bounds.
#pragma once

#include <array>
#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>

namespace pv::wizard {

template <class Control, int First, int Last>
class ControlArray {
public:
    static_assert(First <= Last);
    static constexpr int kFirst = First;
    static constexpr int kLast = Last;

    explicit ControlArray(std::string_view name) : name_(name) {}

    static constexpr bool InRange(int index) { return index >= First && index <= Last; }

    Control& operator()(int index) const {
        Control* control = InRange(index) ? items_[Slot(index)] : nullptr;
        if (control == nullptr) {
            throw std::out_of_range("the wizard window has no " + name_ + "(" +
                                    std::to_string(index) + ")");
        }
        return *control;
    }
    void Set(int index, Control* control) {
        if (!InRange(index)) {
            throw std::out_of_range("index " + std::to_string(index) + " is outside " + name_);
        }
        items_[Slot(index)] = control;
    }
    const std::string& Name() const { return name_; }

private:
    static constexpr std::size_t Slot(int index) { return static_cast<std::size_t>(index - First); }

    std::string name_;
    std::array<Control*, Last - First + 1> items_{};
};

}  // namespace pv::wizard
