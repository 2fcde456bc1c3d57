// The message texts Message1, Message2, ... of a firmware dialog's section
// of the language file, in order.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "pv/viewer/core/language_file.h"

namespace pv::viewer {

inline void LoadProgressMessages(const LanguageFile& file, std::string_view section,
                                 std::span<std::string> messages) {
    for (std::size_t k = 0; k < messages.size(); ++k) {
        messages[k] = file.Text(section, NumberedKey("Message", static_cast<int>(k + 1)));
    }
}

}  // namespace pv::viewer
