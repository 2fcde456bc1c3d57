// The motion reaction on the harness with the virtual clock, per family and
// the control that reports the motion: the motion rows and the indicator,
// the alarm sound played into ALSA's file output and cut after its
// interval, the motion recording and its end 10 s after the last motion,
// the output triggers' on-time and the held output's repeated request; a
// recording started by a single motion ends; an exit during motion starts
// nothing again.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>

#include "alsa_file_device.h"
#include "live_fixture.h"
#include "temp_folder.h"
#include "viewer/core/forms/frm_main.h"
#include "viewer/mainwindow/main_window.h"
#include "waits.h"

namespace pv::viewer::test {
namespace {

using dispatch::Variant;
using std::chrono::milliseconds;

constexpr dispatch::DispId kCamStartRecording = 0x7;
constexpr dispatch::DispId kCamStopRecording = 0x24;
constexpr dispatch::DispId kCamSetOutputTriggerValue = 0x5a;
constexpr dispatch::DispId kCamGetCGIConfig = 0xa0;
constexpr dispatch::DispId kCamSetParameterValue = 0xa8;
constexpr dispatch::DispId kCamPostCGIConfig = 0xa1;
constexpr dispatch::DispId kZelStartVideoRecord = 23;
constexpr dispatch::DispId kZelStopVideoRecord = 24;
constexpr dispatch::DispId kIm4StartRecording = 108;
constexpr dispatch::DispId kIm4StopRecording = 109;
constexpr dispatch::DispId kIm4SetFormValue = 29;
constexpr dispatch::DispId kIm4PostForm = 82;

// A 16-bit mono WAVE file of `frames` samples of a ramp; its sample bytes.
std::vector<uint8_t> WriteWave(const std::filesystem::path& file, int frames) {
    std::vector<uint8_t> samples;
    for (int i = 0; i < frames; ++i) {
        samples.push_back(static_cast<uint8_t>(i * 7));
        samples.push_back(static_cast<uint8_t>(i >> 3));
    }
    auto le32 = [](std::string& out, uint32_t v) {
        for (int i = 0; i < 4; ++i) {
            out.push_back(static_cast<char>(v >> (8 * i)));
        }
    };
    std::string bytes = "RIFF";
    le32(bytes, static_cast<uint32_t>(36 + samples.size()));
    bytes += "WAVEfmt ";
    le32(bytes, 16);
    bytes += std::string("\x01\x00\x01\x00", 4);
    le32(bytes, 8000);
    le32(bytes, 16000);
    bytes += std::string("\x02\x00\x10\x00", 4);
    bytes += "data";
    le32(bytes, static_cast<uint32_t>(samples.size()));
    bytes.append(samples.begin(), samples.end());
    testkit::WriteText(file, bytes);
    return samples;
}

// What happened, stamped with the virtual clock.
struct Stamp {
    std::chrono::system_clock::time_point at;
    std::string what;
};

class MotionReactionTest : public LiveFixture {
protected:
    // One camera of `family` in slot 1, recording on motion, with the alarm
    // sound of `sound`, a 2 s interval, output 1 on for 3 s and output 2
    // held on.
    void StartCamera(std::int32_t family) {
        StartQuiet(1, [&](int, CameraRecord& rec) {
            rec.Enable = true;
            rec.Protocol = family;
            rec.ServerName = "Door";
        });
        CameraRecord& rec = Camera();
        rec.RecordMode = 3;
        rec.PlayMusic = 1;
        rec.MusicFile = (sounds / "alarm bell.wav").string();
        rec.MusicInterval = 2;
        rec.SupplyTrig = true;
        rec.Triggers(1).Enabled = 1;
        rec.Triggers(1).OnTime = 3;
        rec.Triggers(2).Enabled = 1;
        rec.Triggers(2).OnTime = 0;
        App().Form().tmrTrig.SetEnabled(true);
        App().Form().tmrMotionLed.SetEnabled(true);
        App().Form().tmrMusicLed.SetEnabled(true);
        StampCalls(family);
        Runtime().SetNow(start);
    }
    CameraRecord& Camera() { return State().Cameras(1); }

    void StampCalls(std::int32_t family) {
        auto stamp = [this](std::string what) {
            return [this, what](const std::vector<Variant>&) {
                stamps.push_back({Runtime().Now(), what});
                return Variant();
            };
        };
        testkit::ui::FakeControl& recorder = family == 3   ? ZelOf(1)
                                             : family == 5 ? Im4Of(1)
                                                           : CamOf(1);
        const auto [startId, stopId] =
            family == 3   ? std::pair{kZelStartVideoRecord, kZelStopVideoRecord}
            : family == 5 ? std::pair{kIm4StartRecording, kIm4StopRecording}
                          : std::pair{kCamStartRecording, kCamStopRecording};
        recorder.SetAnswer(startId, stamp("record start"));
        recorder.SetAnswer(stopId, stamp("record stop"));
        CamOf(1).SetAnswer(kCamSetOutputTriggerValue, [this](const std::vector<Variant>& args) {
            stamps.push_back({Runtime().Now(), "output " + std::to_string(args.at(0).i4()) + "=" +
                                                   std::to_string(args.at(1).i4())});
            return Variant();
        });
        CamOf(1).SetResult(kCamGetCGIConfig, Variant::I4(-1));
        CamOf(1).SetAnswer(kCamSetParameterValue, [this](const std::vector<Variant>& args) {
            form["page"] = args.at(0).text().str() + "=" + args.at(1).text().str();
            return Variant();
        });
        CamOf(1).SetAnswer(kCamPostCGIConfig, [this](const std::vector<Variant>&) {
            stamps.push_back({Runtime().Now(), "page " + form["page"]});
            return Variant();
        });
        Im4Of(1).SetAnswer(kIm4SetFormValue, [this](const std::vector<Variant>& args) {
            form[args.at(0).text().str()] = args.at(1).text().str();
            return Variant();
        });
        Im4Of(1).SetAnswer(kIm4PostForm, [this](const std::vector<Variant>&) {
            const std::string output = form["Trigger"] != "-1" ? "1" : "2";
            const std::string value = output == "1" ? form["Trigger"] : form["Trigger2"];
            EXPECT_EQ(form[output == "1" ? "Trigger2" : "Trigger"], "-1");
            stamps.push_back({Runtime().Now(), "output " + output + "=" + value});
            return Variant();
        });
    }

    // Runs the clock on by `time` in steps of 50 ms, stamping each change of
    // the indicator and the sound.
    void Run(milliseconds time) {
        for (milliseconds ran{0}; ran < time; ran += milliseconds(50)) {
            Runtime().Advance(milliseconds(50));
            Watch();
        }
    }
    void Watch() {
        const CameraRecord& rec = Camera();
        if (rec.MotionLed != led) {
            led = rec.MotionLed;
            stamps.push_back({Runtime().Now(), led ? "led on" : "led off"});
        }
        if (rec.SoundPlaying != sound) {
            sound = rec.SoundPlaying;
            stamps.push_back({Runtime().Now(), sound ? "sound on" : "sound off"});
        }
    }
    void Motion(std::int32_t family) {
        lastMotion = Runtime().Now();
        switch (family) {
            case 3:
                ZelOf(1).Fire(kZelOnMotion);
                break;
            case 5:
                Im4Of(1).Fire(kIm4MotionDetected);
                break;
            default:
                CamOf(1).Fire(kGetImageEvent, {Variant::I4(6)});
                break;
        }
        Watch();
    }
    std::vector<std::chrono::system_clock::time_point> When(const std::string& what) {
        std::vector<std::chrono::system_clock::time_point> times;
        for (const Stamp& s : stamps) {
            if (s.what == what) {
                times.push_back(s.at);
            }
        }
        return times;
    }
    static std::int64_t WholeSeconds(std::chrono::system_clock::time_point from,
                                     std::chrono::system_clock::time_point to) {
        using std::chrono::floor;
        using std::chrono::seconds;
        return (floor<seconds>(to) - floor<seconds>(from)).count();
    }
    int MotionRows() {
        const std::string motion = App().Context().texts.EventTexts[16];
        const std::vector<std::string> rows = Rows(1);
        return static_cast<int>(std::count(rows.begin(), rows.end(), motion));
    }

    testkit::TempFolder sounds;
    testkit::AlsaFileDevice device;
    // A whole second, so that the clock's seconds are the timeline's.
    const std::chrono::system_clock::time_point start =
        std::chrono::sys_days(std::chrono::year{2026} / 12 / 14) + std::chrono::hours(10);
    std::chrono::system_clock::time_point lastMotion;
    std::vector<Stamp> stamps;
    std::map<std::string, std::string> form;
    bool led = false;
    bool sound = false;
};

// The family of the camera, and with it the control that reports motion,
// records and switches the outputs: 1 the image control, 3 the viewer
// control, 5 the family-5 control.
class FiveSecondsOfMotion : public MotionReactionTest,
                            public ::testing::WithParamInterface<std::int32_t> {};

TEST_P(FiveSecondsOfMotion, LightsSoundsRecordsAndSwitchesUntilItEnds) {
    const std::int32_t family = GetParam();
    {
        const std::vector<uint8_t> samples = WriteWave(sounds / "alarm bell.wav", 2000);
        StartCamera(family);
        Run(milliseconds(500));
        const auto first = Runtime().Now();
        for (int event = 0; event < 5; ++event) {
            Motion(family);
            if (event == 0) {
                // The sound is played whole into the device (in real time,
                // while the virtual clock stands).
                EXPECT_TRUE(testkit::WaitUntil(
                    [&] { return testkit::ReadBytes(device.played()) == samples; }));
            }
            Run(milliseconds(1000));
        }
        Run(milliseconds(12000));

        // Two or three motion rows; the indicator off one to two seconds
        // after it was lit, and off at the end.
        EXPECT_GE(MotionRows(), 2);
        EXPECT_LE(MotionRows(), 3);
        const auto ledOn = When("led on");
        const auto ledOff = When("led off");
        ASSERT_EQ(ledOn.size(), ledOff.size());
        for (std::size_t i = 0; i < ledOn.size(); ++i) {
            EXPECT_EQ(WholeSeconds(ledOn[i], ledOff[i]), 2);
        }
        // The sound starts at a motion while none plays and is cut at the
        // first 250 ms tick more than 2 whole seconds after its start; the
        // motion after that starts it again.
        const auto soundOn = When("sound on");
        const auto soundOff = When("sound off");
        ASSERT_EQ(soundOn.size(), 2u);
        ASSERT_EQ(soundOff.size(), 2u);
        EXPECT_EQ(WholeSeconds(first, soundOn[0]), 0);
        for (std::size_t i = 0; i < 2; ++i) {
            EXPECT_EQ(WholeSeconds(soundOn[i], soundOff[i]), 3);
            EXPECT_LE(soundOff[i] - (std::chrono::floor<std::chrono::seconds>(soundOn[i]) +
                                     std::chrono::seconds(3)),
                      milliseconds(300));
        }
        // One recording from the first motion to 10 s after the last.
        ASSERT_EQ(When("record start"), std::vector{first});
        ASSERT_EQ(When("record stop"), std::vector{lastMotion + std::chrono::seconds(10)});
        EXPECT_FALSE(Camera().IsRecording);
        EXPECT_EQ(Camera().RecordMode, 3);
        // Output 1 on at the first motion and off at the first 200 ms tick 3
        // whole seconds later; the next motion switches it on again. Output
        // 2 is on at once and its request repeated about once a second.
        const auto on = When("output 1=1");
        const auto off = When("output 1=0");
        ASSERT_EQ(on.size(), 2u);
        ASSERT_EQ(off.size(), 2u);
        EXPECT_EQ(WholeSeconds(first, on[0]), 0);
        for (std::size_t i = 0; i < 2; ++i) {
            EXPECT_EQ(WholeSeconds(on[i], off[i]), 3);
            EXPECT_LT(off[i] - (std::chrono::floor<std::chrono::seconds>(on[i]) +
                                std::chrono::seconds(3)),
                      milliseconds(250));
        }
        const auto held = When("output 2=1");
        ASSERT_GE(held.size(), 15u);
        EXPECT_EQ(held[0], on[0]);
        for (std::size_t i = 1; i < held.size(); ++i) {
            EXPECT_EQ(WholeSeconds(held[i - 1], held[i]), 1);
        }
        EXPECT_TRUE(When("output 2=0").empty());
        EXPECT_TRUE(Runtime().Boxes().empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Families, FiveSecondsOfMotion, ::testing::Values(1, 3, 5));

TEST_F(MotionReactionTest, FamilyFourPostsItsTriggerPageForEachEnabledOutput) {
    WriteWave(sounds / "alarm bell.wav", 100);
    StartCamera(4);
    Motion(4);
    ASSERT_EQ(When("page Activated=1").size(), 2u);
    // Without output triggers nothing is switched, whatever the flags say.
    Camera().SupplyTrig = false;
    Camera().Triggers(1).OutputOn = Camera().Triggers(2).OutputOn = false;
    Camera().Triggers(1).Fired = Camera().Triggers(2).Fired = false;
    stamps.clear();
    Run(milliseconds(5000));
    Motion(4);
    EXPECT_TRUE(When("page Activated=1").empty());
    EXPECT_TRUE(When("page Activated=0").empty());
}

TEST_F(MotionReactionTest, ARecordingStartedByOneMotionEndsTenSecondsLater) {
    WriteWave(sounds / "alarm bell.wav", 100);
    StartCamera(1);
    Motion(1);
    Runtime().Advance(std::chrono::duration_cast<milliseconds>(lastMotion + milliseconds(9900) -
                                                               Runtime().Now()));
    EXPECT_TRUE(Camera().IsRecording);
    Run(milliseconds(400));
    EXPECT_EQ(When("record stop"), std::vector{lastMotion + std::chrono::seconds(10)});
    EXPECT_FALSE(Camera().IsRecording);
}

TEST_F(MotionReactionTest, MotionDuringTheExitStartsNothing) {
    WriteWave(sounds / "alarm bell.wav", 100);
    StartCamera(3);
    Motion(3);
    ASSERT_EQ(When("record start").size(), 1u);
    App().Main().CloseMainWindow();
    stamps.clear();
    for (const std::int32_t family : {1, 3, 5}) {
        Motion(family);
    }
    Runtime().Advance(milliseconds(30000));
    EXPECT_TRUE(When("record start").empty());
    EXPECT_TRUE(When("output 1=1").empty());
}

}  // namespace
}  // namespace pv::viewer::test
