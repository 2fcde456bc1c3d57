/*
 * Makes MPEG-4 elementary streams for tests in two ways: by running the ffmpeg program on a
 * generated lavfi source, or by writing a bare layer header bit by bit. The encoder's output
 * passes through a temporary directory that is removed before the bytes are returned. A stream can
 * then be cut into one buffer per picture, each owning its copy of the bytes.
 */
#include "encoded_streams.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "codec/picture_split.h"

namespace pv::codec::ring_test {

namespace {

// Runs a program found through PATH, without a shell, and waits for it. Returns its exit status,
// or -1 if the fork or the wait fails or a signal ended it.
int Run(const std::vector<std::string>& args) {
    const pid_t pid = fork();
    if (pid < 0)
        return -1;
    if (pid == 0) {
        std::vector<char*> argv;
        for (const auto& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        // Reached only if execvp fails. _exit leaves the child without running the parent's exit
        // handlers or flushing its copied stdio buffers.
        _exit(127);
    }
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

}  // namespace

// Returns an empty vector if the directory can't be made or ffmpeg fails, so callers should check
// for that.
std::vector<uint8_t> EncodeStream(const std::string& source, int frames, const std::string& args) {
    char pattern[] = "/tmp/pv_codec_ring_XXXXXX";
    // mkdtemp fills in the X characters in place, so the pattern has to be a writable array, and
    // dir points into it.
    const char* dir = mkdtemp(pattern);
    if (dir == nullptr)
        return {};
    const std::filesystem::path path = std::filesystem::path(dir) / "s.m4v";
    std::vector<std::string> argv = {"ffmpeg",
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
                                     "mpeg4",
                                     "-strict",
                                     "very",
                                     "-flags",
                                     "+bitexact"};
    std::string word;
    // The added blank ends the last word. "-g 12" gives two arguments; quotes have no special
    // meaning, so an argument can't contain a blank.
    for (char c : args + " ") {
        if (c == ' ') {
            if (!word.empty())
                argv.push_back(word);
            word.clear();
        } else {
            word += c;
        }
    }
    argv.push_back("-f");
    argv.push_back("m4v");
    argv.push_back(path.string());
    std::vector<uint8_t> bytes;
    if (Run(argv) == 0) {
        std::ifstream in(path, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    std::error_code ec;
    // The overload with an error code keeps a failed removal from throwing.
    std::filesystem::remove_all(dir, ec);
    return bytes;
}

std::vector<std::vector<uint8_t>> SplitIntoPictures(std::span<const uint8_t> stream) {
    std::vector<std::vector<uint8_t>> pictures;
    for (const auto& p : SplitPictures(stream))
        pictures.emplace_back(stream.begin() + static_cast<std::ptrdiff_t>(p.offset),
                              stream.begin() + static_cast<std::ptrdiff_t>(p.offset + p.size));
    return pictures;
}

std::vector<uint8_t> LayerHeader(int width, int height, int timeResolution) {
    BitBuilder b;
    b.Put(0x00000100, 32);  // video_object_start_code
    b.Put(0x00000120, 32);  // video_object_layer_start_code
    b.Put(0, 1);            // random_accessible_vol
    b.Put(1, 8);            // video_object_type_indication: simple
    b.Put(0, 1);            // is_object_layer_identifier
    b.Put(1, 4);            // aspect_ratio_info: square
    b.Put(0, 1);            // vol_control_parameters
    b.Put(0, 2);            // shape: rectangular
    // This and the other unnamed single ones are marker bits, which MPEG-4 Visual puts between
    // fields to keep long runs of zeros from imitating a start code.
    b.Put(1, 1);
    b.Put(static_cast<uint32_t>(timeResolution), 16);
    b.Put(1, 1);
    b.Put(0, 1);  // fixed_vop_rate
    b.Put(1, 1);
    // Width and height have 13 bits each, so 8191 is the largest value that fits.
    b.Put(static_cast<uint32_t>(width), 13);
    b.Put(1, 1);
    b.Put(static_cast<uint32_t>(height), 13);
    b.Put(1, 1);
    b.Put(0, 1);  // interlaced
    b.Put(1, 1);  // obmc_disable
    b.Put(0, 1);  // sprite_enable
    b.Put(0, 1);  // not_8_bit
    b.Put(0, 1);  // quant_type
    b.Put(1, 1);  // complexity_estimation_disable
    b.Put(1, 1);  // resync_marker_disable
    b.Put(0, 1);  // data_partitioned
    b.Put(0, 1);  // scalability
    b.Stuff();
    return b.Bytes();
}

}  // namespace pv::codec::ring_test
