/*
 * Checks the byte sources behind the mail code: a plain file, a buffered file and a block of
 * memory. They share the calls for reading, writing and seeking, with -1 for a refusal and 0 at
 * the end of the data, but differ in where a line ends and how far a write may go. A source is
 * opened in a mode before use, and opening it again starts over from that mode's position. The two
 * helpers drain a source by lines or by blocks, so that whole contents can be compared.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "imagecontrol/mail/buffered_file_byte_source.h"
#include "imagecontrol/mail/file_byte_source.h"
#include "imagecontrol/mail/memory_byte_source.h"
#include "temp_folder.h"

namespace pv::mail {
namespace {

using pv::testkit::ReadText;
using pv::testkit::TempFolder;
using pv::testkit::WriteText;

// Every line ReadLine delivers with a buffer of `size` bytes, until 0.
std::vector<std::string> AllLines(ByteSource& source, size_t size) {
    std::vector<std::string> lines;
    std::vector<char> buffer(size);
    // Bounds the loop, so a source that never reports its end fails the comparison instead of
    // hanging the test.
    for (int guard = 0; guard < 1000; ++guard) {
        const int n = source.ReadLine(buffer);
        if (n <= 0) {
            break;
        }
        // The count leaves out the closing zero, which also needs room: a buffer of `size` bytes
        // delivers at most size - 1 characters.
        EXPECT_EQ(buffer[static_cast<size_t>(n)], '\0');
        lines.emplace_back(buffer.data(), static_cast<size_t>(n));
    }
    return lines;
}

std::string ReadAll(ByteSource& source) {
    std::string all;
    std::array<char, 7> block{};  // an odd size, so reads end mid-line
    int n = 0;
    // An error ends the loop just like the end of the data, so a failed read shows up as missing
    // text.
    while ((n = source.Read(block)) > 0) {
        all.append(block.data(), static_cast<size_t>(n));
    }
    return all;
}

// Blanks around a name are dropped before it is used. Refused are an empty or blank name, a
// missing file, a folder, and a name of 260 characters.
TEST(FileByteSource, NamesAreTrimmedAndBadNamesRefused) {
    TempFolder dir;
    WriteText(dir / "picture.jpg", "12345");
    FileByteSource file;
    const std::string name = (dir / "picture.jpg").string();
    EXPECT_EQ(file.Open("  " + name + " ", FileAccess::Read, FileCreation::OpenExisting, false), 0);
    EXPECT_EQ(file.GetSize(), 5);

    const std::string refused[] = {"", "    ", (dir / "missing.jpg").string(), dir.path().string(),
                                   "/" + std::string(259, 'n')};
    for (const std::string& bad : refused) {
        EXPECT_EQ(file.Open(bad, FileAccess::Read, FileCreation::OpenExisting, false), -1)
            << bad.substr(0, 40);
        // The source was open on the picture before the first refusal, so a failed Open also gives
        // up the previous file. Reading then yields -1, not the 0 that stands for the end.
        EXPECT_FALSE(file.IsOpen());
        EXPECT_EQ(file.Read(std::span<char>()), -1);
        EXPECT_EQ(file.GetSize(), -1);
    }
}

// Positions run from 0 to the file size of 6, and an offset from the end is counted backwards: 1
// gives 6 - 1 = 5.
TEST(FileByteSource, SeeksInsideTheFileAndAppends) {
    TempFolder dir;
    const std::string name = (dir / "log.txt").string();
    WriteText(name, "abcdef");
    FileByteSource file(name, FileAccess::ReadWrite, FileCreation::OpenAlways, true);
    ASSERT_TRUE(file.IsOpen());
    EXPECT_EQ(file.Seek(2, kSeekStart), 2);
    EXPECT_EQ(file.Seek(7, kSeekStart), -1);   // beyond the end: refused
    EXPECT_EQ(file.Seek(1, kSeekCurrent), 3);  // position unchanged by the refusal
    EXPECT_EQ(file.Seek(1, kSeekEnd), 5);      // counted back from the end
    EXPECT_EQ(file.Seek(-1, kSeekStart), -1);
    EXPECT_EQ(file.Write(std::string_view("XY")), 2);  // append: at the end, not at 5
    file.Close();
    EXPECT_EQ(ReadText(name), "abcdefXY");
}

TEST(BufferedFileByteSource, OpenModes) {
    TempFolder dir;
    const std::string name = (dir / "f.txt").string();
    BufferedFileByteSource missing(name, 4096);
    EXPECT_EQ(missing.Open(kSourceRead), -1);  // read needs the file
    // A mode that is none of the known ones is refused, as is an empty name even for writing.
    EXPECT_EQ(missing.Open(7), -1);
    EXPECT_EQ(BufferedFileByteSource("", 4096).Open(kSourceWrite), -1);

    BufferedFileByteSource source(name, 4096);
    ASSERT_EQ(source.Open(kSourceWrite), 0);  // created
    // The result counts the caller's characters, without the line end that is added: "one" returns
    // 3 although 5 bytes reach the file. Text that already ends in CR LF is written as it is.
    EXPECT_EQ(source.WriteLine("one"), 3);
    EXPECT_EQ(source.WriteLine("two\r\n"), 5);  // no second line end
    source.Close();
    ASSERT_EQ(source.Open(kSourceAppend), 0);
    EXPECT_EQ(source.Write(std::string_view("three")), 5);
    source.Close();
    EXPECT_EQ(ReadText(name), "one\r\ntwo\r\nthree");
    ASSERT_EQ(source.Open(kSourceWrite), 0);  // emptied
    source.Close();
    EXPECT_EQ(ReadText(name), "");
}

// A line ends at CR LF, which is delivered with it. If no such pair lies within reach of the
// buffer, the call hands over as much as fits, and the next call goes on from there.
TEST(BufferedFileByteSource, ReadLineDeliversCrLfLinesAndPiecesOfOtherText) {
    TempFolder dir;
    const std::string crlf = (dir / "crlf.txt").string();
    WriteText(crlf, "first\r\nsecond line\r\nlast");
    BufferedFileByteSource lines(crlf, 4096);
    ASSERT_EQ(lines.Open(kSourceRead), 0);
    EXPECT_EQ(AllLines(lines, 100),
              (std::vector<std::string>{"first\r\n", "second line\r\n", "last"}));

    // Lines that end in LF alone come in pieces of the buffer size less one.
    const std::string lf = (dir / "lf.txt").string();
    WriteText(lf, "abc\ndefgh\nij");
    BufferedFileByteSource pieces(lf, 4096);
    ASSERT_EQ(pieces.Open(kSourceRead), 0);
    EXPECT_EQ(AllLines(pieces, 5), (std::vector<std::string>{"abc\n", "defg", "h\nij"}));

    // A CR LF pair too far in for the buffer: the first size - 1 bytes.
    ASSERT_EQ(lines.Open(kSourceRead), 0);
    // "first" with its line end has 7 characters, which just fits a buffer of 8 together with the
    // closing zero. With 6 there is room for 5, and the line end stays for the next call.
    EXPECT_EQ(AllLines(lines, 8).front(), "first\r\n");
    ASSERT_EQ(lines.Open(kSourceRead), 0);
    EXPECT_EQ(AllLines(lines, 6).front(), "first");
}

// The file has 16 bytes, 6 of them in the first line. The position seen by the caller is what was
// handed out, not how far the buffer has read ahead, so mixing ReadLine, Read and Seek neither
// skips nor repeats bytes.
TEST(BufferedFileByteSource, ReadAndSeekCountFromWhatTheReaderTook) {
    TempFolder dir;
    const std::string name = (dir / "mixed.txt").string();
    WriteText(name, "head\r\nbody bytes");
    BufferedFileByteSource source(name, 4096);
    ASSERT_EQ(source.Open(kSourceRead), 0);
    std::array<char, 64> line{};
    ASSERT_EQ(source.ReadLine(line), 6);
    // The line buffer read the whole file ahead; nothing of it is lost.
    EXPECT_EQ(source.Seek(0, kSeekCurrent), 6);
    EXPECT_EQ(ReadAll(source), "body bytes");
    // Counted back from the end: 16 - 4 = 12, which leaves the last four bytes.
    EXPECT_EQ(source.Seek(4, kSeekEnd), 12);
    EXPECT_EQ(ReadAll(source), "ytes");

    auto clone = source.Clone();
    ASSERT_EQ(clone->Open(kSourceRead), 0);  // closed, same file
    EXPECT_EQ(ReadAll(*clone), "head\r\nbody bytes");
}

// Here a CR ends the line, together with an LF directly behind it; an LF alone is ordinary text.
// So "b", LF, "c" stays one line, whereas the buffered file needs the full pair. A blank line
// comes out as its bare CR LF.
TEST(MemoryByteSource, ReadLineEndsLinesAtCr) {
    MemoryByteSource text("ab\r\ncd");
    ASSERT_EQ(text.Open(kSourceRead), 0);
    EXPECT_EQ(AllLines(text, 1000), (std::vector<std::string>{"ab\r\n", "cd"}));

    MemoryByteSource mixed("a\rb\nc\r\n\r\nd");
    ASSERT_EQ(mixed.Open(kSourceRead), 0);
    EXPECT_EQ(AllLines(mixed, 1000), (std::vector<std::string>{"a\r", "b\nc\r\n", "\r\n", "d"}));

    MemoryByteSource longText(std::string(10, 'x'));
    ASSERT_EQ(longText.Open(kSourceRead), 0);
    // Ten characters through a buffer of 5 come as 4, 4 and 2, since one byte is taken by the
    // closing zero.
    EXPECT_EQ(AllLines(longText, 5), (std::vector<std::string>{"xxxx", "xxxx", "xx"}));
}

TEST(MemoryByteSource, AppendWritesWithinTheCapacity) {
    // The length is given explicitly because the zeros would otherwise end the text. The block's 5
    // bytes are its capacity, and appending starts at the first zero, position 3.
    MemoryByteSource roomy(std::string("abc\0\0", 5));
    ASSERT_EQ(roomy.Open(kSourceAppend), 0);
    EXPECT_EQ(roomy.Seek(0, kSeekCurrent), 3);
    EXPECT_EQ(roomy.Write(std::string_view("de")), 2);
    EXPECT_EQ(roomy.Data(), "abcde");

    MemoryByteSource tight(std::string("abc\0", 4));
    ASSERT_EQ(tight.Open(kSourceAppend), 0);
    // One byte is free behind "abc", so one of the two is written and the result says so. Callers
    // must compare the count with what they passed.
    EXPECT_EQ(tight.Write(std::string_view("de")), 1);
    EXPECT_EQ(tight.Data(), "abcd");

    // Writing in the middle ends the data there.
    ASSERT_EQ(roomy.Open(kSourceRead), 0);
    EXPECT_EQ(roomy.Seek(1, kSeekStart), 1);
    EXPECT_EQ(roomy.Write(std::string_view("Z")), 1);
    EXPECT_EQ(roomy.Data(), "aZ");
    // Opening for writing drops the data but not the room, so the next line can be stored.
    // WriteLine again returns the count without the line end it adds.
    ASSERT_EQ(roomy.Open(kSourceWrite), 0);
    EXPECT_EQ(roomy.DataLength(), 0u);
    EXPECT_EQ(roomy.WriteLine("hi"), 2);
    EXPECT_EQ(roomy.Data(), "hi\r\n");
}

// Valid positions are 0 to 10, the end included. 11 and 4 - 5 = -1 are refused and the position
// stays at 4. Offsets from the end count backwards, so 10 leads to the start, and an unknown
// origin such as 3 is refused too.
TEST(MemoryByteSource, SeekOutsideTheDataLeavesThePosition) {
    MemoryByteSource text("0123456789");
    ASSERT_EQ(text.Open(kSourceRead), 0);
    EXPECT_EQ(text.Seek(4, kSeekStart), 4);
    EXPECT_EQ(text.Seek(11, kSeekStart), -1);
    EXPECT_EQ(text.Seek(-5, kSeekCurrent), -1);
    EXPECT_EQ(text.Seek(0, kSeekCurrent), 4);
    EXPECT_EQ(text.Seek(0, kSeekEnd), 10);
    EXPECT_EQ(text.Seek(10, kSeekEnd), 0);
    EXPECT_EQ(text.Seek(0, 3), -1);

    // The copy holds the same data and is opened separately before it is read.
    auto clone = text.Clone();
    ASSERT_EQ(clone->Open(kSourceRead), 0);
    EXPECT_EQ(ReadAll(*clone), "0123456789");
}

}  // namespace
}  // namespace pv::mail
