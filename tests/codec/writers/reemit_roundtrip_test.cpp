// Corpus streams through the decoder's re-emit path: the wrapper stream and
// the MPEG-4 visual stream decode exactly as the source does, and ffprobe and
// ffmpeg read the MPEG-4 stream as a clean Simple Profile stream.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "codec/elementary_stream_decode.h"
#include "codec/elementary_stream_reemit.h"
#include "ffmpeg_runner.h"

namespace pv::codec {
namespace {

// One line of the case list. The threshold is the PSNR that the ffmpeg comparison measures each
// picture against; the two flags switch on extra passes, while the MPEG-4 pass runs for every
// case.
struct Case {
    std::string name;
    bool wrapper = false;
    double threshold = 99;
    bool compact = false;
};

// GoogleTest finds this through argument-dependent lookup, so it must stay in the namespace of
// Case; failure messages then show the stream's name.
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

// Reads the list at PV_REEMIT_CASES, one case per line in four words. It runs when the suite is
// instantiated, before any test body; a file that can't be opened gives an empty list.
std::vector<Case> LoadCases() {
    std::vector<Case> cases;
    std::ifstream in(PV_REEMIT_CASES);
    std::string line;
    while (std::getline(in, line)) {
        // The test for an empty line comes first, since line[0] is read right after it.
        if (line.empty() || line[0] == '#') {
            continue;
        }
        std::istringstream words(line);
        Case c;
        std::string wrap;
        std::string compact;
        // A line "clip wrap 38.5 compact" gives wrapper true, threshold 38.5 and compact true. Any
        // other second or fourth word leaves its flag false, but the word must be there: a line
        // with fewer than four words, or without a number in third place, adds no case.
        if (words >> c.name >> wrap >> c.threshold >> compact) {
            c.wrapper = wrap == "wrap";
            c.compact = compact == "compact";
            cases.push_back(c);
        }
    }
    return cases;
}

// ffprobe's view of the stream: key=value lines of its stream entries.
std::map<std::string, std::string> Probe(const std::filesystem::path& stream,
                                         const std::filesystem::path& dir) {
    const auto out = dir / "probe.txt";
    std::map<std::string, std::string> entries;
    // With -count_frames ffprobe reads the whole stream to fill in nb_read_frames. A failed run
    // returns an empty map, which the caller has to expect when it looks up a key.
    if (testing::RunProgramCapturing(
            {"ffprobe", "-v", "error", "-count_frames", "-select_streams", "v:0", "-show_entries",
             "stream=profile,width,height,nb_read_frames", "-of", "default=noprint_wrappers=1",
             stream.string()},
            out, {}) != 0) {
        return entries;
    }
    std::ifstream in(out);
    std::string line;
    while (std::getline(in, line)) {
        // Splits at the first equals sign: "width=176" becomes the key "width" with the value
        // "176". Lines without one are passed over.
        const auto equals = line.find('=');
        if (equals != std::string::npos) {
            entries[line.substr(0, equals)] = line.substr(equals + 1);
        }
    }
    return entries;
}

// The wrapper stream with its inner format code changed to 5 (macroblock
// texture kept uncoded): the format bytes of the sequence record and of the
// group records at the starts of the pictures.
std::vector<uint8_t> WithUncodedTexture(std::vector<uint8_t> wrapped,
                                        const std::vector<PictureSpan>& pictures) {
    // True if the start code 00 00 01 and the given code byte stand at this offset. The bound of
    // six bytes also covers the format byte at offset 5, which is overwritten after a match.
    auto recordAt = [&](std::size_t at, uint8_t code) {
        return at + 6 <= wrapped.size() && wrapped[at] == 0 && wrapped[at + 1] == 0 &&
               wrapped[at + 2] == 1 && wrapped[at + 3] == code;
    };
    for (const PictureSpan& p : pictures) {
        std::size_t at = p.offset;
        if (recordAt(at, 0xF2)) {
            wrapped[at + 5] = 0x45;
            // The sequence record takes 24 bytes, or 152 if its byte 23 is not zero; a group
            // record is looked for directly behind it. A picture without a sequence record has its
            // group record looked for at the picture's own start.
            at += wrapped[at + 23] != 0 ? 152 : 24;
        }
        if (recordAt(at, 0xF1)) {
            wrapped[at + 5] = 0x45;
        }
    }
    return wrapped;
}

// Returns void because the ASSERT macros need it. A fatal failure leaves only this helper, and the
// calling test goes on with its next step.
void ExpectSameFrames(const DecodedStream& expected, const DecodedStream& actual,
                      const std::string& what) {
    ASSERT_TRUE(actual.error.empty()) << what << ": " << actual.error;
    EXPECT_EQ(actual.failedCalls, 0) << what;
    EXPECT_EQ(actual.damagedPictures, 0) << what;
    EXPECT_EQ(actual.width, expected.width) << what;
    EXPECT_EQ(actual.height, expected.height) << what;
    // Must be fatal: the loop below indexes both lists with the expected count.
    ASSERT_EQ(actual.frames.size(), expected.frames.size()) << what;
    for (std::size_t i = 0; i < expected.frames.size(); ++i) {
        EXPECT_TRUE(actual.frames[i] == expected.frames[i]) << what << ": picture " << i;
    }
}

class Reemit : public ::testing::TestWithParam<Case> {};

// The decode of the source is the yardstick: each re-emitted stream is decoded again and compared
// with it picture by picture. Only the MPEG-4 version also goes to the external tools.
TEST_P(Reemit, DecodesAsTheSource) {
    const Case& tc = GetParam();
    const auto source =
        testing::ReadFile(std::string(PV_CODEC_CORPUS_DIR) + "/" + tc.name + ".m4v");
    ASSERT_FALSE(source.empty()) << tc.name << " is not in the corpus";
    const DecodedStream ours = DecodeElementaryStream(source);
    ASSERT_TRUE(ours.error.empty()) << ours.error;
    // A damaged source would make the later comparisons meaningless, so the test ends here.
    ASSERT_EQ(ours.damagedPictures, 0);

    if (tc.wrapper) {
        const ReemittedStream wrapped = ReemitElementaryStream(source, 6);
        ASSERT_TRUE(wrapped.error.empty()) << wrapped.error;
        EXPECT_EQ(wrapped.bytes[5], 0x44);  // MPEG-4 macroblocks, wrapped
        ExpectSameFrames(ours, DecodePictures(0x44, wrapped.bytes, wrapped.pictures), "wrapper");
    }

    if (tc.compact) {
        // The compact variant of a wrapper stream: written from the texture
        // the wrapper reader decoded (inner code 4), and copied from the
        // texture it left uncoded (inner code 5), the same bytes.
        const ReemittedStream wrapped = ReemitElementaryStream(source, 6);
        ASSERT_TRUE(wrapped.error.empty()) << wrapped.error;
        const ReemittedStream coded = ReemitPictures(0x44, wrapped.bytes, wrapped.pictures, 5);
        ASSERT_TRUE(coded.error.empty()) << coded.error;
        // Only format bytes change, never the length, so the picture spans of the wrapped stream
        // fit this copy too.
        const auto uncoded = WithUncodedTexture(wrapped.bytes, wrapped.pictures);
        const ReemittedStream copied = ReemitPictures(0x45, uncoded, wrapped.pictures, 5);
        ASSERT_TRUE(copied.error.empty()) << copied.error;
        EXPECT_EQ(copied.damagedPictures, 0);
        EXPECT_EQ(copied.pictures.size(), wrapped.pictures.size());
        // The sizes are compared first, so a difference in length shows up as two numbers before
        // the contents are compared.
        ASSERT_EQ(copied.bytes.size(), coded.bytes.size());
        EXPECT_TRUE(copied.bytes == coded.bytes);
    }

    const ReemittedStream written = ReemitElementaryStream(source, 4);
    ASSERT_TRUE(written.error.empty()) << written.error;
    ExpectSameFrames(ours, DecodeElementaryStream(written.bytes), "MPEG-4");

    testing::TempDir dir;
    const auto stream = dir.path() / "reemitted.m4v";
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before ffprobe opens it.
    std::ofstream(stream, std::ios::binary)
        .write(reinterpret_cast<const char*>(written.bytes.data()),
               static_cast<std::streamsize>(written.bytes.size()));
    const auto probe = Probe(stream, dir.path());
    // The count() check turns a missing key into an empty string, so a failed probe shows as a
    // mismatch and at() doesn't throw.
    EXPECT_EQ(probe.count("profile") ? probe.at("profile") : "", "Simple Profile");
    EXPECT_EQ(probe.count("width") ? probe.at("width") : "", std::to_string(ours.width));
    EXPECT_EQ(probe.count("height") ? probe.at("height") : "", std::to_string(ours.height));
    // The decode holds the newest reference back: one picture more was coded.
    EXPECT_EQ(probe.count("nb_read_frames") ? probe.at("nb_read_frames") : "",
              std::to_string(ours.frames.size() + 1));

    EXPECT_EQ(testing::FfmpegComplaints(stream), "");

    const auto decoded = dir.path() / "ffmpeg.yuv";
    ASSERT_TRUE(testing::DecodeWithFfmpeg(stream, decoded, true));
    const auto reference = testing::ReadFile(decoded);
    // Bytes of one planar 4:2:0 picture, with the chroma sizes rounded up for odd dimensions. For
    // 176x144 that is 25344 + 2 * 88 * 72 = 38016.
    const std::size_t frameSize =
        static_cast<std::size_t>(ours.width) * ours.height +
        2 * static_cast<std::size_t>((ours.width + 1) / 2) * ((ours.height + 1) / 2);
    // Besides checking the count, this keeps the offset i * frameSize in the loop inside the
    // reference data.
    ASSERT_EQ(reference.size() / frameSize, ours.frames.size() + 1);
    for (std::size_t i = 0; i < ours.frames.size(); ++i) {
        const double psnr =
            testing::Psnr(ours.frames[i].data(), reference.data() + i * frameSize, frameSize);
        // One below the listed value is tolerated: a threshold of 38.5 passes from 37.5 up.
        EXPECT_GE(psnr, tc.threshold - 1.0) << "picture " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Corpus, Reemit, ::testing::ValuesIn(LoadCases()),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             // GoogleTest accepts only letters, digits and underscores here and
                             // wants each name once, so the case list has to keep to that.
                             return info.param.name;
                         });

}  // namespace
}  // namespace pv::codec
