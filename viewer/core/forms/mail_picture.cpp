/*
 * Turns a server name into the path of a .jpg file in the data folder, after stripping the name
 * and trimming its outer spaces.
 */
#include "viewer/core/forms/mail_picture.h"

#include "pv/common/text_helpers.h"
#include "pv/common/utf.h"

namespace pv::viewer {

std::filesystem::path MailPicturePath(const std::filesystem::path& dataFolder,
                                      const std::string& serverName) {
    std::string name =
        common::Utf16ToUtf8(common::StripFileNameChars(common::Utf8ToUtf16(serverName)));
    // A name that is empty or all spaces gives the file name ".jpg".
    const auto first = name.find_first_not_of(' ');
    if (first == std::string::npos) {
        name.clear();
    } else {
        // For " ab c " first is 1 and the last non-space is 4, so 4 characters remain: "ab c".
        name = name.substr(first, name.find_last_not_of(' ') - first + 1);
    }
    return dataFolder / (name + ".jpg");
}

}  // namespace pv::viewer
