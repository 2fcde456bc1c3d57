// The controls of the camera slots: made by ProgID, the family-5
// stand-in keeps what it is given, a missing viewer control leaves family 3
// unavailable, and the router hands events to their handlers by slot.
#include "viewer/core/forms/camera_slots.h"
#include "imagecontrol/control/iimage_members.h"
#include "platform/dispatch/registry.h"
#include "platform/im4viewer/im4viewer.h"
#include "platform/im4viewer/im4viewer_members.h"
#include "viewer_fixture.h"

namespace pv::viewer::test {
namespace {

// CreateAll returns its problems as texts, so the empty list here goes with a full set: both
// viewers in slots 1 to 16 and a ZelTemp.
TEST(CameraSlotsTest, WithTheViewerControlRegisteredEverySlotHasOne) {
    FakeControlFactory factory;
    ControlEventRouter router;
    CameraSlots cameraSlots(factory, router);
    EXPECT_TRUE(cameraSlots.CreateAll(0).empty());
    EXPECT_TRUE(cameraSlots.FamilyAvailable(3));
    for (int slot = 1; slot <= 16; ++slot) {
        EXPECT_TRUE(cameraSlots.HasZelViewer(slot));
        EXPECT_TRUE(cameraSlots.HasCIM4V(slot));
    }
    EXPECT_NE(cameraSlots.ZelTemp(), nullptr);
    // The value written equals the slot, so the call recorded by the fake control shows which
    // control the client of slot 16 talks to.
    cameraSlots.ZelViewer(16).CtrlIndex(16);
    // ZelTemp was made last; slot 16's control is the one before it.
    int seen = 0;
    // Walking backwards, the first match is ZelTemp (seen is 1) and the second is slot 16 (seen is
    // 2), whatever other controls were made in between.
    for (auto it = factory.made.rbegin(); it != factory.made.rend(); ++it) {
        if (it->first == kZelViewerProgId && ++seen == 2) {
            ASSERT_EQ(it->second->CallsTo("CtrlIndex").size(), 1u);
            EXPECT_EQ(it->second->CallsTo("CtrlIndex")[0].args[0].i4(), 16);
        }
    }
}

// The client turns typed calls into dispatch calls: a setter becomes a property put, a getter
// unpacks the returned variant, and a failing result code becomes a C++ exception.
TEST(ControlClients, AFailedCallIsARunTimeErrorOfTheClient) {
    auto fake = std::make_shared<testkit::ui::FakeControl>(imagecontrol::IImageInterface(),
                                                           imagecontrol::ImageEventsInterface());
    ImageControlClient cam(fake);
    cam.PreviewWidth(320);
    ASSERT_EQ(fake->CallsTo("PreviewWidth").size(), 1u);
    EXPECT_EQ(fake->CallsTo("PreviewWidth")[0].kind, dispatch::kPropertyPut);
    fake->SetResult(imagecontrol::dispid::Status, dispatch::Variant::I4(7));
    EXPECT_EQ(cam.Status(), 7);
    fake->SetFailure(imagecontrol::dispid::DisplayDelay, dispatch::E_FAIL);
    EXPECT_THROW(cam.DisplayDelay(50), ControlCallError);
}

TEST(Im4ViewerStandIn, KeepsWhatItIsGivenAndReportsNoPicture) {
    im4viewer::Im4Viewer control;
    // The control lives on the stack, so the shared pointer gets a deleter that does nothing; the
    // default one would delete memory that was never allocated with new.
    Im4ViewerClient client(std::shared_ptr<dispatch::Control>(&control, [](auto*) {}));
    EXPECT_EQ(client.PictureWidth(), 0);
    client.PlayMode(3);
    client.ApplyPlayMode();
    dispatch::Variant mode;
    // The mode is read back through the dispatch interface instead of the client, which proves
    // that the control itself holds the 3.
    ASSERT_EQ(dispatch::GetProperty(control, im4viewer::dispid::PlayMode, mode), dispatch::S_OK);
    EXPECT_EQ(mode.i4(), 3);
    ASSERT_EQ(dispatch::PutProperty(control, im4viewer::dispid::RemoteHost,
                                    dispatch::Variant::BStr("127.0.0.5")),
              dispatch::S_OK);
    dispatch::Variant host;
    ASSERT_EQ(dispatch::GetProperty(control, im4viewer::dispid::RemoteHost, host), dispatch::S_OK);
    EXPECT_EQ(host.text().str(), "127.0.0.5");
    dispatch::Variant connected;
    ASSERT_EQ(dispatch::GetProperty(control, im4viewer::dispid::Connected, connected),
              dispatch::S_OK);
    // Storing a remote host does not connect by itself: Connected still reads 0 after the put.
    EXPECT_EQ(connected.i4(), 0);
    window::Panel panel;
    panel.widget()->resize(320, 240);
    client.DrawInto(panel.handle(), 320, 240);
    EXPECT_NE(control.WindowHandle(), 0);
}

TEST(CameraSlotsTest, MakesEveryControlAndLeavesAnUnregisteredFamilyOut) {
    FakeControlFactory factory;
    factory.zelViewerRegistered = false;
    ControlEventRouter router;
    CameraSlots cameraSlots(factory, router);
    const std::vector<std::string> problems = cameraSlots.CreateAll(0);
    std::map<std::string, int> made;
    for (const auto& [progId, control] : factory.made) {
        // The index operator starts a new ProgID at 0, so this counts the controls of each kind.
        ++made[progId];
    }
    EXPECT_EQ(made[std::string(kImageControlProgId)], 17);  // Cam(1..16) and camTemp
    EXPECT_EQ(made[std::string(kIm4ViewerProgId)], 16);
    // count() is used here because the index operator would insert the key it is asked about.
    EXPECT_EQ(made.count(std::string(kZelViewerProgId)), 0u);
    EXPECT_FALSE(cameraSlots.FamilyAvailable(3));
    EXPECT_TRUE(cameraSlots.FamilyAvailable(5));
    EXPECT_TRUE(cameraSlots.FamilyAvailable(1));
    EXPECT_FALSE(cameraSlots.HasZelViewer(1));
    EXPECT_EQ(cameraSlots.ZelTemp(), nullptr);
    // A slot within 1 to 16 whose control is missing throws the same exception as the slots 0 and
    // 17, which lie outside the range; callers ask FamilyAvailable or HasZelViewer first.
    EXPECT_THROW(cameraSlots.ZelViewer(1), std::out_of_range);
    EXPECT_THROW(cameraSlots.Cam(17), std::out_of_range);
    EXPECT_THROW(cameraSlots.Cam(0), std::out_of_range);
    EXPECT_NE(
        std::find(problems.begin(), problems.end(), "family 3 (MPEG-4) cameras are not available"),
        problems.end());

    // The router hands each slot's event to the handler with the slot.
    std::vector<std::pair<int, std::int32_t>> events;
    router.On(ControlKind::Image, imagecontrol::event::GetImageEvent,
              [&](int slot, std::span<const dispatch::Variant> args) {
                  events.emplace_back(slot, args[0].i4());
              });
    // This handler records its call and then throws. The router has to contain the exception, or
    // the third event below would never be fired.
    router.On(ControlKind::ProbeImage, imagecontrol::event::EndSearchDevice,
              [&](int slot, std::span<const dispatch::Variant>) {
                  events.emplace_back(slot, -1);
                  throw std::runtime_error("a handler that fails ends only itself");
              });
    const auto images = factory.Images();
    // The fakes are in order of creation and counted from 0: index 6 is slot 7, index 0 is slot 1,
    // and index 16 is camTemp, which reports as slot 0 under its own control kind.
    images[6]->Fire(imagecontrol::event::GetImageEvent, {dispatch::Variant::I4(2)});
    images[16]->Fire(imagecontrol::event::EndSearchDevice, {dispatch::Variant::I4(1)});
    images[0]->Fire(imagecontrol::event::GetImageEvent, {dispatch::Variant::I4(6)});
    EXPECT_EQ(events, (std::vector<std::pair<int, std::int32_t>>{{7, 2}, {0, -1}, {1, 6}}));

    bool ignore = true;
    // The router gets the address of the flag. While it is true, the same event that was recorded
    // a moment ago is dropped and the count stays at 3.
    router.SetIgnoreFlag(&ignore);
    images[0]->Fire(imagecontrol::event::GetImageEvent, {dispatch::Variant::I4(6)});
    EXPECT_EQ(events.size(), 3u);

    // Released in order: no control keeps a sink of the router.
    cameraSlots.ReleaseAll();
    for (const auto& [progId, control] : factory.made) {
        EXPECT_EQ(control->events().sinkCount(), 0u) << progId;
    }
}

}  // namespace
}  // namespace pv::viewer::test
