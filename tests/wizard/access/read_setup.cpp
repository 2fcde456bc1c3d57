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
}

ReadSetUp::~ReadSetUp() {
    EXPECT_TRUE(runtime.ScriptProblems().empty());
    EXPECT_EQ(runtime.Pointer(), ui::PointerShape::Default) << "the pointer is back to normal";
}

bool ReadSetUp::ReadThrough(ImageControlClient& cam, ReadMode mode) {
    ReadCameraAccess access{cam, runtime, messages, state, settings, [this] {
                                ++repairChoicesShown;
                                EXPECT_EQ(runtime.Pointer(), ui::PointerShape::Default);
                            }};
    return ReadCameraConfig(access, mode);
}

std::string ReadSetUp::FailureBox(const std::string& address) {
    return std::string(kFailureText) + "\r\n" + kFailureAdvice + "(IP:" + address + ")";
}

void ReadSetUp::ExpectNothingShown() const {
    for (const auto& box : runtime.Boxes()) {
        ADD_FAILURE() << "box shown: " << box.prompt;
    }
    EXPECT_EQ(repairChoicesShown, 0);
}

}  // namespace pv::wizard::test
