#include "pv/common/ansi_code_page.h"

#include <iconv.h>

#include <cerrno>
#include <string>

namespace pv::common {
namespace {

constexpr std::int16_t kQuestionMark = 63;

// Windows-1252 codes 0x80 to 0x9F. The five codes that the code page leaves undefined map to the
// control character of the same number, as the system conversion does.
constexpr std::array<char16_t, 32> kWindows1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Owns one iconv conversion descriptor.
class Converter {
public:
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
    ~Converter() {
        if (valid()) {
            iconv_close(cd_);
        }
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    bool valid() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

    // Converts the input completely; returns the number of output bytes, or -1 on failure.
    int Convert(const char* in, std::size_t inLength, char* out, std::size_t outSize) {
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);  // back to the initial shift state
        char* inPtr = const_cast<char*>(in);
        char* outPtr = out;
        std::size_t inLeft = inLength;
        std::size_t outLeft = outSize;
        if (iconv(cd_, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<std::size_t>(-1) ||
            inLeft != 0) {
            return -1;
        }
        if (iconv(cd_, nullptr, nullptr, &outPtr, &outLeft) == static_cast<std::size_t>(-1)) {
            return -1;
        }
        return static_cast<int>(outSize - outLeft);
    }

private:
    iconv_t cd_;
};

}  // namespace

AnsiCodePage::AnsiCodePage() : encode_(65536, kQuestionMark) {}

const AnsiCodePage& AnsiCodePage::Windows1252() {
    static const AnsiCodePage page = [] {
        AnsiCodePage p;
        for (int code = 0; code < 256; ++code) {
            char16_t ch = static_cast<char16_t>(code);
            if (code >= 0x80 && code < 0xA0) {
                ch = kWindows1252High[code - 0x80];
            }
            p.decode_[code] = ch;
            p.encode_[ch] = static_cast<std::int16_t>(code);
        }
        return p;
    }();
    return page;
}

std::unique_ptr<AnsiCodePage> AnsiCodePage::Open(std::string_view name) {
    const std::string target(name);
    Converter toPage(target.c_str(), "UTF-16LE");
    Converter fromPage("UTF-16LE", target.c_str());
    if (!toPage.valid() || !fromPage.valid()) {
        return nullptr;
    }
    std::unique_ptr<AnsiCodePage> page(new AnsiCodePage());
    for (int unit = 0; unit < 65536; ++unit) {
        if (unit >= 0xD800 && unit < 0xE000) {
            continue;  // a lone surrogate has no code in any code page
        }
        const char in[2] = {static_cast<char>(unit & 0xFF), static_cast<char>(unit >> 8)};
        char out[8];
        const int n = toPage.Convert(in, 2, out, sizeof out);
        if (n == 1) {
            page->encode_[unit] = static_cast<std::uint8_t>(out[0]);
        } else if (n == 2) {
            const int word =
                (static_cast<std::uint8_t>(out[0]) << 8) | static_cast<std::uint8_t>(out[1]);
            page->encode_[unit] = static_cast<std::int16_t>(word >= 0x8000 ? word - 0x10000 : word);
        }
    }
    for (int code = 0; code < 256; ++code) {
        const char in[1] = {static_cast<char>(code)};
        char out[8];
        // A byte that is no character of its own (a lead byte) keeps its own number.
        char16_t ch = static_cast<char16_t>(code);
        if (fromPage.Convert(in, 1, out, sizeof out) == 2) {
            ch = static_cast<char16_t>(static_cast<std::uint8_t>(out[0]) |
                                       (static_cast<std::uint8_t>(out[1]) << 8));
        }
        page->decode_[code] = ch;
    }
    return page;
}

}  // namespace pv::common
