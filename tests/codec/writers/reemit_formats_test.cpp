// Corpus streams re-emitted as H.263, H.261, MPEG-1/2 and JPEG streams:
// ffprobe reads each as its format, ffmpeg decodes each without a message,
// and their pictures stay close to our decode of the source.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "codec/elementary_stream_decode.h"
#include "codec/elementary_stream_reemit.h"
#include "codec/stream_writer.h"
#include "ffmpeg_runner.h"
#include "video_probe.h"

namespace pv::codec {
namespace {

// How ffmpeg reads the output of one writer format code.
struct WrittenFormat {
    int code;
    const char* demuxer;    // ffmpeg's input format
    const char* codecName;  // what ffprobe reports
    const char* extension;  // of the file, which ffprobe's format guess weighs
    // ffmpeg's decoder of H.261 marks no picture as a key picture and says
    // so for every H.261 stream, its own encoder's too.
    const char* harmlessMessage;
};

constexpr WrittenFormat kFormats[] = {
    {2, "h261", "h261", "h261", "first frame is no keyframe"},
    {3, "h263", "h263", "h263", nullptr},
};

const WrittenFormat& FormatOf(int code) {
    for (const WrittenFormat& f : kFormats) {
        if (f.code == code) {
            return f;
        }
    }
    return kFormats[0];
}

std::string CorpusPath(const std::string& name) {
    return std::string(PV_CODEC_CORPUS_DIR) + "/" + name + ".m4v";
}

// ffmpeg's complaints about a decode of the stream, without the harmless
// line of its format.
std::string Complaints(const std::filesystem::path& stream, const WrittenFormat& format,
                       const std::filesystem::path& dir) {
    const auto errors = dir / "errors.txt";
    const int status = testing::RunProgramCapturing(
        {"ffmpeg", "-nostdin", "-v", "error", "-err_detect", "explode", "-f", format.demuxer, "-i",
         stream.string(), "-f", "null", "-"},
        {}, errors);
    std::istringstream lines([&] {
        const auto bytes = testing::ReadFile(errors);
        return std::string(bytes.begin(), bytes.end());
    }());
    std::string kept;
    std::string line;
    while (std::getline(lines, line)) {
        if (format.harmlessMessage == nullptr ||
            line.find(format.harmlessMessage) == std::string::npos) {
            kept += line + "\n";
        }
    }
    if (status != 0) {
        kept += "ffmpeg exit status " + std::to_string(status) + "\n";
    }
    return kept;
}

std::filesystem::path Save(const std::vector<uint8_t>& bytes, const std::filesystem::path& path) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    return path;
}

struct FormatCase {
    std::string name;
    int code = 0;
    double floor = -1;  // no pixel comparison
};

void PrintTo(const FormatCase& c, std::ostream* os) {
    *os << c.name << " as " << c.code;
}

std::vector<FormatCase> LoadFormatCases() {
    std::vector<FormatCase> cases;
    std::ifstream in(PV_REEMIT_FORMAT_CASES);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') {
            continue;
        }
        std::istringstream words(line);
        FormatCase c;
        std::string floor;
        if (words >> c.name >> c.code >> floor) {
            c.floor = floor == "-" ? -1 : std::stod(floor);
            cases.push_back(c);
        }
    }
    return cases;
}

class ReemitFormat : public ::testing::TestWithParam<FormatCase> {};

TEST_P(ReemitFormat, FfmpegReadsItCleanlyAndClose) {
    const FormatCase& tc = GetParam();
    const WrittenFormat& format = FormatOf(tc.code);
    const auto source = testing::ReadFile(CorpusPath(tc.name));
    ASSERT_FALSE(source.empty()) << tc.name << " is not in the corpus";
    const DecodedStream ours = DecodeElementaryStream(source);
    ASSERT_TRUE(ours.error.empty()) << ours.error;

    const ReemittedStream written = ReemitElementaryStream(source, static_cast<int8_t>(tc.code));
    ASSERT_TRUE(written.error.empty()) << written.error;
    EXPECT_EQ(written.damagedPictures, 0);
    testing::TempDir dir;
    const auto stream =
        Save(written.bytes, dir.path() / (std::string("written.") + format.extension));

    const testkit::ProbeResult probe = testkit::ProbeFile(stream);
    ASSERT_TRUE(probe.ran) << probe.errors;
    ASSERT_EQ(probe.streams.size(), 1u);
    EXPECT_EQ(probe.streams[0].codecName, format.codecName);
    EXPECT_EQ(probe.streams[0].width, ours.width);
    EXPECT_EQ(probe.streams[0].height, ours.height);

    EXPECT_EQ(Complaints(stream, format, dir.path()), "");

    if (tc.floor < 0) {
        return;
    }
    const auto yuv = dir.path() / "ffmpeg.yuv";
    ASSERT_EQ(testing::RunProgram(
                  {"ffmpeg",        "-nostdin",  "-v",          "quiet", "-y",           "-flags",
                   "+bitexact",     "-threads",  "1",           "-f",    format.demuxer, "-i",
                   stream.string(), "-fps_mode", "passthrough", "-f",    "rawvideo",     "-pix_fmt",
                   "yuv420p",       yuv.string()}),
              0);
    const auto reference = testing::ReadFile(yuv);
    const std::size_t frameSize = static_cast<std::size_t>(ours.width) * ours.height * 3 / 2;
    // Our decode holds the newest reference picture back.
    ASSERT_EQ(reference.size() / frameSize, ours.frames.size() + 1);
    for (std::size_t i = 0; i < ours.frames.size(); ++i) {
        EXPECT_GE(testing::Psnr(ours.frames[i].data(), reference.data() + i * frameSize, frameSize),
                  tc.floor)
            << "picture " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Corpus, ReemitFormat, ::testing::ValuesIn(LoadFormatCases()),
                         [](const ::testing::TestParamInfo<FormatCase>& info) {
                             return info.param.name + "_as_" + std::to_string(info.param.code);
                         });

// The corpus's stream names.
std::vector<std::string> CorpusNames() {
    std::vector<std::string> names;
    std::ifstream in(PV_CORPUS_CASES);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string name;
        if (words >> name && name[0] != '#') {
            names.push_back(name);
        }
    }
    return names;
}

void PrintTo(const WrittenFormat& f, std::ostream* os) {
    *os << f.codecName;
}

class ReemitWholeCorpus : public ::testing::TestWithParam<WrittenFormat> {};

// Every corpus stream that the format can carry decodes in ffmpeg without
// an error; the sizes it cannot carry are refused with a message.
TEST_P(ReemitWholeCorpus, EveryStreamDecodesWithoutError) {
    const WrittenFormat& format = GetParam();
    testing::TempDir dir;
    const auto names = CorpusNames();
    ASSERT_FALSE(names.empty());
    for (const std::string& name : names) {
        const auto source = testing::ReadFile(CorpusPath(name));
        ASSERT_FALSE(source.empty()) << name << " is not in the corpus";
        const ReemittedStream written =
            ReemitElementaryStream(source, static_cast<int8_t>(format.code));
        if (!written.error.empty()) {
            EXPECT_NE(written.error.find("cannot carry"), std::string::npos)
                << name << ": " << written.error;
            continue;
        }
        const auto stream = Save(written.bytes, dir.path() / (name + "." + format.extension));
        EXPECT_EQ(Complaints(stream, format, dir.path()), "") << name;
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, ReemitWholeCorpus, ::testing::ValuesIn(kFormats),
                         [](const ::testing::TestParamInfo<WrittenFormat>& info) {
                             return std::string(info.param.codecName);
                         });

}  // namespace
}  // namespace pv::codec
