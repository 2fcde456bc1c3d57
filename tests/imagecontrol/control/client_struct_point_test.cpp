// The shared frame block that ClientStructPoint hands out, read in this
// process at the 64-bit address the property gives, as a reader beside the
// host reads it while the control fills it.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "imagecontrol/control/iimage_members.h"
#include "imagecontrol/control/image_server.h"
#include "imagecontrol/frames/shared_frame_buffer.h"
#include "test_support.h"

namespace pv::imagecontrol {
namespace {

using dispatch::Variant;

TEST(ClientStructPoint, GivesTheSharedBlockAsA64BitAddressForAReaderInThisProcess) {
    ImageServer server{ControlSettings{}};
    Variant address;
    ASSERT_EQ(dispatch::GetProperty(server, dispid::ClientStructPoint, address), dispatch::S_OK);
    ASSERT_EQ(address.type(), dispatch::VarType::I8) << "a 32-bit long cannot hold an address";
    ASSERT_NE(address.i8(), 0);
    Variant again;
    dispatch::GetProperty(server, dispid::ClientStructPoint, again);
    EXPECT_EQ(again.i8(), address.i8()) << "one block for the control's life";

    // The reader's view: the block at that address, as the pipeline fills it.
    const auto* block =
        reinterpret_cast<const frames::SharedFrameBuffer*>(static_cast<intptr_t>(address.i8()));
    EXPECT_EQ(block->current, 0) << "nothing offered yet";
    foundation_test::PutMember(server, dispid::EnableServer, Variant::Bool(-1));
    const std::string jpeg = "\xff\xd8 a picture \xff\xd9";
    const auto bytes = std::span(reinterpret_cast<const uint8_t*>(jpeg.data()), jpeg.size());
    for (int picture = 1; picture <= 3; ++picture) {
        ASSERT_TRUE(frames::OfferToSharedBuffer(server.records().frames->sharedBuffer(), bytes,
                                                server.records().picture->SharedFrameSequence));
        const bool inA = block->current == 2;  // the buffer written last
        EXPECT_EQ(block->current, picture % 2 == 1 ? 1 : 2);
        EXPECT_EQ(inA ? block->seqA : block->seqB, picture);
        ASSERT_EQ(inA ? block->lenA : block->lenB, static_cast<int32_t>(jpeg.size()));
        EXPECT_EQ(std::memcmp(inA ? block->bufferA : block->bufferB, jpeg.data(), jpeg.size()), 0);
        EXPECT_EQ(inA ? block->writingA : block->writingB, 0);
    }
}

}  // namespace
}  // namespace pv::imagecontrol
