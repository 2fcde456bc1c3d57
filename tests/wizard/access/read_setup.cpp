/*
 * Common ground for the camera reading tests: known message texts, a selected camera, and one way
 * to run ReadCameraConfig and judge what the user saw. ReadThrough counts repair choices, which
 * the two Expect methods then check along with the message boxes.
 */
#include "read_setup.h"

namespace pv::wizard::test {

namespace {

constexpr const char* kFailureText = "The camera's settings could not be read.";
constexpr const char* kFailureAdvice = "Check the camera and try again.";

}  // namespace

ReadSetUp::ReadSetUp() {
    messages.Set(22, kFailureText);
    messages.Set(23, kFailureAdvice);
    state.SelectedCamera = 2;
    runtime.SetAppTitle("Calderin");
}

ReadSetUp::~ReadSetUp() {
    // Checked in the destructor so that it holds for each test using this set-up, also after one
    // that ends early.
    EXPECT_TRUE(runtime.ScriptProblems().empty());
    EXPECT_EQ(runtime.Pointer(), ui::PointerShape::Default) << "the pointer is back to normal";
}

void ReadSetUp::ExpectFailureBox(const std::string& address) const {
    // ASSERT, because the lines below index the first box.
    ASSERT_EQ(runtime.Boxes().size(), 1u);
    EXPECT_EQ(runtime.Boxes()[0].prompt,
              std::string(kFailureText) + "\r\n" + kFailureAdvice + "(IP:" + address + ")");
    EXPECT_EQ(runtime.Boxes()[0].style, ui::vbOKOnly);
    EXPECT_EQ(runtime.Boxes()[0].title, "Calderin");
    EXPECT_EQ(repairChoicesShown, 0);
}

bool ReadSetUp::ReadThrough(ImageControlClient& cam, ReadMode mode) {
    ReadCameraAccess access{cam, runtime, messages, state, settings, [this] {
                                // The pointer must already be normal when the choice appears, not
                                // just when the read ends.
                                ++repairChoicesShown;
                                EXPECT_EQ(runtime.Pointer(), ui::PointerShape::Default);
                            }};
    const bool read = ReadCameraConfig(access, mode);
    const auto& changes = runtime.PointerChanges();
    EXPECT_TRUE(!changes.empty() && changes.front().shape == ui::PointerShape::Hourglass)
        << "the hourglass while the camera is read";
    return read;
}

void ReadSetUp::ExpectNothingShown() const {
    for (const auto& box : runtime.Boxes()) {
        ADD_FAILURE() << "box shown: " << box.prompt;
    }
    EXPECT_EQ(repairChoicesShown, 0);
}

}  // namespace pv::wizard::test
