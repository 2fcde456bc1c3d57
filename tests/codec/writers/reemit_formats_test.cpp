// Corpus streams re-emitted as H.263, H.261, MPEG-1/2 and JPEG streams:
// ffprobe reads each as its format, ffmpeg decodes each without a message,
// and their pictures stay close to our decode of the source.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "codec/elementary_stream_decode.h"
#include "codec/elementary_stream_reemit.h"
#include "codec/stream_writer.h"
#include "codec/writers/mpeg12_writer.h"
#include "ffmpeg_runner.h"
#include "stream_building.h"
#include "video_probe.h"

namespace pv::codec {
namespace {

// How ffmpeg reads the output of one writer format code.
struct WrittenFormat {
    // The number handed to ReemitElementaryStream to choose the writer; the table below ties it to
    // the names the outside tools use.
    int code;
    const char* demuxer;    // ffmpeg's input format
    const char* codecName;  // what ffprobe reports
    const char* extension;  // of the file, which ffprobe's format guess weighs
    // ffmpeg's decoder of H.261 marks no picture as a key picture and says
    // so for every H.261 stream, its own encoder's too.
    const char* harmlessMessage;
};

// Codes 0 and 1 share a demuxer, so only the codec name tells MPEG-1 from MPEG-2. The whole-corpus
// test runs once for each entry, so a new row here is tested without further changes.
constexpr WrittenFormat kFormats[] = {
    {0, "mpegvideo", "mpeg1video", "m1v", nullptr},
    {1, "mpegvideo", "mpeg2video", "m2v", nullptr},
    {2, "h261", "h261", "h261", "first frame is no keyframe"},
    {3, "h263", "h263", "h263", nullptr},
    {8, "mjpeg", "mjpeg", "mjpeg", nullptr},
};

const WrittenFormat& FormatOf(int code) {
    for (const WrittenFormat& f : kFormats) {
        if (f.code == code) {
            return f;
        }
    }
    // A code that is not in the table gets the entry of code 0.
    return kFormats[0];
}

std::string CorpusPath(const std::string& name) {
    return std::string(PV_CODEC_CORPUS_DIR) + "/" + name + ".m4v";
}

// ffmpeg's complaints about a decode of the stream, without the harmless
// line of its format.
std::string Complaints(const std::filesystem::path& stream, const WrittenFormat& format,
                       const std::filesystem::path& dir) {
    // With "explode" ffmpeg treats a damaged stream as an error instead of hiding it, and the null
    // output throws the pictures away. Only the error stream is captured, because the messages are
    // the result.
    const auto errors = dir / "errors.txt";
    const int status = testing::RunProgramCapturing(
        {"ffmpeg", "-nostdin", "-v", "error", "-err_detect", "explode", "-f", format.demuxer, "-i",
         stream.string(), "-f", "null", "-"},
        {}, errors);
    // The lambda keeps the file's bytes in a local variable while the string is built, as both
    // iterators must come from the same vector.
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
    // A failed run counts as a complaint even if ffmpeg printed nothing or only the harmless line,
    // so an empty result means both silence and success.
    if (status != 0) {
        kept += "ffmpeg exit status " + std::to_string(status) + "\n";
    }
    return kept;
}

std::filesystem::path Save(const std::vector<uint8_t>& bytes, const std::filesystem::path& path) {
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before its path reaches an outside program.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    return path;
}

// The picture types ffprobe reads from a stream, in display order.
std::string PictureTypes(const std::filesystem::path& stream, const std::filesystem::path& dir) {
    const auto out = dir / "types.txt";
    if (testing::RunProgramCapturing(
            {"ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries", "frame=pict_type",
             "-of", "csv=p=0", stream.string()},
            out, {}) != 0) {
        return "ffprobe failed";
    }
    std::string types;
    // Keeps the type letters and drops line ends and separators: "I", "P", "B" on three lines
    // become "IPB".
    for (uint8_t c : testing::ReadFile(out)) {
        if (c == 'I' || c == 'P' || c == 'B') {
            types += static_cast<char>(c);
        }
    }
    return types;
}

// ffprobe's frame rate of an MPEG frame_rate_code.
std::string RateOfCode(int code) {
    // The code is the index, so slot 0 stays empty for the code that MPEG does not allow; 3 gives
    // "25/1" and 4 gives "30000/1001". Codes outside 1 to 8 give an empty string.
    const char* rates[] = {"",     "24000/1001", "24/1",       "25/1", "30000/1001",
                           "30/1", "50/1",       "60000/1001", "60/1"};
    return code >= 1 && code <= 8 ? rates[code] : "";
}

// djpeg's complaints about one image, or a text saying it failed.
std::string DjpegComplaints(std::span<const uint8_t> image, const std::filesystem::path& dir) {
    // Each call overwrites the same three files, so images have to be checked one after another.
    const auto file = Save({image.begin(), image.end()}, dir / "picture.jpg");
    const auto errors = dir / "djpeg.txt";
    const int status = testing::RunProgramCapturing(
        {"djpeg", "-outfile", (dir / "picture.ppm").string(), file.string()}, {}, errors);
    const auto bytes = testing::ReadFile(errors);
    std::string text(bytes.begin(), bytes.end());
    if (status != 0) {
        text += "djpeg exit status " + std::to_string(status);
    }
    return text;
}

// One line of the case file: a corpus stream, a writer format code, and the lowest PSNR accepted
// for a picture. A negative floor turns the pixel comparison off.
struct FormatCase {
    std::string name;
    int code = 0;
    double floor = -1;  // no pixel comparison
};

// GoogleTest finds this overload by its argument type and uses it to show the parameter in its
// messages.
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
        // The floor is read as text because it may be "-", which becomes -1. A line with fewer
        // than three words adds no case.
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
    // This decode of the source is the yardstick for both the size and the pixels of the
    // re-emitted stream.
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
    // Asserted, because the checks below read entry 0.
    ASSERT_EQ(probe.streams.size(), 1u);
    EXPECT_EQ(probe.streams[0].codecName, format.codecName);
    EXPECT_EQ(probe.streams[0].width, ours.width);
    EXPECT_EQ(probe.streams[0].height, ours.height);

    EXPECT_EQ(Complaints(stream, format, dir.path()), "");

    const auto sourceFile = Save(source, dir.path() / "source.m4v");
    const std::string sourceTypes = PictureTypes(sourceFile, dir.path());
    // Both MPEG formats have I, P and B pictures, so the sequence of types must come through
    // unchanged. It is not compared for the other formats.
    if (tc.code == 0 || tc.code == 1) {
        // The corpus streams have no fixed rate; the reader takes 29.97.
        EXPECT_EQ(probe.streams[0].frameRate, RateOfCode(Mpeg12Writer::FrameRateCode(29.97)));
        EXPECT_EQ(PictureTypes(stream, dir.path()), sourceTypes);
    }
    if (tc.code == 8) {
        // One image per intra picture, each read cleanly by libjpeg.
        const auto intra =
            static_cast<std::size_t>(std::count(sourceTypes.begin(), sourceTypes.end(), 'I'));
        // P and B pictures of the source leave no image: source types "IPPI" must give two.
        EXPECT_EQ(written.pictures.size(), intra);
        for (const PictureSpan& p : written.pictures) {
            EXPECT_EQ(
                DjpegComplaints(std::span(written.bytes).subspan(p.offset, p.size), dir.path()),
                "");
        }
    }

    // Cases with "-" as their floor end here, after the checks of format, size and messages.
    if (tc.floor < 0) {
        return;
    }
    const auto yuv = dir.path() / "ffmpeg.yuv";
    // Passthrough keeps ffmpeg from repeating or dropping pictures to hold a steady rate, which
    // would shift the numbering against our frames. One thread and the bitexact flag make the
    // output repeatable.
    ASSERT_EQ(testing::RunProgram(
                  {"ffmpeg",        "-nostdin",  "-v",          "quiet", "-y",           "-flags",
                   "+bitexact",     "-threads",  "1",           "-f",    format.demuxer, "-i",
                   stream.string(), "-fps_mode", "passthrough", "-f",    "rawvideo",     "-pix_fmt",
                   "yuv420p",       yuv.string()}),
              0);
    const auto reference = testing::ReadFile(yuv);
    // A yuv420p picture has a full luma plane and two chroma planes of a quarter size each: 176 x
    // 144 gives 25344 * 3 / 2 = 38016 bytes.
    const std::size_t frameSize = static_cast<std::size_t>(ours.width) * ours.height * 3 / 2;
    // Our decode holds the newest reference picture back.
    ASSERT_EQ(reference.size() / frameSize, ours.frames.size() + 1);
    for (std::size_t i = 0; i < ours.frames.size(); ++i) {
        // Pictures are paired by index, so a floor only suits a case in which each source picture
        // is written out. The assertion above also keeps i * frameSize inside the file; ffmpeg's
        // last picture has no partner and is not compared.
        EXPECT_GE(testing::Psnr(ours.frames[i].data(), reference.data() + i * frameSize, frameSize),
                  tc.floor)
            << "picture " << i;
    }
}

// A source with a fixed rate of 25 pictures a second (written from
// macroblock records by the MPEG-4 writer): the MPEG headers carry it.
TEST(ReemitMpegRate, TheSourcesFixedRateIsCarried) {
    const SequenceParams params = test::WriterParams(11, 9);
    test::BuiltMacroblock intra;
    intra.flags = kMbIntra;
    intra.dc.fill(100);
    std::vector<test::BuiltPicture> pictures(3);
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        pictures[i].type = i == 0 ? kPictureI : kPictureP;
        pictures[i].ticks = static_cast<double>(i);
        pictures[i].macroblocks.assign(99, i == 0 ? intra : test::BuiltMacroblock{});
    }
    const auto source = test::BuildStream(params, pictures, 4);
    testing::TempDir dir;
    // Both rounds write the same file name, which works because each file is probed before the
    // next one replaces it.
    for (int code : {0, 1}) {
        const ReemittedStream written = ReemitElementaryStream(source, static_cast<int8_t>(code));
        ASSERT_TRUE(written.error.empty()) << written.error;
        const auto stream = Save(written.bytes, dir.path() / "rate.mpg");
        const testkit::ProbeResult probe = testkit::ProbeFile(stream);
        ASSERT_EQ(probe.streams.size(), 1u) << code;
        // 25/1 differs from the 29.97 that the reader takes when a source gives no fixed rate, so
        // a rate lost on the way would show.
        EXPECT_EQ(probe.streams[0].frameRate, "25/1") << code;
        EXPECT_EQ(PictureTypes(stream, dir.path()), "IPP") << code;
    }
}

INSTANTIATE_TEST_SUITE_P(Corpus, ReemitFormat, ::testing::ValuesIn(LoadFormatCases()),
                         [](const ::testing::TestParamInfo<FormatCase>& info) {
                             // GoogleTest accepts only letters, digits and underscores here and
                             // needs unique names, so the corpus names must keep to these and a
                             // pair of stream and code may appear once in the case file.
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
        // Only the first word of a line is used. Blank lines fail the extraction, and lines whose
        // first word begins with # are comments, indented ones too.
        if (words >> name && name[0] != '#') {
            names.push_back(name);
        }
    }
    return names;
}

// Without this GoogleTest would print the struct as raw bytes, which are mostly pointers.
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
    // An empty list would let the loop below pass without testing a single stream.
    ASSERT_FALSE(names.empty());
    for (const std::string& name : names) {
        const auto source = testing::ReadFile(CorpusPath(name));
        ASSERT_FALSE(source.empty()) << name << " is not in the corpus";
        const ReemittedStream written =
            ReemitElementaryStream(source, static_cast<int8_t>(format.code));
        // Refusal is a valid outcome, since H.261, for one, knows only two picture sizes. Only an
        // error that contains "cannot carry" counts as such; other errors fail the test, and the
        // loop goes on to the next stream in both cases.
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
                             // The codec name serves as the suffix because it differs in all rows
                             // of the table, while the demuxer name does not.
                             return std::string(info.param.codecName);
                         });

}  // namespace
}  // namespace pv::codec
