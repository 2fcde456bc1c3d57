// The JPEG writer: its images read back by libjpeg as coefficients, which
// must be the macroblocks' own (zero runs beyond 15, a last coefficient at
// position 63, negative DC differences, 0xFF bytes in the entropy data), the
// quantisation table held to one byte, and only intra pictures written.
#include <gtest/gtest.h>

#include <jpeglib.h>
#include <cstdio>

#include <csetjmp>
#include <string>
#include <vector>

#include "codec/block_tables.h"
#include "codec/writers/jpeg_writer.h"
#include "stream_building.h"

namespace pv::codec {
namespace {

using test::BuildStream;
using test::BuiltMacroblock;
using test::BuiltPicture;

// The quantised coefficients of one image as libjpeg reads them: per
// component, per block in raster order, 64 values in natural order. Empty
// when libjpeg refuses the image.
struct ReadImage {
    std::vector<std::vector<std::array<int, 64>>> components;
    std::array<int, 64> table{};  // table 0, natural order
    std::string error;
};

struct ErrorJump {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

ReadImage ReadCoefficients(const std::vector<uint8_t>& bytes) {
    ReadImage out;
    jpeg_decompress_struct info{};
    ErrorJump error{};
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = [](j_common_ptr c) {
        auto* e = reinterpret_cast<ErrorJump*>(c->err);
        (*c->err->format_message)(c, e->message);
        std::longjmp(e->jump, 1);
    };
    // Warnings (corrupt data, extra bytes) count as failures too.
    error.manager.emit_message = [](j_common_ptr c, int level) {
        if (level < 0) {
            auto* e = reinterpret_cast<ErrorJump*>(c->err);
            (*c->err->format_message)(c, e->message);
            std::longjmp(e->jump, 1);
        }
    };
    if (setjmp(error.jump) != 0) {
        out.error = error.message;
        jpeg_destroy_decompress(&info);
        out.components.clear();
        return out;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&info, TRUE);
    jvirt_barray_ptr* arrays = jpeg_read_coefficients(&info);
    for (int c = 0; c < info.num_components; ++c) {
        const jpeg_component_info& comp = info.comp_info[c];
        std::vector<std::array<int, 64>> blocks;
        for (JDIMENSION row = 0; row < comp.height_in_blocks; ++row) {
            JBLOCKARRAY line = (*info.mem->access_virt_barray)(
                reinterpret_cast<j_common_ptr>(&info), arrays[c], row, 1, FALSE);
            for (JDIMENSION col = 0; col < comp.width_in_blocks; ++col) {
                std::array<int, 64> block{};
                for (int i = 0; i < 64; ++i) {
                    block[static_cast<std::size_t>(i)] = line[0][col][i];
                }
                blocks.push_back(block);
            }
        }
        out.components.push_back(blocks);
    }
    for (int i = 0; i < 64; ++i) {
        out.table[static_cast<std::size_t>(i)] = info.quant_tbl_ptrs[0]->quantval[i];
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return out;
}

// Natural-order coefficients of a run/level list in zigzag scan order
// after the DC.
std::array<int, 64> Placed(const std::vector<test::Coefficient>& list, int dc) {
    std::array<int, 64> block{};
    block[0] = dc;
    int position = 1;
    for (const test::Coefficient& c : list) {
        position += c.run;
        block[kZigzagScan[static_cast<std::size_t>(position)]] = c.level;
        ++position;
    }
    return block;
}

TEST(JpegWriter, CoefficientsReadBackAsWritten) {
    std::vector<test::Coefficient> longRuns = {{35, 3}, {0, -1}};  // two ZRL, then run 3
    std::vector<test::Coefficient> toTheEnd = {{0, 5}};
    for (int i = 0; i < 61; ++i) {
        toTheEnd.push_back({0, i % 2 == 0 ? 1 : -2});
    }
    toTheEnd.push_back({0, 7});  // at position 63: no end of block follows
    // Levels whose bits give 0xFF bytes in the entropy data.
    std::vector<test::Coefficient> manyOnes = {{0, 1023}, {0, -1023}, {0, 1023}, {0, 511}};
    BuiltMacroblock first;
    first.flags = kMbIntra;
    first.dc = {128, 127, 128, 129, 100, 160};  // DC differences 0, -1, +1, +2 ...
    first.blocks = {longRuns, toTheEnd, manyOnes, {}, {{1, 2}}, {}};
    BuiltMacroblock second = first;
    second.dc = {1, 255, 128, 128, 128, 128};
    BuiltPicture picture;
    picture.type = kPictureI;
    picture.quantiser = 8;
    picture.macroblocks = {first, second};
    const auto bytes = BuildStream(test::WriterParams(2, 1), {picture}, 8);

    const ReadImage image = ReadCoefficients(bytes);
    ASSERT_EQ(image.error, "");
    ASSERT_EQ(image.components.size(), 3u);
    ASSERT_EQ(image.components[0].size(), 8u);  // 4 x 2 luminance blocks
    // Luminance blocks in raster order of the picture: the macroblock's
    // blocks 0 and 1 on the first block row, 2 and 3 on the second.
    const std::size_t places[4] = {0, 1, 4, 5};
    for (std::size_t m = 0; m < 2; ++m) {
        const BuiltMacroblock& mb = m == 0 ? first : second;
        for (std::size_t k = 0; k < 4; ++k) {
            EXPECT_EQ(image.components[0][places[k] + 2 * m], Placed(mb.blocks[k], mb.dc[k] - 128))
                << "macroblock " << m << " block " << k;
        }
        for (std::size_t k = 4; k < 6; ++k) {
            EXPECT_EQ(image.components[k - 3][m], Placed(mb.blocks[k], mb.dc[k] - 128))
                << "macroblock " << m << " block " << k;
        }
    }
}

TEST(JpegWriter, QuantisationTableEntriesFitOneByte) {
    struct Row {
        int quantiser;
        int entry0;   // unscaled
        int entry1;   // 16 x q / 8 (zigzag 1 is row 0 column 1)
        int largest;  // 83 x q / 8, held to 255
    };
    const Row rows[] = {{8, 8, 16, 83}, {2, 8, 4, 20}, {31, 8, 62, 255}, {0, 8, 1, 1}};
    for (const Row& r : rows) {
        const auto entries = JpegWriter::ScaledTable(
            {8,  16, 19, 22, 26, 27, 29, 34, 16, 16, 22, 24, 27, 29, 34, 37, 19, 22, 26, 27, 29, 34,
             34, 38, 22, 22, 26, 27, 29, 34, 37, 40, 22, 26, 27, 29, 32, 35, 40, 48, 26, 27, 29, 32,
             35, 40, 48, 58, 26, 27, 29, 34, 38, 46, 56, 69, 27, 29, 35, 38, 46, 56, 69, 83},
            r.quantiser);
        EXPECT_EQ(entries[0], r.entry0) << r.quantiser;
        EXPECT_EQ(entries[1], r.entry1) << r.quantiser;
        EXPECT_EQ(entries[63], r.largest) << r.quantiser;
    }
    // In the image: without matrices the MPEG-1 default matrix at q 8.
    BuiltMacroblock intra;
    intra.flags = kMbIntra;
    intra.dc.fill(128);
    BuiltPicture picture;
    picture.quantiser = 8;
    picture.macroblocks = {intra};
    const ReadImage image = ReadCoefficients(BuildStream(test::WriterParams(1, 1), {picture}, 8));
    ASSERT_EQ(image.error, "");
    EXPECT_EQ(image.table[0], 8);
    EXPECT_EQ(image.table[1], 16);
    EXPECT_EQ(image.table[63], 83);
}

TEST(JpegWriter, OnlyIntraPicturesBecomeImages) {
    BuiltMacroblock intra;
    intra.flags = kMbIntra;
    BuiltPicture i;
    i.macroblocks = {intra};
    BuiltPicture p = i;
    p.type = kPictureP;
    p.macroblocks = {BuiltMacroblock{}};
    const auto one = BuildStream(test::WriterParams(1, 1), {i}, 8);
    EXPECT_EQ(BuildStream(test::WriterParams(1, 1), {i, p, p}, 8), one);
    ASSERT_GE(one.size(), 4u);
    EXPECT_EQ(one[0], 0xFF);
    EXPECT_EQ(one[1], 0xD8);
    EXPECT_EQ(one[one.size() - 2], 0xFF);
    EXPECT_EQ(one[one.size() - 1], 0xD9);
}

}  // namespace
}  // namespace pv::codec
