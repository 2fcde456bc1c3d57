/*
 * Builds ffmpeg command lines, runs them as child processes and turns the outcome into a stream, a
 * frame file, a time or a text. Encoding goes through the media cache: the arguments are first
 * made reproducible, then the cached stream is copied to where the caller wants it. The measuring
 * functions capture standard error in a temporary folder and read it back, because ffmpeg reports
 * there. Failure comes back as a value (false, -1 or a line of text), so callers have to check it.
 */
#include "ffmpeg_runner.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <sstream>

#include "media_cache.h"

namespace pv::codec::testing {

namespace {

std::vector<std::string> SplitWords(const std::string& text) {
    std::istringstream in(text);
    return {std::istream_iterator<std::string>(in), std::istream_iterator<std::string>()};
}

}  // namespace

int RunProgram(const std::vector<std::string>& args) {
    return testkit::Run(args, {.quiet = true});
}

int RunProgramCapturing(const std::vector<std::string>& args, const std::filesystem::path& out,
                        const std::filesystem::path& err) {
    testkit::SpawnOptions options;
    options.quiet = true;
    options.stdoutFile = out.string();
    options.stderrFile = err.string();
    return testkit::Run(args, options);
}

std::vector<uint8_t> ReadFile(const std::filesystem::path& path) {
    return testkit::ReadBytes(path);
}

std::vector<std::string> ReproducibleEncoderArgs(const std::string& encoderArgs) {
    std::vector<std::string> words = SplitWords(encoderArgs);
    bool threads = false;
    bool flags = false;
    // Stops one short of the end because an option needs a value behind it: a last word "-flags"
    // without one does not count as given.
    for (std::size_t i = 0; i + 1 < words.size(); ++i) {
        if (words[i] == "-threads") {
            threads = true;
        } else if (words[i] == "-flags") {
            flags = true;
            // Extends the caller's value instead of adding a second -flags, which would replace
            // the first: "-flags +ilme" becomes "-flags +ilme+bitexact".
            if (words[i + 1].find("bitexact") == std::string::npos)
                words[i + 1] += "+bitexact";
        }
    }
    // With neither option given, "-bf 2" ends up as "-bf 2 -flags +bitexact -threads 1".
    if (!flags) {
        words.emplace_back("-flags");
        words.emplace_back("+bitexact");
    }
    if (!threads) {
        words.emplace_back("-threads");
        words.emplace_back("1");
    }
    return words;
}

bool EncodeWithFfmpeg(const std::string& source, int frames, const std::string& encoderArgs,
                      const std::filesystem::path& out) {
    std::vector<std::string> args = {"ffmpeg",
                                     "-nostdin",
                                     "-loglevel",
                                     "error",
                                     "-y",
                                     "-f",
                                     "lavfi",
                                     "-i",
                                     source,
                                     "-frames:v",
                                     std::to_string(frames),
                                     "-c:v",
                                     "mpeg4"};
    for (auto& w : ReproducibleEncoderArgs(encoderArgs))
        args.push_back(w);
    // The format is named here so that it does not depend on the extension of the output path.
    for (const char* a : {"-pix_fmt", "yuv420p", "-f", "m4v"})
        args.emplace_back(a);
    // The same stream for every test process of the build (media_cache.h).
    const std::filesystem::path stream =
        testkit::CachedMedia(args, [&](const std::filesystem::path& made) {
            // The output path is added to a copy, so the arguments handed to the cache describe
            // the stream alone and not where it is written.
            std::vector<std::string> argv = args;
            argv.push_back(made.string());
            return testkit::Run(argv, {.quiet = true}) == 0;
        });
    std::error_code ec;
    // With the error code passed in, a failed copy gives false instead of an exception.
    return !stream.empty() &&
           std::filesystem::copy_file(stream, out,
                                      std::filesystem::copy_options::overwrite_existing, ec);
}

bool DecodeWithFfmpeg(const std::filesystem::path& stream, const std::filesystem::path& yuv,
                      bool everyPictureOnce) {
    // ffmpeg applies options to the next file named, so -flags and -threads must stand before -i
    // to reach the decoder.
    std::vector<std::string> args = {"ffmpeg", "-nostdin", "-loglevel",    "error",
                                     "-y",     "-flags",   "+bitexact",    "-threads",
                                     "1",      "-i",       stream.string()};
    // This one concerns the output, so it goes behind the input.
    if (everyPictureOnce) {
        args.insert(args.end(), {"-fps_mode", "passthrough"});
    }
    args.insert(args.end(), {"-f", "rawvideo", "-pix_fmt", "yuv420p", yuv.string()});
    return RunProgram(args) == 0;
}

double FfmpegDecodeSeconds(const std::filesystem::path& stream, const std::string& filter) {
    const TempDir folder;
    const std::filesystem::path log = folder.path() / "ffmpeg.log";
    // No "-loglevel error" as in the other commands: ffmpeg prints the benchmark line at its info
    // level, and that would suppress it.
    std::vector<std::string> args = {"ffmpeg", "-nostdin",   "-hide_banner", "-threads",
                                     "1",      "-benchmark", "-i",           stream.string()};
    if (!filter.empty()) {
        args.emplace_back("-vf");
        args.push_back(filter);
    }
    for (const char* a : {"-f", "null", "-"}) {
        args.emplace_back(a);
    }
    // The -benchmark line goes to standard error.
    if (RunProgramCapturing(args, {}, log) != 0) {
        return -1;
    }
    const std::vector<uint8_t> text = ReadFile(log);
    const std::string s(text.begin(), text.end());
    // "bench: utime=U stime=S rtime=R": user and system time together, as
    // the process clocks that the benchmarks read for our side count them.
    const std::size_t user = s.find("utime=");
    // Searches from the user time on, so that both numbers come from the same line; without a user
    // time the start does not matter, as the check below gives -1.
    const std::size_t system = s.find("stime=", user == std::string::npos ? 0 : user);
    if (user == std::string::npos || system == std::string::npos)
        return -1;
    // 6 is the length of "utime=" and of "stime=". atof stops at the unit behind the number, so
    // "utime=0.500s stime=0.020s" gives 0.52.
    return std::atof(s.c_str() + user + 6) + std::atof(s.c_str() + system + 6);
}

double Psnr(const uint8_t* a, const uint8_t* b, std::size_t size) {
    double sum = 0;
    for (std::size_t i = 0; i < size; ++i) {
        const double d = static_cast<double>(a[i]) - b[i];
        sum += d * d;
    }
    // Identical arrays would divide by zero below, and so would empty ones in the mean; both count
    // as a perfect match.
    if (sum == 0 || size == 0)
        return 99.0;
    const double mse = sum / static_cast<double>(size);
    // Every sample off by 1 gives a mean square error of 1 and 48.13 dB. The cap also catches tiny
    // differences: one sample of 200000 off by 1 would be 101.1 dB and comes back as 99, so 99
    // alone does not prove equality.
    return std::min(99.0, 10.0 * std::log10(255.0 * 255.0 / mse));
}

std::string FfmpegComplaints(const std::filesystem::path& stream, const std::string& demuxer) {
    TempDir dir;
    const auto errors = dir.path() / "errors.txt";
    std::vector<std::string> args = {"ffmpeg", "-nostdin", "-v", "error", "-err_detect", "explode"};
    if (!demuxer.empty()) {
        args.insert(args.end(), {"-f", demuxer});
    }
    args.insert(args.end(), {"-i", stream.string(), "-f", "null", "-"});
    const int status = RunProgramCapturing(args, {}, errors);
    const auto bytes = ReadFile(errors);
    std::string said(bytes.begin(), bytes.end());
    // A run that fails silently must not look like a clean stream, so the status makes the text
    // non-empty.
    if (status != 0) {
        said += "exit status " + std::to_string(status) + "\n";
    }
    return said;
}

}  // namespace pv::codec::testing
