// What a read of a camera works with besides the image control: the fake
// Runtime, the two texts of the read-failure box, the chosen row, the working
// copy, and a count of the repair choices shown in place of the dialog.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "kit_camera_row.h"
#include "platform/ui/fake_runtime.h"
#include "wizard/access/read_camera_config.h"

namespace pv::wizard::test {

class ReadSetUp : public ::testing::Test {
protected:
    ReadSetUp();
    ~ReadSetUp() override;

    // Reads through `cam`; the repair choice only counts.
    bool ReadThrough(ImageControlClient& cam, ReadMode mode);
    // The read-failure box alone came, for a camera found at `address`.
    void ExpectFailureBox(const std::string& address) const;
    // No box and no repair choice came.
    void ExpectNothingShown() const;

    ui::FakeRuntime runtime;
    MessageTable messages;
    WizardState state;
    CameraSettings settings;
    int repairChoicesShown = 0;
};

// A read against a kit camera through the real image control, with the
// camera's search row (row 1 of the list) in front of it.
class KitCameraRowSetUp : public ReadSetUp {
protected:
    // Reads the camera of that row; false when the control cannot be made
    // or the read fails.
    bool ReadRow(std::int32_t family, int webPort) {
        cam = ControlAtSearchRow(family, webPort);
        if (!cam) {
            return false;
        }
        state.SelectedCamera = 1;
        return ReadThrough(*cam, ReadMode::ChosenCamera);
    }

    std::unique_ptr<ImageControlClient> cam;
};

}  // namespace pv::wizard::test
