/*
 * Sets a fixed search row over a registry-made control, so a read can start without a search. Gets
 * of the row's properties are answered from a map keyed by dispatch id, and the rest is forwarded.
 * The block writers place values at byte offsets in a zero-filled buffer.
 */
#include "kit_camera_row.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>

#include "imagecontrol/control/iimage_members.h"
#include "platform/dispatch/control_factory.h"
#include "platform/dispatch/registry.h"

namespace pv::wizard::test {

namespace {

using dispatch::Variant;

class SearchRowInFront : public dispatch::Control {
public:
    SearchRowInFront(std::shared_ptr<dispatch::Control> control,
                     const std::map<std::string, Variant>& row)
        : Control(control->GetTypeInfo(), imagecontrol::ImageEventsInterface()),
          control_(std::move(control)) {
        for (const auto& [name, value] : row) {
            // Each row name must be a member in the control's type information, as the id found is
            // dereferenced directly.
            row_[*GetTypeInfo().idOfName(name)] = value;
        }
    }
    dispatch::HRESULT Invoke(dispatch::DispId id, dispatch::InvokeKind kind,
                             std::span<Variant> args, Variant* result) override {
        // Only gets are answered here, whatever their arguments, so a put to a row property still
        // reaches the control but does not change what the next get returns.
        if (const auto answer = row_.find(id);
            kind == dispatch::kPropertyGet && answer != row_.end()) {
            if (result != nullptr) {
                *result = answer->second;
            }
            return dispatch::S_OK;
        }
        return control_->Invoke(id, kind, args, result);
    }
    void Activate(int32_t parent, int width, int height,
                  const dispatch::Ambient& ambient) override {
        control_->Activate(parent, width, height, ambient);
    }
    int32_t WindowHandle() const override { return control_->WindowHandle(); }

private:
    std::shared_ptr<dispatch::Control> control_;
    std::map<dispatch::DispId, Variant> row_;
};

Variant RowText(const std::string& text) {
    return Variant::BStr(dispatch::Text(text));
}

}  // namespace

std::unique_ptr<ImageControlClient> ControlAtSearchRow(std::int32_t family, int webPort,
                                                       const std::string& mac) {
    dispatch::RegistryControlFactory factory(dispatch::DefaultRegistryPath().path);
    std::shared_ptr<dispatch::Control> control;
    // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a value;
    // the null check below ends the call instead.
    EXPECT_EQ(factory.Create(kImageControlProgId, control), dispatch::S_OK);
    if (!control) {
        return nullptr;
    }
    const std::map<std::string, Variant> row = {{"FoundIPAddress", RowText("127.0.0.1")},
                                                {"FoundMACAddress", RowText(mac)},
                                                {"FoundDeviceName", RowText("Kit camera")},
                                                {"FoundProtocol", Variant::I4(family)},
                                                {"RemoteWebPort", Variant::I4(webPort)}};
    return std::make_unique<ImageControlClient>(
        std::make_shared<SearchRowInFront>(std::move(control), row));
}

void BlockImage::Word(std::size_t at, std::uint16_t value) {
    // Low byte first: 0x860D becomes 0D 86. Both at and at + 1 must lie inside the 8192-byte
    // block.
    bytes_[at] = value & 0xFF;
    bytes_[at + 1] = value >> 8;
}

void BlockImage::Long(std::size_t at, std::uint32_t value) {
    // Low word first, so 1 << 29 written at 40 gives 00 00 00 20 and its set bit lands in byte 43.
    Word(at, value & 0xFFFF);
    Word(at + 2, value >> 16);
}

void BlockImage::Text(std::size_t at, const std::string& text) {
    // No terminator is written; the zero after the text comes from the block's initial fill, so a
    // shorter text over a longer one would keep the old tail.
    std::memcpy(bytes_.data() + at, text.data(), text.size());
}

void BlockImage::Address(std::size_t at, std::array<std::uint8_t, 4> address) {
    std::memcpy(bytes_.data() + at, address.data(), 4);
}

}  // namespace pv::wizard::test
