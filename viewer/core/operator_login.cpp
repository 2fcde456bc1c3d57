/*
 * Loads and saves the operator account in a small ini file whose values are all protected with the
 * value key. Loading goes value by value and stops at the first one that is missing, so the state
 * may hold part of an account; only a load that reaches the end is marked complete. Saving accepts
 * a hash or an empty password, and restricts the file's access rights before the account goes into
 * it.
 */
#include "pv/viewer/core/operator_login.h"

#include <sys/stat.h>

#include <cctype>

#include "pv/fs/file_system.h"
#include "pv/ini/ini_file.h"
#include "pv/viewer/core/password_hash.h"
#include "pv/viewer/core/setting_values.h"

namespace pv::viewer {

namespace {

constexpr std::string_view kSection = "1";
constexpr std::string_view kPasswordKey = "1a";
constexpr std::string_view kUserKey = "1b";
constexpr std::string_view kCompleteKey = "1c";
constexpr std::string_view kCheckKey = "1d";

// The number at the front of a text, rounded (0 when the text starts with
// none): "1", " 1.6x" and "-2" give 1, 2 and -2.
std::int32_t LeadingNumber(std::string_view text) {
    std::size_t end = 0;
    while (end < text.size() && (text[end] == ' ' || text[end] == '\t')) {
        ++end;
    }
    if (end < text.size() && (text[end] == '+' || text[end] == '-')) {
        ++end;
    }
    // Marks where the digits must start, so blanks or a sign alone, as in "-", give 0.
    const std::size_t digits = end;
    while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end]))) {
        ++end;
    }
    if (end == digits) {
        return 0;
    }
    // The dot counts only with a digit after it: "1.x" is cut to "1", and "1.6x" to "1.6", which
    // rounds to 2.
    if (end + 1 < text.size() && text[end] == '.' &&
        std::isdigit(static_cast<unsigned char>(text[end + 1]))) {
        ++end;
        while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end]))) {
            ++end;
        }
    }
    // A number beyond 32 bits also gives 0.
    return ParseInt32(text.substr(0, end)).value_or(0);
}

}  // namespace

std::filesystem::path LoginDataPath(const std::filesystem::path& data_folder) {
    return fs::JoinFolder(fs::JoinFolder(data_folder, "Data"), "Data.lp");
}

LoginLoad LoadLoginData(GlobalState& state) {
    LoginLoad result;
    ini::IniFile ini(LoginDataPath(state.DataFolder));
    if (!fs::FileExists(ini.FileName()) || !ini.Load()) {
        return result;
    }
    const std::string password = ini.Read(kSection, kPasswordKey, state.ValueKey);
    if (password.empty()) {
        state.OperatorPassword.clear();
        return result;
    }
    if (IsPasswordHash(password)) {
        state.OperatorPassword = password;
    } else {
        // An old file's password is hashed before it reaches the state, so OperatorPassword never
        // receives the plain text here. If no hash can be made, the state keeps its former
        // password and the load is incomplete.
        const std::optional<std::string> hash = HashPassword(password);
        if (!hash) {
            return result;
        }
        state.OperatorPassword = *hash;
        // Set before the other values are read, so it can be true even when the load ends
        // incomplete.
        result.passwordRehashed = true;
    }
    const std::string user = ini.Read(kSection, kUserKey, state.ValueKey);
    if (user.empty()) {
        state.OperatorUser.clear();
        return result;
    }
    state.OperatorUser = user;
    // Only the presence of this value matters, not its content; SaveLoginData writes a plain "0"
    // for it.
    if (ini.Read(kSection, kCompleteKey, state.ValueKey).empty()) {
        return result;
    }
    const std::string check = ini.Read(kSection, kCheckKey, state.ValueKey);
    if (check.empty()) {
        return result;
    }
    state.CheckPasswordAtStart = LeadingNumber(check);
    result.complete = true;
    return result;
}

fs::WriteResult SaveLoginData(const GlobalState& state) {
    // Stops a plain password from being written to disk. An empty one passes.
    if (!state.OperatorPassword.empty() && !IsPasswordHash(state.OperatorPassword)) {
        return {false, "the operator password is not a hash"};
    }
    const std::filesystem::path path = LoginDataPath(state.DataFolder);
    if (!fs::CreateFolder(path.parent_path())) {
        return {false, "cannot create the folder " + path.parent_path().string()};
    }
    // A new file takes its mode from the umask; the file that is replaced
    // keeps its own. Either way it is made private first.
    if (!fs::FileExists(path)) {
        // An empty file is made first so that chmod has something to act on while no account data
        // is in it yet.
        const fs::WriteResult made = fs::WriteFileAtomically(path, "");
        if (!made) {
            return made;
        }
    }
    if (::chmod(path.c_str(), S_IRUSR | S_IWUSR) != 0) {
        return {false, "cannot make " + path.string() + " private"};
    }
    ini::IniFile ini(path);
    ini.Write(kSection, kPasswordKey, state.OperatorPassword, state.ValueKey);
    ini.Write(kSection, kUserKey, state.OperatorUser, state.ValueKey);
    ini.Write(kSection, kCompleteKey, "0", state.ValueKey);
    // Only a flag of exactly 1 is stored as "1"; 2 or -1 is stored as "0".
    ini.Write(kSection, kCheckKey, state.CheckPasswordAtStart == 1 ? "1" : "0", state.ValueKey);
    return ini.Save();
}

}  // namespace pv::viewer
