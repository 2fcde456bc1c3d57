// The recording settings as the general settings file keeps them, list
// indexes of the recording and storage page, turned into the sizes and times
// the recording code and the controls work with.
#pragma once

#include <cstdint>

namespace pv::viewer {

inline constexpr double kBytesPerMegabyte = 1048576.0;

// Free space every recording leaves on its drive: 500 MB to 1000 MB.
inline std::int32_t ReserveMegabytes(std::int32_t index) {
    return index * 50 + 500;
}
// Split size of a recording file: 10 MB to 50 MB.
inline std::int32_t SplitMegabytes(std::int32_t index) {
    return (index + 1) * 10;
}
// Split time of a recording file: 10 minutes on.
inline std::int32_t SplitMinutes(std::int32_t index) {
    return (index + 1) * 10;
}
// Space one camera's folder may take while recycling by quota: 200 MB to
// 50000 MB.
inline std::int32_t QuotaMegabytes(std::int32_t index) {
    return index * 200 + 200;
}
// Age of the recordings kept while recycling by age: 2 hours on.
inline std::int32_t RecycleHours(std::int32_t index) {
    return index * 2 + 2;
}

inline double Megabytes(std::int32_t megabytes) {
    return static_cast<double>(megabytes) * kBytesPerMegabyte;
}

}  // namespace pv::viewer
