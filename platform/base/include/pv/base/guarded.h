// Values that one thread writes and another reads which do not fit one atomic
// word: texts in fixed-size fields and small records. Each is copied in and
// out under its own short lock, so no reader ever sees half a value.
#pragma once

#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>

namespace pv::base {

// The text a fixed field of `fieldSize` bytes (zero-terminated) can hold:
// cut at the first NUL and to at most fieldSize - 1 bytes, never inside a
// UTF-8 sequence.
std::string CutToField(std::string_view text, std::size_t fieldSize);

template <typename T>
class Guarded {
public:
    Guarded() = default;
    explicit Guarded(T value) : value_(std::move(value)) {}

    T get() const {
        std::lock_guard lock(mutex_);
        return value_;
    }
    void set(T value) {
        std::lock_guard lock(mutex_);
        value_ = std::move(value);
    }

private:
    mutable std::mutex mutex_;
    T value_{};
};

// A text field of a fixed size in bytes, terminator included: what is stored
// is cut to fit (CutToField).
template <std::size_t N>
class TextField {
public:
    static constexpr std::size_t kSize = N;

    TextField() = default;
    explicit TextField(std::string_view initial) : value_(CutToField(initial, N)) {}

    std::string get() const { return value_.get(); }
    void set(std::string_view text) { value_.set(CutToField(text, N)); }

private:
    Guarded<std::string> value_;
};

}  // namespace pv::base
