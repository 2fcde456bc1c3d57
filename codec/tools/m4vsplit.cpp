// m4vsplit: splits an MPEG-4 visual elementary stream (.m4v) into pictures,
// as a camera viewer hands them to the decoder, and parses each one with the
// codec. Prints one line per picture; the exit status is 0 when every picture
// parsed in sync (bytes consumed = picture size, or one less for a trailing
// stuffing byte), 1 when one did not, 2 on a usage or file error.
//
//   m4vsplit [--compact] [--write DIR] [--trace PICTURE] [--quiet] FILE
//
// --compact reads B pictures in the codec's compact macroblock syntax;
// --write stores each picture as DIR/pictureNNNNN.m4v; --trace prints every
// macroblock of one picture.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "codec/picture_parser.h"
#include "codec/picture_split.h"
#include "codec/records.h"
#include "codec/sequence_search.h"

namespace {

// Returns the exit status for a usage error, so that main can return the call directly.
int Usage() {
    std::fprintf(stderr,
                 "usage: m4vsplit [--compact] [--write DIR] [--trace PICTURE] [--quiet] FILE\n");
    return 2;
}

// Labels the picture type in the report; a value other than I, P or B prints as a dash.
const char* TypeName(uint8_t type) {
    switch (type) {
        case pv::codec::kPictureI:
            return "I";
        case pv::codec::kPictureP:
            return "P";
        case pv::codec::kPictureB:
            return "B";
        default:
            return "-";
    }
}

}  // namespace

int main(int argc, char** argv) {
    bool compactMacroblocks = false;
    std::string writeDir;
    std::string file;
    bool quiet = false;
    // No picture index equals -1, so tracing stays off by default. Text that is not a number makes
    // atol return 0, which traces the first picture.
    long trace = -1;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--compact") == 0) {
            compactMacroblocks = true;
        } else if (std::strcmp(argv[i], "--write") == 0 && i + 1 < argc) {
            writeDir = argv[++i];
        } else if (std::strcmp(argv[i], "--trace") == 0 && i + 1 < argc) {
            trace = std::atol(argv[++i]);
        } else if (std::strcmp(argv[i], "--quiet") == 0) {
            quiet = true;
        } else if (argv[i][0] == '-' || !file.empty()) {
            // A second file name ends here, and so does a final --write or --trace without a
            // value, because their tests require a following argument.
            return Usage();
        } else {
            file = argv[i];
        }
    }
    if (file.empty()) {
        return Usage();
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "m4vsplit: cannot open %s\n", file.c_str());
        return 2;
    }
    // The picture spans taken below point into this buffer, so it must stay alive and unchanged
    // until the last picture is parsed.
    const std::vector<uint8_t> stream((std::istreambuf_iterator<char>(in)),
                                      std::istreambuf_iterator<char>());
    const auto pictures = pv::codec::SplitPictures(stream);
    if (pictures.empty()) {
        std::fprintf(stderr, "m4vsplit: no pictures in %s\n", file.c_str());
        return 1;
    }

    // The parser receives the address of these parameters, so they must outlive it. The header
    // search fills them in through the parser's reader, and the size and rate printed below are
    // read from here.
    pv::codec::SequenceParams params =
        pv::codec::DefaultSequenceParams(pv::codec::kFormatMpeg4Visual, compactMacroblocks ? 1 : 0);
    pv::codec::PictureParser parser(&params);
    // Only the first picture's bytes are searched, so a stream whose header comes later is
    // refused.
    const auto first = std::span(stream).subspan(pictures[0].offset, pictures[0].size);
    // Using the parser's own reader means the sequence parameters are in place before the first
    // Parse call.
    const auto search = pv::codec::FindSequenceHeader(parser.reader(), first);
    if (search.status != pv::codec::kDone) {
        std::fprintf(stderr, "m4vsplit: no sequence header in the first picture\n");
        return 1;
    }
    if (!quiet) {
        std::printf("sequence header at %zu, %zu bytes: %dx%d macroblocks, rate %.5f\n",
                    search.headerStart, search.headerBytes, params.widthMb, params.heightMb,
                    params.rate);
    }

    int outOfSync = 0;
    for (size_t i = 0; i < pictures.size(); ++i) {
        const auto data = std::span(stream).subspan(pictures[i].offset, pictures[i].size);
        if (!writeDir.empty()) {
            // The longest name fits: 8 characters, at most 20 digits for a 64-bit index, 4 for the
            // extension and the terminating null make 33. Zero padding keeps names in order up to
            // picture 99999. The stream does not create directories, so DIR must exist already.
            char name[64];
            std::snprintf(name, sizeof name, "/picture%05zu.m4v", i);
            std::ofstream out(writeDir + name, std::ios::binary);
            out.write(reinterpret_cast<const char*>(data.data()),
                      static_cast<std::streamsize>(data.size()));
        }
        // Made anew for each picture and left empty except for the traced one, so the macroblock
        // lines appear for that picture alone, even with --quiet.
        pv::codec::PictureParser::MacroblockSink sink;
        if (static_cast<long>(i) == trace) {
            // The parser is captured by reference so that the bit position is read at the moment
            // of each call.
            sink = [&parser](const pv::codec::MacroblockRecord& mb,
                             const pv::codec::ReaderWorkArea& blocks) {
                std::printf("  mb %d,%d at bit %lld flags %02x cbp %02x q %d mv %d,%d counts",
                            mb.column, mb.row, static_cast<long long>(parser.reader().Position()),
                            mb.flags, mb.codedBlockPattern, mb.quantiser, mb.vectorX[0],
                            mb.vectorY[0]);
                // A 4:2:0 macroblock has six blocks, four luma and two chroma.
                for (int k = 0; k < 6; ++k) {
                    std::printf(" %d", blocks.counts[k]);
                }
                std::printf("%s\n", mb.damaged ? " damaged" : "");
            };
        }
        const auto r = parser.Parse(data, sink);
        // Rounds down to whole bytes. For a picture of 1000 bytes, 7992 to 8007 bits give 999 or
        // 1000 and count as in sync; 7991 bits give 998 and do not.
        const int64_t consumed = r.bitsConsumed / 8;
        // Signed, so that size - 1 for an empty picture is -1 and does not wrap to a huge value.
        const auto size = static_cast<int64_t>(data.size());
        const bool inSync = r.status == pv::codec::kDone && !r.damaged && !r.overrun &&
                            (consumed == size || consumed == size - 1);
        outOfSync += inSync ? 0 : 1;
        // With --quiet, pictures out of sync are still reported.
        if (!quiet || !inSync) {
            std::printf("%5zu %s offset %zu size %zu consumed %lld status %d mbs %d q %.2f%s%s%s\n",
                        i, TypeName(parser.pictureInfo().type), pictures[i].offset,
                        pictures[i].size, static_cast<long long>(consumed),
                        static_cast<int>(r.status), r.macroblocks, parser.pictureInfo().quantSum,
                        r.damaged ? " damaged" : "", r.overrun ? " overrun" : "",
                        inSync ? "" : " OUT-OF-SYNC");
        }
    }
    std::printf("%zu pictures, %d out of sync\n", pictures.size(), outOfSync);
    return outOfSync == 0 ? 0 : 1;
}
