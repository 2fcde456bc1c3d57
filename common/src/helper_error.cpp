/*
 * Carries a numbered error whose what() text is its UTF-16 description in UTF-8, and derives the
 * running program's name without its extension.
 */
#include "pv/common/helper_error.h"

#include <errno.h>

#include "pv/common/utf.h"

namespace pv::common {

HelperError::HelperError(std::int32_t number, std::string source, std::u16string description)
    : std::runtime_error(Utf16ToUtf8(description)),
      number_(number),
      source_(std::move(source)),
      description_(std::move(description)) {}

std::string ProgramBaseName() {
    std::string name = program_invocation_short_name;
    const auto dot = name.rfind('.');
    // A leading dot is no extension: .tool stays whole.
    if (dot != std::string::npos && dot > 0) {
        name.erase(dot);
    }
    return name;
}

}  // namespace pv::common
