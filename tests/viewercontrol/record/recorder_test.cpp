// The recorder with a clock and a disk the test controls: frames recorded
// from the first key frame, gaps filled and capped, audio at key frames,
// the subtitle lines, the size, age and hour splits, the disk thresholds,
// and recordings that are never overwritten or thrown away.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "recorded_file_reader.h"
#include "recorder_rig.h"
#include "temp_folder.h"

namespace pv::viewercontrol::testing {
namespace {

using namespace std::chrono_literals;

std::string VideoOf(const RigFrame& f) {
    std::string body = RecorderRig::BodyOf(f);
    if (body.size() % 2 != 0) {
        body.push_back('\0');
    }
    return body;
}

TEST(Recorder, ARecordingThatEndsBeforeItsFirstKeyFrameLeavesNoFiles) {
    // Every way a recording ends: the host's stop, a split by age, the
    // control's close.
    struct Case {
        const char* name;
        std::function<void(RecorderRig&)> end;
        int fileChanges;
    };
    const Case cases[] = {
        {"stop", [](RecorderRig& rig) { rig.Stop(); }, 0},
        {"split by age",
         [](RecorderRig& rig) {
             rig.env->Advance(3000s);
             rig.Cycle(false);
         },
         1},
        {"close", [](RecorderRig& rig) { rig.recorder->CloseOpenRecording(); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecorderRig rig;
        rig.recorder->SetFileSize(1);
        rig.StreamUp();
        rig.Start();
        EXPECT_EQ(rig.recorder->flags(), kRecorderOpen);
        EXPECT_TRUE(rig.recording);
        EXPECT_EQ(rig.xStatus, 2);
        EXPECT_EQ(rig.status, kStatusStreaming | kStatusRecordingBit);
        EXPECT_EQ(rig.recorder->RecordFileName(), (rig.folder / "20240517_102030.avi").string());
        EXPECT_EQ(rig.Files(".avi").size(), 1u);
        EXPECT_EQ(rig.Files(".sub").size(), 1u);
        rig.Frame({5, false, 0});  // before the key frame: not recorded
        c.end(rig);
        EXPECT_EQ(rig.recorder->flags(), 0);
        EXPECT_FALSE(rig.recording);
        EXPECT_EQ(rig.xStatus, 1);
        EXPECT_EQ(rig.status, kStatusStreaming);
        EXPECT_EQ(rig.env->fileChanges, c.fileChanges);
        EXPECT_EQ(testkit::FolderEntries(rig.folder.path()), std::vector<std::string>{});
    }
}

TEST(Recorder, TheFileIsAnAviUpToItsLastWholeFrameWhileItIsWritten) {
    RecorderRig rig;
    rig.StreamUp(30, 512000, 1);
    rig.Start();
    const auto avi = rig.Files(".avi").at(0);
    // From its opening: the header area with sizes and counts of 0, an
    // empty 'movi' list.
    RecordedFile f = ReadRecordedFile(avi);
    EXPECT_TRUE(f.open);
    EXPECT_EQ(f.fileSize, 2060u);
    EXPECT_EQ(f.microsecondsPerFrame, 33333u);
    EXPECT_EQ(f.totalFrames, 0u);
    EXPECT_TRUE(f.chunks.empty());
    EXPECT_EQ(f.startTime.rfind("StartTime: 0/00/00 00:00:00 ", 0), 0u) << f.startTime;

    // The first key frame names the start; every frame is whole on disk as
    // soon as it was handed over.
    std::vector<std::string> sent;
    for (uint32_t s = 1; s <= 10; ++s) {
        const RigFrame frame{s, s == 1, 7, 99 + s};
        rig.Frame(frame);
        sent.push_back(VideoOf(frame));
        f = ReadRecordedFile(avi);
        ASSERT_TRUE(f.open);
        ASSERT_EQ(f.chunks.size(), sent.size());
        EXPECT_EQ(f.chunks.back().id, "00dc");
        EXPECT_EQ(f.chunks.back().data, sent.back());
        EXPECT_EQ(f.trailingBytes, 0u);
    }
    EXPECT_EQ(f.startTime.rfind("StartTime: 2024/05/17 12:30:07 ", 0), 0u) << f.startTime;

    // A frame the disk takes only in part ends the recording; neither that
    // frame nor the index that no longer fits leaves bytes behind the last
    // whole frame.
    {
        testkit::FileSizeLimit limit(std::filesystem::file_size(avi) + 8 + 50);
        rig.Frame({11, false, 7, 200});
    }
    EXPECT_EQ(rig.recorder->flags(), 0);
    EXPECT_FALSE(rig.recording);
    f = ReadRecordedFile(avi);
    EXPECT_TRUE(f.open);
    ASSERT_EQ(f.chunks.size(), sent.size());
    for (std::size_t i = 0; i < sent.size(); ++i) {
        EXPECT_EQ(f.chunks[i].data, sent[i]) << i;
    }
    EXPECT_EQ(f.trailingBytes, 0u);
}

TEST(Recorder, AFrameTheDiskTakesOnlyInPartEndsTheRecordingWithAWholeFile) {
    RecorderRig rig;
    rig.RecordFrames(10, 1000);
    const auto avi = rig.Files(".avi").at(0);
    {
        // 8000 of the next frame's 10,000 bytes fit; its index and padding
        // fit in less.
        testkit::FileSizeLimit limit(std::filesystem::file_size(avi) + 8 + 8000);
        rig.Frame({11, false, 0, 10000});
    }
    EXPECT_EQ(rig.recorder->flags(), 0);
    const RecordedFile f = ReadRecordedFile(avi);
    EXPECT_FALSE(f.open);
    EXPECT_EQ(f.chunks.size(), 10u);
    EXPECT_EQ(f.index.size(), 10u);
    EXPECT_EQ(f.totalFrames, 10u);
    // Nothing of the frame stays behind the padding.
    EXPECT_EQ(f.fileSize % 2048, 0u);
}

TEST(Recorder, FramesFromTheKeyFrameOnWithOneSubtitleLinePerCameraSecond) {
    RecorderRig rig;
    rig.StreamUp(30);
    rig.Start();
    rig.Frame({1, false, 59});
    std::vector<RigFrame> sent;
    for (uint32_t i = 0; i < 95; ++i) {
        // An odd body length on every third frame.
        sent.push_back({2 + i, i % 15 == 0, static_cast<uint8_t>(i / 30), 100 + i % 3});
        rig.Frame(sent.back());
    }
    std::size_t written = 0;
    for (const RigFrame& frame : sent) {
        written += VideoOf(frame).size();
    }
    EXPECT_EQ(rig.recorder->WriteBytes(), written);
    rig.Stop();

    const RecordedFile f = ReadRecordedFile(rig.folder / "20240517_102030.avi");
    ASSERT_EQ(f.chunks.size(), sent.size());
    ASSERT_EQ(f.index.size(), sent.size());
    uint32_t offset = 4;
    for (std::size_t i = 0; i < sent.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(f.chunks[i].id, "00dc");
        EXPECT_EQ(f.chunks[i].data, VideoOf(sent[i]));
        EXPECT_EQ(f.index[i].id, "00dc");
        EXPECT_EQ(f.index[i].flags, sent[i].key ? 0x10u : 0u);
        EXPECT_EQ(f.index[i].offset, offset);
        EXPECT_EQ(f.index[i].length, f.chunks[i].data.size());
        offset += 8 + static_cast<uint32_t>(f.chunks[i].data.size());
    }
    EXPECT_EQ(f.totalFrames, 95u);
    EXPECT_EQ(f.videoLength, 95u);
    EXPECT_EQ(f.microsecondsPerFrame, 33333u);
    EXPECT_EQ(f.startTime.rfind("StartTime: 2024/05/17 12:30:00 ", 0), 0u) << f.startTime;
    EXPECT_EQ(testkit::ReadText(rig.folder / "20240517_102030.sub"),
              "{0}{30}2024.05.17 12:30:00 Rig Camera\r\n"
              "{30}{60}2024.05.17 12:30:01 Rig Camera\r\n"
              "{60}{90}2024.05.17 12:30:02 Rig Camera\r\n");
}

TEST(Recorder, SmallGapsAreFilledAndJumpsOfTheNumberingAreNot) {
    struct Case {
        uint32_t next;
        std::size_t chunksOfNext;
    };
    const Case cases[] = {
        {11, 1},
        {13, 3},
        {10 + kMaxFilledVideoFrames + 1, kMaxFilledVideoFrames + 1},
        {10 + kMaxFilledVideoFrames + 2, 1},  // a jump: written once
        {5000000, 1},
        {9, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.next);
        RecorderRig rig;
        rig.StreamUp(25);
        rig.Start();
        rig.Frame({10, true, 0});
        rig.Frame({c.next, false, 0});
        rig.Frame({c.next + 1, false, 0});
        rig.Stop();
        const RecordedFile f = ReadRecordedFile(rig.Files(".avi").at(0));
        ASSERT_EQ(f.chunks.size(), 2 + c.chunksOfNext);
        for (std::size_t i = 1; i <= c.chunksOfNext; ++i) {
            EXPECT_EQ(f.chunks[i].data, VideoOf({c.next, false, 0}));
        }
    }
}

TEST(Recorder, AudioFollowsEachKeyFrameWithSmallGapsFilledBySilence) {
    struct Case {
        std::vector<uint32_t> sequences;
        std::vector<int> chunks;  // fill byte of each audio chunk, 0 for silence
    };
    const Case cases[] = {
        {{100, 101}, {100, 101}},
        {{100, 103}, {100, 0, 0, 103}},
        {{100, 100 + kMaxFilledAudioPackets + 1}, {100, 0}},  // filled up to the cap
        {{100, 100 + kMaxFilledAudioPackets + 2}, {100, 122}},
    };
    for (const Case& c : cases) {
        RecorderRig rig;
        auto queue = std::make_shared<RigAudioQueue>();
        rig.recorder->SetAudioQueue(queue);
        rig.StreamUp(25);
        rig.Start();
        EXPECT_EQ(queue->starts, 1);
        EXPECT_TRUE(queue->keeping);
        for (const uint32_t s : c.sequences) {
            queue->Add(s, static_cast<uint8_t>(s));
        }
        rig.Frame({1, false, 0});  // not yet recording: the audio waits
        rig.Frame({2, true, 0});
        rig.Frame({3, false, 0});
        rig.Stop();
        EXPECT_FALSE(queue->keeping);
        EXPECT_TRUE(queue->packets.empty());
        const RecordedFile f = ReadRecordedFile(rig.Files(".avi").at(0));
        std::vector<std::string> ids;
        for (const ReadChunk& chunk : f.chunks) {
            ids.push_back(chunk.id);
        }
        const std::size_t audioChunks = f.chunks.size() - 2;
        if (c.sequences[1] - c.sequences[0] == kMaxFilledAudioPackets + 1) {
            EXPECT_EQ(audioChunks, kMaxFilledAudioPackets + 2);
        } else {
            ASSERT_EQ(audioChunks, c.chunks.size());
            for (std::size_t i = 0; i < c.chunks.size(); ++i) {
                EXPECT_EQ(f.chunks[1 + i].data, std::string(1024, static_cast<char>(c.chunks[i])));
            }
        }
        EXPECT_EQ(ids.front(), "00dc");
        EXPECT_EQ(ids[1], "01wb");
        EXPECT_EQ(ids.back(), "00dc");
        EXPECT_EQ(f.index[1].flags, 0x10u);
        EXPECT_EQ(f.audioLength, audioChunks * 4);
    }
}

TEST(Recorder, FreeSpaceAtTheStart) {
    struct Case {
        std::optional<uint64_t> free;
        bool starts;
        std::string message;
        int notifications;
    };
    const Case cases[] = {
        {49999999, false, "!!! ERROR : Disk space is not enough !!!", 0},
        {50000000, true, "", 0},
        {std::nullopt, false, "!!! ERROR : FAIL to get disk space !!!", 1},
    };
    for (const Case& c : cases) {
        RecorderRig rig;
        rig.env->freeBytes = c.free;
        rig.StreamUp();
        rig.Start();
        EXPECT_EQ(rig.recorder->flags(), c.starts ? kRecorderOpen : 0);
        EXPECT_EQ(rig.Files(".avi").size(), c.starts ? 1u : 0u);
        EXPECT_EQ(rig.Files(".sub").size(), c.starts ? 1u : 0u);
        EXPECT_EQ(rig.recording, c.starts);
        EXPECT_EQ(rig.status, c.starts ? kStatusStreaming | kStatusRecordingBit : kStatusStreaming);
        EXPECT_EQ(rig.env->messages, c.message.empty() ? std::vector<std::string>{}
                                                       : std::vector<std::string>{c.message});
        EXPECT_EQ(rig.env->hostNotifications, c.notifications);
    }
}

TEST(Recorder, LowSpaceWarnsOnceThenStopsAtAKeyFrameKeepingTheFile) {
    RecorderRig rig;
    // A reserve of 184,320,000 bytes, checked at every frame at 3 a second.
    rig.StreamUp(3, 512000);
    rig.Start();
    rig.env->freeBytes = 184319999;
    for (uint32_t s = 1; s <= 300; ++s) {
        rig.Frame({s, s % 25 == 1, static_cast<uint8_t>(s / 25)});
    }
    EXPECT_EQ(rig.env->hostNotifications, 1);
    EXPECT_TRUE(rig.env->messages.empty());
    EXPECT_EQ(rig.recorder->flags(), kRecorderOpen | kRecorderStarted);

    rig.env->freeBytes = 49999999;
    rig.Frame({301, false, 12});  // only key frames check
    EXPECT_EQ(rig.recorder->flags(), kRecorderOpen | kRecorderStarted);
    rig.Frame({302, true, 12});
    EXPECT_EQ(rig.recorder->flags(), 0);
    EXPECT_EQ(rig.env->messages,
              std::vector<std::string>{"!!! ERROR : Disk space is not enough !!!"});
    EXPECT_FALSE(rig.recording);
    const RecordedFile f = ReadRecordedFile(rig.Files(".avi").at(0));
    EXPECT_EQ(f.chunks.size(), 301u);
    EXPECT_EQ(f.index.size(), 301u);
}

TEST(Recorder, SizeAndAgeSplitsCloseTheFileAndTellTheHost) {
    RecorderRig rig;
    rig.recorder->SetFileSize(1);
    rig.RecordFrames(11, 100000);
    rig.Cycle(true);  // over the size, but younger than 60 s
    rig.env->Advance(59s);
    rig.Cycle(true);
    rig.env->Advance(1s);
    rig.Cycle(false);  // a cycle without data splits only by age
    EXPECT_EQ(rig.env->fileChanges, 0);
    EXPECT_EQ(rig.recorder->flags(), kRecorderOpen | kRecorderStarted);
    rig.Cycle(true);
    EXPECT_EQ(rig.env->fileChanges, 1);
    EXPECT_EQ(rig.recorder->flags(), 0);
    EXPECT_FALSE(rig.recording);
    EXPECT_EQ(ReadRecordedFile(rig.Files(".avi").at(0)).chunks.size(), 11u);
    // No next file until the host asks for it.
    rig.Cycle(true);
    EXPECT_EQ(rig.Files(".avi").size(), 1u);
    rig.Start();
    EXPECT_EQ(rig.Files(".avi").size(), 2u);

    // A file that never reaches the size is split at 3000 s, with or
    // without data.
    rig.env->Advance(2999s);
    rig.Cycle(false);
    EXPECT_EQ(rig.env->fileChanges, 1);
    rig.env->Advance(1s);
    rig.Cycle(false);
    EXPECT_EQ(rig.env->fileChanges, 2);

    // FileSize below 0: never split.
    rig.recorder->SetFileSize(-1);
    rig.Start();
    rig.env->Advance(100000s);
    rig.Cycle(true);
    EXPECT_EQ(rig.env->fileChanges, 2);
    EXPECT_EQ(rig.recorder->flags(), kRecorderOpen);
}

TEST(Recorder, FullHourSplitRestartsWithoutAnEvent) {
    struct Case {
        int minute, second;
        int64_t firstDelay;
    };
    for (const Case c : {Case{59, 59, 1000}, Case{0, 0, 3600000}, Case{30, 15, 1785000}}) {
        RecorderRig rig;
        rig.env->SetNow(2024, 5, 17, 10, c.minute, c.second);
        rig.StreamUp(25);
        rig.Start();
        ASSERT_EQ(rig.env->timerArms, std::vector<int64_t>{c.firstDelay});
    }

    RecorderRig rig;
    rig.env->SetNow(2024, 5, 17, 10, 59, 59);
    rig.StreamUp(25);
    rig.Start();
    rig.Frame({1, true, 0});
    rig.env->Advance(1s);
    rig.recorder->OnHourTimer();
    EXPECT_EQ(rig.env->timerArms, (std::vector<int64_t>{1000, 3600000}));
    rig.Cycle(false);
    EXPECT_EQ(rig.env->fileChanges, 0);
    EXPECT_EQ(rig.recorder->flags(), kRecorderOpen);
    EXPECT_TRUE(rig.recording);
    const auto files = rig.Files(".avi");
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[0].filename(), "20240517_105959.avi");
    EXPECT_EQ(files[1].filename(), "20240517_110000.avi");
    EXPECT_EQ(ReadRecordedFile(files[0]).chunks.size(), 1u);
    // The new file's start armed the timer again for the next hour.
    EXPECT_EQ(rig.env->timerArms.back(), 3600000);

    // A tick less than two minutes before the hour waits for the one after.
    rig.env->SetNow(2024, 5, 17, 11, 59, 0);
    rig.recorder->OnHourTimer();
    EXPECT_EQ(rig.env->timerArms.back(), 60000 + 3600000);
    // With another split rule the tick does nothing.
    rig.recorder->SetFileSize(5);
    const std::size_t arms = rig.env->timerArms.size();
    rig.recorder->OnHourTimer();
    EXPECT_EQ(rig.env->timerArms.size(), arms);
}

TEST(Recorder, RestartWithinTheSameSecondNeverOverwritesARecording) {
    RecorderRig rig;
    rig.folder.write("20240517_102030.avi", "an earlier recording");
    rig.StreamUp(25);
    rig.Start();
    // The existing name is left alone; a second later the next one is free.
    EXPECT_EQ(testkit::ReadText(rig.folder / "20240517_102030.avi"), "an earlier recording");
    EXPECT_FALSE(std::filesystem::exists(rig.folder / "20240517_102030.sub"));
    EXPECT_EQ(rig.recorder->RecordFileName(), (rig.folder / "20240517_102031.avi").string());
    rig.Frame({1, true, 0});
    rig.Stop();
    const std::size_t firstSize = std::filesystem::file_size(rig.folder / "20240517_102031.avi");

    rig.Start();  // the same second as the last start
    rig.Frame({2, true, 0});
    rig.Stop();
    EXPECT_EQ(std::filesystem::file_size(rig.folder / "20240517_102031.avi"), firstSize);
    EXPECT_EQ(ReadRecordedFile(rig.folder / "20240517_102031.avi").chunks.size(), 1u);
    EXPECT_EQ(ReadRecordedFile(rig.folder / "20240517_102032.avi").chunks.size(), 1u);
}

TEST(Recorder, TwelveFailedOpensGiveUpWithAMessage) {
    RecorderRig rig;
    rig.recorder->SetFilePath((rig.folder / "missing").string());
    rig.StreamUp(25);
    rig.Start();
    EXPECT_EQ(rig.env->pausedFor, 11s);
    EXPECT_EQ(rig.env->messages,
              std::vector<std::string>{"Please check file path is existing or not!"});
    EXPECT_EQ(rig.status, kStatusStreaming);
    EXPECT_EQ(rig.recorder->flags(), 0);
    EXPECT_FALSE(rig.recording);
}

TEST(Recorder, AFailedCloseKeepsTheRecordedChunks) {
    RecorderRig rig;
    rig.RecordFrames(20, 1000);
    const auto avi = rig.Files(".avi").at(0);
    {
        // Only a part of the index behind the chunks can be written.
        testkit::FileSizeLimit limit(std::filesystem::file_size(avi) + 20);
        rig.Stop();
    }
    EXPECT_EQ(rig.recorder->flags(), 0);
    EXPECT_FALSE(rig.recording);
    ASSERT_TRUE(std::filesystem::exists(avi));
    EXPECT_TRUE(std::filesystem::exists(rig.Files(".sub").at(0)));
    // The file stays as it was written: sizes of 0, its 20 chunks whole,
    // nothing of the index behind them.
    const RecordedFile f = ReadRecordedFile(avi);
    EXPECT_TRUE(f.open);
    EXPECT_EQ(f.chunks.size(), 20u);
    EXPECT_EQ(f.trailingBytes, 0u);
    EXPECT_FALSE(f.indexFound);
}

TEST(Recorder, TheFrameAfterAReconnectIsSkippedAndNoGapFilledAcrossIt) {
    RecorderRig rig;
    rig.StreamUp(25);
    rig.Start();
    rig.Frame({1, true, 0});
    rig.Frame({2, false, 0});
    rig.recorder->OnStreamReconnect();
    EXPECT_EQ(rig.recorder->flags(), kRecorderOpen | kRecorderStarted | kRecorderSkipOne);
    rig.Frame({40, true, 0});
    EXPECT_EQ(rig.status, kStatusStop | kStatusRecordingBit);
    rig.Frame({41, false, 0});
    EXPECT_EQ(rig.status, kStatusStreaming | kStatusRecordingBit);
    rig.Stop();
    const RecordedFile f = ReadRecordedFile(rig.Files(".avi").at(0));
    ASSERT_EQ(f.chunks.size(), 3u);
    EXPECT_EQ(f.chunks[2].data, VideoOf({41, false, 0}));
}

TEST(Recorder, StopRequestsAndTheStreamsFrameRate) {
    RecorderRig rig;
    // A stop without a recording changes nothing.
    rig.recorder->RequestStop(true);
    rig.Cycle();
    EXPECT_EQ(rig.xStatus, 0);
    // A frame rate of 0 never reaches the file: without a usable rate no
    // frame is recorded, and the last usable one stays.
    rig.StreamUp(0);
    rig.Start();
    rig.Frame({1, true, 0});
    EXPECT_EQ(rig.recorder->flags(), kRecorderOpen);
    rig.StreamUp(10);
    rig.StreamUp(0);
    rig.Frame({2, true, 0});
    EXPECT_EQ(rig.recorder->flags(), kRecorderOpen | kRecorderStarted);
    // Stopped by the host while the control is closed: nothing.
    rig.recorder->RequestStop(false);
    rig.Cycle();
    EXPECT_EQ(rig.recorder->flags(), kRecorderOpen | kRecorderStarted);
    rig.Stop();
    EXPECT_EQ(ReadRecordedFile(rig.Files(".avi").at(0)).microsecondsPerFrame, 100000u);
}

TEST(RecorderRules, ReserveCheckMaskAndBaseState) {
    EXPECT_EQ(ReserveBytes(512000), 184320000u);
    EXPECT_EQ(ReserveBytes(0xFFFFFFFFu), uint64_t{0x1FFFFFFF} * 2880);
    struct MaskCase {
        uint8_t rateByte;
        uint32_t fps;
        uint16_t mask;
    };
    const MaskCase masks[] = {{31, 60, 1023}, {30, 30, 511}, {16, 25, 511}, {15, 30, 255},
                              {25, 11, 255},  {10, 10, 127}, {7, 7, 63},    {6, 6, 31},
                              {5, 5, 15},     {4, 4, 7},     {3, 3, 0},     {2, 2, 65535},
                              {1, 30, 65535}, {0, 30, 99},   {30, 0, 99}};
    for (const MaskCase& c : masks) {
        EXPECT_EQ(CheckMask(c.rateByte, c.fps, 99), c.mask) << int{c.rateByte} << " " << c.fps;
    }
    struct StateCase {
        uint32_t word, base;
    };
    const StateCase states[] = {{0xFF000006, 0xFF000002},
                                {0xFF000005, 0xFF000001},
                                {0xFF00000C, 0xFF000008},
                                {0xFF000024, 0xFF000024},
                                {0xFF000002, 0xFF000002}};
    for (const StateCase& c : states) {
        EXPECT_EQ(StatusBaseState(c.word), c.base) << std::hex << c.word;
    }
}

}  // namespace
}  // namespace pv::viewercontrol::testing
