// Motion pictures of the MPEG-4 cameras by mail on the harness: the picture
// handed to the slot's image control with the writer's lock, one mail per
// interval and none while one is under way, nothing without the mail action
// or without a picture, and a mail that never reports released after the
// bound so that the camera mails again.
#include <gtest/gtest.h>

#include <algorithm>

#include "live_fixture.h"
#include "temp_folder.h"
#include "viewer/recording/motion_mail.h"

namespace pv::viewer::test {
namespace {

using dispatch::Variant;
using std::chrono::seconds;

class MotionMailTest : public LiveFixture {
protected:
    void SetUp() override {
        StartQuiet(2, [](int slot, CameraRecord& rec) {
            rec.Enable = true;
            rec.Protocol = slot == 1 ? 3 : 5;
            rec.ServerName = slot == 1 ? "Door" : "Gate";
            rec.SendEmail = 1;
        });
        State().MailIntervalTime = 5;
        for (const char* name : {"Door.jpg", "Gate.jpg"}) {
            testkit::WriteText(State().DataFolder / name, "picture");
        }
        ClearAllCalls();
    }
    // The picture-ready event of the slot's MPEG-4 control.
    void Ready(int slot) {
        if (slot == 1) {
            ZelOf(1).Fire(kZelSendEmail);
        } else {
            Im4Of(2).Fire(kIm4MotionPictureReady);
        }
    }
    int Mails(int slot) {
        const auto calls = CamCalls(slot);
        return static_cast<int>(std::count(calls.begin(), calls.end(), "SendEmail()"));
    }
    std::string Picture(int slot) {
        return (State().DataFolder / (slot == 1 ? "Door.jpg" : "Gate.jpg")).string();
    }
    // The lock calls of the slot's MPEG-4 control, in order.
    std::vector<std::string> Locks(int slot) {
        std::vector<std::string> locks;
        for (const std::string& line : slot == 1 ? ZelCalls(1) : Im4Calls(2)) {
            if (line.starts_with("LockEmailFile") || line.starts_with("MailingMotionPicture")) {
                locks.push_back(line);
            }
        }
        return locks;
    }
    // The image control reports the mail's result (19: sent).
    void Result(int slot, std::int32_t code) {
        CamOf(slot).Fire(kGetImageEvent, {Variant::I4(code)});
    }
};

TEST_F(MotionMailTest, OneMailPerIntervalAndNoneWhileOneIsUnderWay) {
    for (const int slot : {1, 2}) {
        SCOPED_TRACE("slot " + std::to_string(slot));
        const std::string lock = slot == 1 ? "LockEmailFile" : "MailingMotionPicture";
        // The first one goes out at once.
        Ready(slot);
        EXPECT_EQ(CamCalls(slot), (std::vector<std::string>{
                                      "EMailFileName=\"" + Picture(slot) + "\"", "SendEmail()"}));
        EXPECT_EQ(Locks(slot), std::vector<std::string>{lock + "=True"});
        EXPECT_TRUE(State().Cameras(slot).MailSending);
        const DateTime handedOver = State().Cameras(slot).LastMailTime;
        // Under way: nothing, even after the interval, and the time stays.
        Runtime().Advance(seconds(6));
        Ready(slot);
        EXPECT_EQ(Mails(slot), 1);
        EXPECT_EQ(State().Cameras(slot).LastMailTime, handedOver);
        // Sent: 3 s later nothing, 6 s later the next one.
        Result(slot, 19);
        EXPECT_FALSE(State().Cameras(slot).MailSending);
        testkit::WriteText(Picture(slot), "next picture");
        const DateTime sent = State().Cameras(slot).LastMailTime;
        Runtime().SetNow(sent + seconds(3));
        Ready(slot);
        EXPECT_EQ(Mails(slot), 1);
        Runtime().SetNow(sent + seconds(6));
        Ready(slot);
        EXPECT_EQ(Mails(slot), 2);
    }
}

TEST_F(MotionMailTest, NothingWithoutTheMailActionOrWithoutAPicture) {
    State().Cameras(1).SendEmail = 0;
    Ready(1);
    EXPECT_TRUE(CamCalls(1).empty());
    EXPECT_EQ(State().Cameras(1).LastMailTime, DateTime{});

    // Without a picture nothing goes out, but the interval starts anew.
    std::filesystem::remove(Picture(2));
    Ready(2);
    EXPECT_TRUE(CamCalls(2).empty());
    EXPECT_FALSE(State().Cameras(2).MailSending);
    EXPECT_NE(State().Cameras(2).LastMailTime, DateTime{});
    testkit::WriteText(Picture(2), "picture");
    Runtime().Advance(seconds(2));
    Ready(2);
    EXPECT_EQ(Mails(2), 0);
}

TEST_F(MotionMailTest, AMailThatNeverReportsIsReleasedAfterTheBound) {
    Ready(1);
    ASSERT_EQ(Mails(1), 1);
    Runtime().Advance(kMailResultBound);
    Ready(1);
    EXPECT_EQ(Mails(1), 1);
    Runtime().Advance(seconds(1));
    Ready(1);
    EXPECT_EQ(Mails(1), 2);
    EXPECT_EQ(Locks(1), (std::vector<std::string>{"LockEmailFile=True", "LockEmailFile=False",
                                                  "LockEmailFile=True"}));
}

}  // namespace
}  // namespace pv::viewer::test
