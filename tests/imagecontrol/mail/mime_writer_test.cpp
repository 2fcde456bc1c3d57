/*
 * Checks the text that mail encoders write for a body and its attachments, and the rules for the
 * fields of a message. The fixture's Attach puts bytes into a file and hands it to an encoder;
 * EncodeToText then runs the encoder into memory, and the tests compare the text or pick parts out
 * of it. A MimeWriter changes its boundary with every Encode, so a test that needs the boundary
 * reads it before encoding.
 */
#include "imagecontrol/mail/mime_writer.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>

#include "imagecontrol/mail/buffered_file_byte_source.h"
#include "imagecontrol/mail/mail_codes.h"
#include "imagecontrol/mail/mail_message.h"
#include "imagecontrol/mail/memory_byte_source.h"
#include "imagecontrol/mail/uu_codec.h"
#include "pv/base/base64.h"
#include "temp_folder.h"

namespace pv::mail {
namespace {

using pv::testkit::TempFolder;
using pv::testkit::WriteText;

// Bytes 0..255 repeated, so every Base64 character and padding case occurs.
std::string Bytes(size_t count) {
    std::string out(count, '\0');
    for (size_t i = 0; i < count; ++i) {
        // Seven shares no factor with 256, so 256 bytes in a row hold each value once, in the
        // order 0, 7, 14 and so on; at i = 37 the value wraps to 259 - 256 = 3.
        out[i] = static_cast<char>(i * 7 % 256);
    }
    return out;
}

// The message data an encoder writes for `body`.
std::string EncodeToText(MailEncoder& encoder, std::string_view body, int* result = nullptr) {
    MemoryByteSource bodySource(body);
    MemoryByteSource out(size_t{1} << 20);
    const int r = encoder.Encode(bodySource, out, false);
    if (result != nullptr) {
        *result = r;
    }
    // A caller that passes a result pointer judges the code itself; without one, anything but
    // kMailOk fails the test. The text written before a failure is returned too.
    EXPECT_TRUE(result != nullptr || r == kMailOk) << r;
    return std::string(out.Data());
}

class MimeWriterTest : public ::testing::Test {
protected:
    // A backslash is an ordinary character in a POSIX file name, so c:\1.jpg becomes one file in
    // the test's folder, and cutting it down to 1.jpg is left to the encoder. The source ends with
    // this call, before the encoding, so the encoder cannot hold on to that object.
    std::string Attach(MailEncoder& encoder, std::string_view fileName, std::string_view bytes,
                       const StringList* options = nullptr) {
        const std::string path = (dir_ / std::string(fileName)).string();
        WriteText(path, bytes);
        BufferedFileByteSource source(path, 4096);
        EXPECT_EQ(encoder.AddAttachment(source, path, options), kMailOk);
        return path;
    }
    TempFolder dir_;
};

TEST_F(MimeWriterTest, EmptyBodyAndOnePictureHaveTheMailLayout) {
    MimeWriter writer;
    // 130 bytes give 44 groups of four, 176 characters, which fill lines of 76, 76 and 24.
    const std::string picture = Bytes(130);
    Attach(writer, "c:\\1.jpg", picture);
    const std::string boundary = writer.Boundary();
    const std::string encoded = pv::base::Base64Encode(picture);
    const std::string expected =
        "This is a multi-part message in MIME format.\r\n"
        "\r\n--" +
        boundary +
        "\r\n"
        "Content-Type: text/plain; name=\"\"; type=Unknown\r\n"
        "Content-Transfer-Encoding: BASE64\r\n"
        "\r\n"
        "\r\n--" +
        boundary +
        "\r\n"
        "Content-Type: Application/Octet-stream; name=\"1.jpg\"; type=Unknown\r\n"
        "Content-Transfer-Encoding: BASE64\r\n"
        "\r\n" +
        encoded.substr(0, 76) + "\r\n" + encoded.substr(76, 76) + "\r\n" + encoded.substr(152) +
        "\r\n"
        "\r\n--" +
        boundary + "--\r\n";
    EXPECT_EQ(EncodeToText(writer, ""), expected);
}

TEST_F(MimeWriterTest, AttachmentNameIsTheFileNameAlone) {
    struct Case {
        std::string_view name;
        std::string_view partName;
    };
    // Both kinds of slash end the folder part. In the last name the quote, the CR and the LF each
    // turn into an underscore, so what follows them stays inside the quoted name.
    const Case cases[] = {
        {"/var/lib/pelorix/Front door.jpg", "Front door.jpg"},
        {"c:\\pictures\\cam1.jpg", "cam1.jpg"},
        {"plain.jpg", "plain.jpg"},
        {"/x/evil\"\r\nBcc: a@b.jpg", "evil___Bcc: a@b.jpg"},  // cannot end the header line
    };
    for (const Case& c : cases) {
        MimeWriter writer;
        MemoryByteSource picture("data");
        ASSERT_EQ(writer.AddAttachment(picture, c.name, nullptr), kMailOk);
        const std::string text = EncodeToText(writer, "");
        EXPECT_NE(text.find("; name=\"" + std::string(c.partName) + "\"; type=Unknown\r\n"),
                  std::string::npos)
            << c.name;
    }
}

TEST_F(MimeWriterTest, Base64LinesHold57BytesEach) {
    struct Case {
        size_t size;
        std::vector<size_t> lineLengths;
    };
    // 57 bytes are 19 groups of three and make 19 * 4 = 76 characters; a 58th byte starts a line
    // of its own, four characters with padding.
    const Case cases[] = {{0, {}}, {57, {76}}, {58, {76, 4}}, {114, {76, 76}}, {1, {4}}};
    for (const Case& c : cases) {
        MimeWriter writer;
        Attach(writer, "p.jpg", Bytes(c.size));
        const std::string boundary = writer.Boundary();
        const std::string text = EncodeToText(writer, "");
        // The body's part has an empty name, so this finds the attachment's header. A content
        // line's own CR LF comes before the one that belongs to the boundary, so the loop stops
        // exactly at end; with no bytes, content equals end and it does not run.
        const size_t start = text.find("name=\"p.jpg\"");
        const size_t content = text.find("\r\n\r\n", start) + 4;
        const size_t end = text.find("\r\n--" + boundary + "--", content);
        std::vector<size_t> lengths;
        std::string decoded;
        for (size_t at = content; at < end;) {
            const size_t lineEnd = text.find("\r\n", at);
            lengths.push_back(lineEnd - at);
            // A line can be decoded alone because 57 is a multiple of 3, which leaves padding to
            // the last line.
            decoded += *pv::base::Base64Decode(text.substr(at, lineEnd - at));
            at = lineEnd + 2;
        }
        EXPECT_EQ(lengths, c.lineLengths) << c.size;
        EXPECT_EQ(decoded, Bytes(c.size));
        if (c.size == 58) {
            EXPECT_EQ(text.substr(end - 4, 2), "==");
        }
    }
}

TEST_F(MimeWriterTest, LastAddedAttachmentComesFirst) {
    MimeWriter writer;
    Attach(writer, "A.jpg", "first");
    Attach(writer, "B.jpg", "second");
    EXPECT_EQ(writer.AttachmentCount(), 2);
    // An index of -1 asks for the sum, 5 + 6 = 11; others count from the head of the list, where
    // new attachments go.
    EXPECT_EQ(writer.AttachmentSize(-1), 11);
    EXPECT_EQ(writer.AttachmentSize(0), 6);  // B, at the head
    const std::string text = EncodeToText(writer, "");
    EXPECT_LT(text.find("name=\"B.jpg\""), text.find("name=\"A.jpg\""));
    // A name that is not found gives npos, the largest size_t, which would satisfy the comparison
    // above.
    EXPECT_NE(text.find("name=\"A.jpg\""), std::string::npos);
}

TEST_F(MimeWriterTest, BoundaryIsNewForEveryEncodeAndAnnouncedByTheHeaderLines) {
    MimeWriter writer;
    Attach(writer, "p.jpg", "x");
    const std::regex form("Mark=_[0-9]{10,17}[A-Za-z0-9+]+");
    std::string boundary = writer.Boundary();
    ASSERT_EQ(writer.HeaderLineCount(), 2);
    EXPECT_EQ(writer.HeaderLine(0), "MIME-Version: 1.0\r\n");
    // Until the first Encode the boundary stands on a folded second line; after it, the loop below
    // expects the field on one line.
    EXPECT_EQ(writer.HeaderLine(1),
              "Content-Type: Multipart/Mixed;\r\n\tboundary=\"" + boundary + "\"\r\n");
    std::set<std::string> seen;
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(boundary.size(), MimeWriter::kBoundaryLength);
        EXPECT_TRUE(std::regex_match(boundary, form)) << boundary;
        EXPECT_TRUE(seen.insert(boundary).second) << "boundary used twice: " << boundary;
        // Encode uses the boundary announced so far and then replaces it, so the header lines have
        // to be taken before the Encode they belong to.
        const std::string text = EncodeToText(writer, "");
        EXPECT_NE(text.find("\r\n--" + boundary + "--\r\n"), std::string::npos);
        boundary = writer.Boundary();
        EXPECT_EQ(writer.HeaderLine(1),
                  "Content-Type: Multipart/Mixed; boundary=\"" + boundary + "\"\r\n");
    }
}

TEST_F(MimeWriterTest, EncodeFailuresStopWithTheirCodes) {
    MimeWriter writer;
    Attach(writer, "p.jpg", Bytes(5000));

    MemoryByteSource body("");
    MemoryByteSource small(100);  // the destination fills up
    EXPECT_EQ(writer.Encode(body, small, false), kShortWrite);

    BufferedFileByteSource nowhere("", 4096);
    EXPECT_EQ(writer.Encode(body, nowhere, false), kSourceOpenFailed);

    MimeWriter missing;
    BufferedFileByteSource absent((dir_ / "absent.jpg").string(), 4096);
    // The file is opened while attaching, so a missing one is refused here and leaves the list as
    // it was.
    EXPECT_EQ(missing.AddAttachment(absent, "absent.jpg", nullptr), kSourceOpenFailed);
    EXPECT_EQ(missing.AttachmentCount(), 0);

    // Without attachments the body is copied unchanged.
    MimeWriter plain;
    // The line with a lone dot, which would end the data in SMTP, is not altered at this level.
    EXPECT_EQ(EncodeToText(plain, "just the body\r\n.\r\n"), "just the body\r\n.\r\n");
}

TEST_F(MimeWriterTest, OptionsChooseTheTransferEncoding) {
    struct Case {
        std::vector<std::string> options;
        std::string content;
        int result;
        std::string expectedPart;  // header and content after the boundary line
    };
    const std::string longLine(997, 'a');
    // The first option picks the encoding, the second the content type and the fourth the value of
    // type=; an empty or absent one leaves the default. Quoted-Printable treats the line end as
    // data and writes =0D=0A, and it writes = as =3D, while the tab stays.
    const Case cases[] = {
        {{"0", "text/x-log"},
         "ascii\r\n",
         kMailOk,
         "Content-Type: text/x-log; charset=US-ASCII\r\nContent-Transfer-Encoding: "
         "7BIT\r\n\r\nascii\r\n"},
        {{"0"}, "caf\xe9", kNot7Bit, ""},
        {{"0"}, longLine, kLineTooLong, ""},
        {{"3"},
         "caf\xe9\r\n",
         kMailOk,
         "Content-Type: text/plain; charset=US-ASCII\r\nContent-Transfer-Encoding: "
         "8BIT\r\n\r\ncaf\xe9\r\n"},
        {{"2"},
         "a=b\tc\r\n",
         kMailOk,
         "Content-Type: Text/Plain; charset=US-ASCII\r\nContent-Transfer-Encoding: "
         "Quoted-Printable\r\n\r\na=3Db\tc=0D=0A"},
        {{"4", "", "", "Picture"},
         std::string("\0\x01", 2),
         kMailOk,
         std::string("Content-Type: Application/Octet-stream; name=\"f.bin\"; "
                     "type=Picture\r\nContent-Transfer-Encoding: BINARY\r\n\r\n\0\x01",
                     102)},
        {{"5"}, "x", kUnsupportedEncoding, ""},
        {{"6"}, "x", kMailOk, ""},
        {{"9"}, "x", kMailOk, "Content-Type: Application/Octet-stream; name=\"f.bin\""},
    };
    for (const Case& c : cases) {
        StringList options;
        for (const std::string& o : c.options) {
            options.Add(o);
        }
        MimeWriter writer;
        Attach(writer, "f.bin", c.content, &options);
        const std::string boundaryLine = "\r\n--" + writer.Boundary() + "\r\n";
        int result = 0;
        const std::string text = EncodeToText(writer, "", &result);
        EXPECT_EQ(result, c.result) << c.options[0];
        // The closing boundary has two dashes before its CR LF and does not match, so in a
        // finished message the last match opens the attachment's part. Where expectedPart is
        // empty, the comparison below takes no characters and the case rests on its result code.
        const size_t part = text.rfind(boundaryLine);
        ASSERT_NE(part, std::string::npos);
        EXPECT_EQ(text.substr(part + boundaryLine.size(), c.expectedPart.size()), c.expectedPart)
            << c.options[0];
    }
}

TEST(QuotedPrintable, BreaksLinesLongerThan72Characters) {
    MimeWriter writer;
    StringList options;
    options.Add("2");
    MemoryByteSource text(std::string(200, 'q'));
    ASSERT_EQ(writer.AddAttachment(text, "q.txt", &options), kMailOk);
    const std::string out = EncodeToText(writer, "");
    const size_t content = out.find("Quoted-Printable\r\n\r\n") + 20;
    // The break comes after the 73rd character, the first past 72: 200 = 73 + 73 + 54. The = marks
    // a break that decoding removes; the last piece runs into the boundary without one.
    const std::string expected = std::string(73, 'q') + "=\r\n" + std::string(73, 'q') + "=\r\n" +
                                 std::string(54, 'q') + "\r\n--";
    EXPECT_EQ(out.substr(content, expected.size()), expected);
}

TEST(MailMessage, FieldsBodyAndEncoders) {
    MailMessage message;
    ASSERT_EQ(message.EncoderCount(), 2u);
    EXPECT_EQ(message.EncoderAt(0).Name(), "UUEncode");
    EXPECT_EQ(message.CurrentEncoder().Name(), "Mime");

    EXPECT_EQ(message.AddHeaderField("a@x.org", HeaderKind::To), 1);
    EXPECT_EQ(message.AddHeaderField("b@x.org,\r\nc@x.org", HeaderKind::To), 1);  // a list
    EXPECT_EQ(message.AddHeaderField(std::nullopt, HeaderKind::To), 0);
    EXPECT_EQ(message.AddHeaderField("x", HeaderKind::Custom), 0);  // a custom field needs a name
    EXPECT_EQ(message.AddHeaderField("1", HeaderKind::Custom, "X-Camera:"), 1);
    EXPECT_EQ(message.FieldCount(HeaderKind::To), 2);
    EXPECT_EQ(message.FieldCount(HeaderKind::Any), 3);
    EXPECT_EQ(message.FieldValue(HeaderKind::To, 1), "b@x.org,\r\nc@x.org");
    EXPECT_EQ(message.FieldValue(HeaderKind::To, 2), std::nullopt);
    EXPECT_EQ(message.CustomFieldName(0), "X-Camera:");
    EXPECT_EQ(message.FieldText(HeaderKind::To, 100), "a@x.orgb@x.org,\r\nc@x.org");
    EXPECT_EQ(message.FieldText(HeaderKind::To, 24), std::nullopt);  // 24 characters need 25
    EXPECT_EQ(message.FieldText(HeaderKind::Subject, 10), "");
    message.ClearHeaderFields(HeaderKind::To);
    EXPECT_EQ(message.FieldCount(HeaderKind::Any), 1);
    message.ClearHeaderFields(HeaderKind::Custom, "X-Other:");
    EXPECT_EQ(message.FieldCount(HeaderKind::Custom), 1);
    message.ClearHeaderFields(HeaderKind::Any);
    EXPECT_EQ(message.FieldCount(HeaderKind::Any), 0);

    EXPECT_EQ(message.SetBody(std::string(32767, 'b')), 1);
    EXPECT_EQ(message.Body().size(), 32767u);
    // 32767 characters is the longest body taken; a longer one is refused and the earlier body
    // stays.
    EXPECT_EQ(message.SetBody(std::string(32768, 'b')), 0);
    EXPECT_EQ(message.Body().size(), 32767u);
}

TEST(MailMessage, LineBreaksCannotEnterAHeaderLine) {
    // A CR or LF alone is enough for a refusal, even at the very end of the value. To differs: the
    // test above adds an address list with a line break in it.
    const std::pair<HeaderKind, std::string_view> refused[] = {
        {HeaderKind::From, "cam@x.org\r\nRCPT TO:<other@y.org>"},
        {HeaderKind::Subject, "Motion\nBcc: other@y.org"},
        {HeaderKind::Subject, "Motion\r"},
        {HeaderKind::ReplyTo, "a@b\n"},
    };
    for (const auto& [kind, value] : refused) {
        MailMessage message;
        EXPECT_EQ(message.AddHeaderField(value, kind), 0) << value;
        EXPECT_EQ(message.FieldCount(HeaderKind::Any), 0);
    }
    MailMessage message;
    EXPECT_EQ(message.AddHeaderField("v", HeaderKind::Custom, "X-A:\r\nBcc:"), 0);
    EXPECT_EQ(message.AddHeaderField("Motion\tat the door", HeaderKind::Subject), 1);
}

TEST(UuCodec, EncodesLinesOf45Bytes) {
    struct Case {
        std::string bytes;
        std::string line;
    };
    std::string first45;
    for (int i = 0; i < 45; ++i) {
        first45 += static_cast<char>(i);
    }
    // A line starts with 32 plus its byte count: 3 gives #, 1 gives !, 45 gives M. Each six bits
    // follow as 32 plus their value, with a backquote for zero. "Cat" splits into 16, 54, 5 and
    // 52, hence 0V%T; short input is filled up with zero bits, so "A" ends in two backquotes.
    const Case cases[] = {
        {"Cat", "#0V%T\r\n"},
        {std::string(3, '\0'), "#````\r\n"},
        {"A", "!00``\r\n"},
        {first45, "M``$\"`P0%!@<(\"0H+#`T.#Q`1$A,4%187&!D:&QP='A\\@(2(C)\"4F)R@I*BLL\r\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(UuCodec::EncodeLine(c.bytes), c.line);
    }
}

TEST_F(MimeWriterTest, UuCodecWritesBodyThenBlocksInOrder) {
    UuCodec codec;
    std::string first46;
    for (int i = 0; i < 46; ++i) {
        first46 += static_cast<char>(i);
    }
    Attach(codec, "c:\\first.bin", first46);
    Attach(codec, "second.txt", "Cat");
    EXPECT_EQ(codec.HeaderLineCount(), 0);
    EXPECT_EQ(codec.AttachmentSize(-1), 49);
    // 46 bytes need a full line and one for the last byte, 45, which splits into 11 and 16, hence
    // +0. A lone backquote, the line of length zero, closes a block before its end line. Blocks
    // keep the order of attaching, unlike the parts of a MimeWriter.
    EXPECT_EQ(EncodeToText(codec, "Body"),
              "Body\r\n\r\nbegin 660 first.bin\r\n" + UuCodec::EncodeLine(first46.substr(0, 45)) +
                  "!+0``\r\n`\r\nend\r\nbegin 660 second.txt\r\n#0V%T\r\n`\r\nend\r\n");
}

}  // namespace
}  // namespace pv::mail
