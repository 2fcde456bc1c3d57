// Our decode of ffmpeg-encoded MPEG-4 streams against ffmpeg's own bit-exact
// decode of the same streams, picture by picture, with the PSNR floor of each
// case taken from conformance_cases.tsv.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "codec/video_decoder_file.h"
#include "ffmpeg_runner.h"

namespace pv::codec {
namespace {

// Rows of the conformance table whose kind matches this build become parameters of one test, which
// encodes the source with ffmpeg, decodes the stream both ways and compares the pictures.
// LoadCases builds the list before any test body runs, and rows whose source is "corpus" are
// completed through FindCorpusCase. A failed lookup travels on as an empty source, so it shows up
// as a failing test and not as a missing one.
struct Case {
    std::string name;
    std::string kind;
    std::string source;
    int frames = 0;
    std::string encoderArgs;
    double threshold = 0;
};

// A case of the parse tests' corpus table (name, lavfi source, frames,
// encoder options), looked up by name.
bool FindCorpusCase(const std::string& name, Case* out) {
    std::ifstream in(PV_CORPUS_TABLE);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string caseName, source, frames;
        // Rows with fewer than three words are passed over, and the first row with the name wins.
        if (!(words >> caseName >> source >> frames) || caseName != name) {
            continue;
        }
        std::string options;
        // The rest of the line stays in one piece, because the encoder options are several words.
        std::getline(words, options);
        out->source = source;
        out->frames = std::stoi(frames);
        out->encoderArgs = "-strict very " + options;
        return true;
    }
    return false;
}

std::vector<Case> LoadCases() {
    std::vector<Case> cases;
    std::ifstream in(PV_CONFORMANCE_TABLE);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::vector<std::string> cols;
        // Empty columns between tabs are kept, but a tab at the end of the line adds no column, so
        // a row without a threshold has five columns and is skipped.
        std::stringstream fields(line);
        std::string col;
        while (std::getline(fields, col, '\t'))
            cols.push_back(col);
        if (cols.size() != 6 || cols[1] != PV_CONFORMANCE_KIND)
            continue;
        Case c{cols[0], cols[1], cols[2], 0, cols[4], std::stod(cols[5])};
        // The frame count column of a corpus row is not parsed; a successful lookup replaces
        // source, frames and encoder options, while the threshold still comes from this table.
        if (cols[2] == "corpus") {
            // Missing from the corpus table: the case fails with an empty source.
            c.source.clear();
            FindCorpusCase(cols[0], &c);
        } else {
            c.frames = std::stoi(cols[3]);
        }
        cases.push_back(c);
    }
    return cases;
}

class Conformance : public ::testing::TestWithParam<Case> {};

TEST_P(Conformance, MatchesFfmpegDecode) {
    const Case& tc = GetParam();
    ASSERT_FALSE(tc.source.empty()) << tc.name << " is not in " << PV_CORPUS_TABLE;
    testing::TempDir dir;
    ASSERT_FALSE(dir.path().empty());
    const auto stream = dir.path() / "s.m4v";
    const auto reference = dir.path() / "ref.yuv";
    ASSERT_TRUE(testing::EncodeWithFfmpeg(tc.source, tc.frames, tc.encoderArgs, stream));
    ASSERT_TRUE(testing::DecodeWithFfmpeg(stream, reference));
    const auto bytes = testing::ReadFile(stream);
    const auto expected = testing::ReadFile(reference);

    const DecodedStream ours = DecodeElementaryStream(bytes);
    ASSERT_TRUE(ours.error.empty()) << ours.error;
    EXPECT_EQ(ours.failedCalls, 0);
    // One luma plane and two chroma planes of half size, rounded up: 176x144 gives 25344 + 2 * 88
    // * 72 = 38016 bytes.
    const std::size_t frameSize =
        static_cast<std::size_t>(ours.width) * ours.height +
        2 * static_cast<std::size_t>((ours.width + 1) / 2) * ((ours.height + 1) / 2);
    // Guards the division below.
    ASSERT_GT(frameSize, 0U);
    const std::size_t referenceFrames = expected.size() / frameSize;
    ASSERT_EQ(referenceFrames, static_cast<std::size_t>(tc.frames));
    // The newest reference picture is still held for display at the end.
    ASSERT_EQ(ours.frames.size(), referenceFrames - 1);
    // Also the highest value the summary can report as lowest.
    double lowest = 99.0;
    double sum = 0;
    for (std::size_t i = 0; i < ours.frames.size(); ++i) {
        const double psnr =
            testing::Psnr(ours.frames[i].data(), expected.data() + i * frameSize, frameSize);
        // One dB of slack: a floor of 38.0 accepts 37.0. A picture below it does not end the loop,
        // so later ones are still measured.
        EXPECT_GE(psnr, tc.threshold - 1.0) << tc.name << " picture " << i;
        if (std::getenv("PV_CONFORMANCE_VERBOSE") != nullptr) {
            std::printf("  %s picture %zu: %.2f dB\n", tc.name.c_str(), i, psnr);
        }
        lowest = std::min(lowest, psnr);
        sum += psnr;
    }
    std::printf("conformance %s: pictures %zu, lowest %.2f dB, mean %.2f dB (floor %.1f)\n",
                tc.name.c_str(), ours.frames.size(), lowest,
                sum / static_cast<double>(std::max<std::size_t>(ours.frames.size(), 1)),
                tc.threshold);
}

INSTANTIATE_TEST_SUITE_P(Streams, Conformance, ::testing::ValuesIn(LoadCases()),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             // GoogleTest needs unique names of letters, digits and underscores,
                             // which binds the table's first column.
                             return info.param.name;
                         });

}  // namespace
}  // namespace pv::codec
