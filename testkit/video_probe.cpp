/*
 * Runs ffprobe or ffmpeg as a child process and turns what the tool prints into structs or plain
 * text. The three public functions each build a command line and hand it to Capture, which waits
 * for the child, then returns its exit code, output and error text. ProbeFile and ProbePackets
 * parse the output line by line, while DecodeComplaints passes on the error text. ProbeFile
 * reports a failed run through `ran`, and DecodeComplaints through its text.
 */
#include "video_probe.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "child_process.h"
#include "temp_folder.h"

namespace pv::testkit {

namespace {

struct Captured {
    int exitCode = -1;
    std::string out;
    std::string err;
};

Captured Capture(const std::vector<std::string>& argv) {
    TempFolder dir;
    SpawnOptions options;
    // Two separate files keep error messages out of the text that the callers parse.
    options.stdoutFile = (dir.path() / "out").string();
    options.stderrFile = (dir.path() / "err").string();
    Captured c;
    c.exitCode = Run(argv, options, std::chrono::seconds(120));
    c.out = ReadText(dir.path() / "out");
    c.err = ReadText(dir.path() / "err");
    return c;
}

// strtol leaves `end` at the start when it finds no number, so "N/A" gives -1, the same value as a
// field that was never set. Trailing text is ignored: "12abc" gives 12.
long ToLong(const std::string& text) {
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    return end != text.c_str() ? value : -1;
}

}  // namespace

ProbeResult ProbeFile(const std::filesystem::path& file) {
    const Captured c = Capture({"/usr/bin/ffprobe", "-v", "error", "-count_frames", "-show_entries",
                                "stream=codec_type,codec_name,width,height,r_frame_rate,"
                                "nb_read_frames,nb_frames",
                                file.string()});
    ProbeResult result;
    result.ran = c.exitCode == 0;
    result.errors = c.err;
    std::istringstream lines(c.out);
    for (std::string line; std::getline(lines, line);) {
        // ffprobe's default format prints a stream as a [STREAM] line followed by key=value lines,
        // so this line opens an entry and the later ones fill the newest entry. Lines without "=",
        // such as [/STREAM], are skipped.
        if (line == "[STREAM]") {
            result.streams.emplace_back();
            continue;
        }
        const std::size_t eq = line.find('=');
        if (eq == std::string::npos || result.streams.empty()) {
            continue;
        }
        const std::string key = line.substr(0, eq);
        const std::string value = line.substr(eq + 1);
        ProbedStream& s = result.streams.back();
        if (key == "codec_type") {
            s.codecType = value;
        } else if (key == "codec_name") {
            s.codecName = value;
        } else if (key == "width") {
            s.width = static_cast<int>(ToLong(value));
        } else if (key == "height") {
            s.height = static_cast<int>(ToLong(value));
        } else if (key == "r_frame_rate") {
            s.frameRate = value;
        } else if (key == "nb_read_frames") {
            s.framesRead = ToLong(value);
        } else if (key == "nb_frames") {
            s.headerFrames = ToLong(value);
        }
    }
    return result;
}

std::vector<ProbedPacket> ProbePackets(const std::filesystem::path& file) {
    const Captured c = Capture({"/usr/bin/ffprobe", "-v", "error", "-show_entries",
                                "packet=stream_index,size,flags", "-of", "csv=p=0", file.string()});
    std::vector<ProbedPacket> packets;
    std::istringstream lines(c.out);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        std::string stream, size, flags;
        // A row "0,4096,K__" becomes stream 0, size 4096, key true. A row with fewer than three
        // fields is dropped.
        if (std::getline(fields, stream, ',') && std::getline(fields, size, ',') &&
            std::getline(fields, flags, ',')) {
            packets.push_back({static_cast<int>(ToLong(stream)), ToLong(size),
                               flags.find('K') != std::string::npos});
        }
    }
    return packets;
}

std::string DecodeComplaints(const std::filesystem::path& file) {
    const Captured c = Capture(
        {"/usr/bin/ffmpeg", "-nostdin", "-v", "error", "-i", file.string(), "-f", "null", "-"});
    // The exit code is put in front so that a failure without any error output still gives a
    // non-empty text.
    if (c.exitCode != 0) {
        return "ffmpeg exited with " + std::to_string(c.exitCode) + ": " + c.err;
    }
    return c.err;
}

}  // namespace pv::testkit
