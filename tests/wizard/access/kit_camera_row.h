// The real image control, made through the class registry, with a search
// row of the test's choosing in front of it: the row's getters answer the
// row, every other call goes to the control and from it to the camera. The
// reads and writes against the kit's cameras start from it (the search
// itself is tested elsewhere). And the configuration block of a family-0
// camera as its firmware keeps it, field by field.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "imagecontrol/discovery/udp_requests.h"
#include "wizard/core/control_clients.h"

namespace pv::wizard::test {

// The control with row 1 of the search list holding a camera of `family`
// at 127.0.0.1 with this web port and MAC address; nullptr (and a failed
// expectation) when the control cannot be made.
std::unique_ptr<ImageControlClient> ControlAtSearchRow(std::int32_t family, int webPort,
                                                       const std::string& mac = "0.17.34.51.68.85");

// Field values written at the block's offsets, little-endian, as the
// camera's firmware keeps them.
class BlockImage {
public:
    BlockImage() : bytes_(8192, 0) {}
    void Word(std::size_t at, std::uint16_t value);
    void Long(std::size_t at, std::uint32_t value);
    void Text(std::size_t at, const std::string& text);
    void Address(std::size_t at, std::array<std::uint8_t, 4> address);
    const discovery::Bytes& bytes() const { return bytes_; }

private:
    discovery::Bytes bytes_;
};

}  // namespace pv::wizard::test
