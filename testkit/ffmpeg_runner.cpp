#include "ffmpeg_runner.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

extern char** environ;

namespace pv::codec::testing {

namespace {

std::vector<std::string> SplitWords(const std::string& text) {
    std::istringstream in(text);
    return {std::istream_iterator<std::string>(in), std::istream_iterator<std::string>()};
}

}  // namespace

int RunProgram(const std::vector<std::string>& args, const std::filesystem::path& output) {
    std::vector<char*> argv;
    for (const auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (output.empty()) {
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    } else {
        posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
    }
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0)
        return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::vector<uint8_t> ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::string> ReproducibleEncoderArgs(const std::string& encoderArgs) {
    std::vector<std::string> words = SplitWords(encoderArgs);
    bool threads = false;
    bool flags = false;
    for (std::size_t i = 0; i + 1 < words.size(); ++i) {
        if (words[i] == "-threads") {
            threads = true;
        } else if (words[i] == "-flags") {
            flags = true;
            if (words[i + 1].find("bitexact") == std::string::npos)
                words[i + 1] += "+bitexact";
        }
    }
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
    for (const char* a : {"-pix_fmt", "yuv420p", "-f", "m4v"})
        args.emplace_back(a);
    args.push_back(out.string());
    return RunProgram(args) == 0;
}

bool DecodeWithFfmpeg(const std::filesystem::path& stream, const std::filesystem::path& yuv) {
    return RunProgram({"ffmpeg", "-nostdin", "-loglevel", "error", "-y", "-flags", "+bitexact",
                       "-threads", "1", "-i", stream.string(), "-f", "rawvideo", "-pix_fmt",
                       "yuv420p", yuv.string()}) == 0;
}

double FfmpegDecodeSeconds(const std::filesystem::path& stream, const std::string& filter) {
    const TempDir folder;
    const std::filesystem::path log = folder.path() / "ffmpeg.log";
    std::vector<std::string> args = {"ffmpeg", "-nostdin",   "-hide_banner", "-threads",
                                     "1",      "-benchmark", "-i",           stream.string()};
    if (!filter.empty()) {
        args.emplace_back("-vf");
        args.push_back(filter);
    }
    for (const char* a : {"-f", "null", "-"}) {
        args.emplace_back(a);
    }
    if (RunProgram(args, log) != 0) {
        return -1;
    }
    const std::vector<uint8_t> text = ReadFile(log);
    const std::string s(text.begin(), text.end());
    const std::size_t at = s.find("utime=");
    return at == std::string::npos ? -1 : std::atof(s.c_str() + at + 6);
}

double Psnr(const uint8_t* a, const uint8_t* b, std::size_t size) {
    double sum = 0;
    for (std::size_t i = 0; i < size; ++i) {
        const double d = static_cast<double>(a[i]) - b[i];
        sum += d * d;
    }
    if (sum == 0 || size == 0)
        return 99.0;
    const double mse = sum / static_cast<double>(size);
    return std::min(99.0, 10.0 * std::log10(255.0 * 255.0 / mse));
}

}  // namespace pv::codec::testing
