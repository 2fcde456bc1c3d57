// fuzz-libs: pv_ini pv_fs
//
// Feeds arbitrary bytes to the settings-file reader, and checks that what it
// read writes out as a text that reads back the same, with no line break or
// NUL smuggled into a value.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "pv/ini/ini_document.h"
#include "pv/ini/value_protection.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const pv::ini::IniDocument doc = pv::ini::IniDocument::Parse(text);
    (void)doc.Find("General", "ID");
    (void)doc.Find("Cam1", "Password");

    const std::string once = doc.Serialize();
    if (pv::ini::IniDocument::Parse(once).Serialize() != once) {
        std::abort();
    }
    if (once.find('\0') != std::string::npos) {
        std::abort();
    }

    // The protected-value reader takes the same hostile input.
    (void)pv::ini::UnprotectValue(text, "7k31");
    return 0;
}
