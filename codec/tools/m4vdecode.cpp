// m4vdecode: decodes an MPEG-4 visual elementary stream with the codec's
// decoder and writes the pictures in display order as raw video, so that they
// can be compared with another decoder's output.
//
//   m4vdecode [--rgb] [--filter MODE] input.m4v output
//   m4vdecode --reemit CODE input.m4v output
//
// Output: planar 4:2:0 (yuv420p) by default, packed B, G, R (bgr24) with
// --rgb; frames of the coded picture size, one after the other. MODE is the
// decode-region mode that selects the post-filter (0, the default, is none).
// The newest reference picture is still held for display when the stream
// ends, so a stream of N pictures gives N - 1.
//
// With --reemit the pictures are written again as a coded stream by the
// writer of format CODE: 0 MPEG-1 video, 1 MPEG-2 video, 2 H.261, 3 H.263
// (these two for their standard picture sizes only), 4 a standard MPEG-4
// visual stream, 8 JPEG images (one per intra picture, concatenated), 6 (or
// any code without a writer of its own) the codec's wrapper stream.
//
// Exit status: 0 when every picture was decoded whole, 1 when a picture
// could not be decoded or its decoding ended early (damaged data), 2 for a
// wrong command line.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <span>
#include <string>
#include <vector>

#include "codec/elementary_stream_decode.h"
#include "codec/elementary_stream_reemit.h"

namespace {

int Usage() {
    std::fprintf(stderr,
                 "usage: m4vdecode [--rgb] [--filter MODE] input.m4v output\n"
                 "       m4vdecode --reemit CODE input.m4v output\n");
    return 2;
}

int Reemit(const std::vector<uint8_t>& stream, int code, const std::string& path) {
    const auto written = pv::codec::ReemitElementaryStream(stream, static_cast<int8_t>(code));
    if (!written.error.empty()) {
        std::fprintf(stderr, "m4vdecode: %s\n", written.error.c_str());
        return 1;
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(written.bytes.data()),
              static_cast<std::streamsize>(written.bytes.size()));
    out.close();
    if (!out) {
        std::fprintf(stderr, "m4vdecode: writing %s failed\n", path.c_str());
        return 1;
    }
    std::printf("%zu pictures written with format %d, %zu bytes, %d damaged\n",
                written.pictures.size(), code, written.bytes.size(), written.damagedPictures);
    return written.damagedPictures == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    bool rgb = false;
    int filter = 0;
    int reemitCode = -1000;
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--rgb") {
            rgb = true;
        } else if (arg == "--filter" && i + 1 < argc) {
            char* end = nullptr;
            const long mode = std::strtol(argv[++i], &end, 10);
            if (end == argv[i] || *end != 0 || mode < 0 || mode > 9) {
                return Usage();
            }
            filter = static_cast<int>(mode);
        } else if (arg == "--reemit" && i + 1 < argc) {
            char* end = nullptr;
            const long code = std::strtol(argv[++i], &end, 10);
            if (end == argv[i] || *end != 0 || code < -128 || code > 127) {
                return Usage();
            }
            reemitCode = static_cast<int>(code);
        } else if (!arg.empty() && arg[0] == '-') {
            return Usage();
        } else {
            files.push_back(arg);
        }
    }
    if (files.size() != 2) {
        return Usage();
    }
    // The whole input in one buffer of its size.
    std::ifstream in(files[0], std::ios::binary | std::ios::ate);
    std::vector<uint8_t> stream;
    if (in) {
        stream.resize(static_cast<std::size_t>(std::max<std::streamoff>(in.tellg(), 0)));
        in.seekg(0);
        in.read(reinterpret_cast<char*>(stream.data()),
                static_cast<std::streamsize>(stream.size()));
    }
    if (!in) {
        std::fprintf(stderr, "m4vdecode: cannot read %s\n", files[0].c_str());
        return 1;
    }
    if (reemitCode != -1000) {
        return Reemit(stream, reemitCode, files[1]);
    }
    std::ofstream out(files[1], std::ios::binary | std::ios::trunc);
    if (!out) {
        std::fprintf(stderr, "m4vdecode: cannot write %s\n", files[1].c_str());
        return 1;
    }
    // Each picture goes out as it is decoded, through buffers made once.
    std::vector<uint8_t> bgr;
    pv::codec::DecodeOptions options;
    options.filterMode = static_cast<int8_t>(filter);
    options.keepFrames = false;
    options.onFrame = [&](std::span<const uint8_t> frame, int width, int height) {
        if (rgb) {
            pv::codec::FrameToBgr24(frame, width, height, bgr);
            frame = bgr;
        }
        out.write(reinterpret_cast<const char*>(frame.data()),
                  static_cast<std::streamsize>(frame.size()));
    };
    const auto decoded = pv::codec::DecodeElementaryStream(stream, options);
    if (!decoded.error.empty()) {
        std::fprintf(stderr, "m4vdecode: %s\n", decoded.error.c_str());
        return 1;
    }
    out.close();
    if (!out) {
        std::fprintf(stderr, "m4vdecode: writing %s failed\n", files[1].c_str());
        return 1;
    }
    std::printf("%dx%d, %zu pictures (%s), %d decode calls, %d failed, %d damaged\n", decoded.width,
                decoded.height, static_cast<std::size_t>(decoded.frameCount),
                rgb ? "bgr24" : "yuv420p", decoded.decodeCalls, decoded.failedCalls,
                decoded.damagedPictures);
    return decoded.failedCalls == 0 && decoded.damagedPictures == 0 ? 0 : 1;
}
