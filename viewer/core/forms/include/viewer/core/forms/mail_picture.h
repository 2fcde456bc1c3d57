// The camera's mail picture: the file the MPEG-4 controls write their motion
// picture to and the image control mails.
#pragma once

#include <filesystem>
#include <string>

namespace pv::viewer {

// The data folder, the camera's name without the characters a file
// name may not hold and without surrounding blanks, ".jpg".
std::filesystem::path MailPicturePath(const std::filesystem::path& dataFolder,
                                      const std::string& serverName);

}  // namespace pv::viewer
