// The operator login file Data/Data.lp in the data folder: one section
// [1] with the password (1a), the user name (1b), a number that must be there
// (1c) and the start-up check flag (1d), every value in the protected form of
// the value key (GlobalState::ValueKey).
//
// The password is kept as a salted hash (password_hash.h). A file written
// before that holds the protected password itself: it is read once, hashed
// in memory and written as a hash by the next save.
#pragma once

#include "pv/fs/atomic_file.h"
#include "pv/viewer/core/global_state.h"

namespace pv::viewer {

std::filesystem::path LoginDataPath(const std::filesystem::path& data_folder);

struct LoginLoad {
    bool complete = false;          // the file held a whole account
    bool passwordRehashed = false;  // the file held an old password, now hashed in memory
    explicit operator bool() const { return complete; }
};

// Reads the account into OperatorPassword (the hash), OperatorUser and
// CheckPasswordAtStart. A missing file, a missing value or one that does not
// open with the value key gives an incomplete load; the values read before
// stay, as the start clears the account then anyway.
LoginLoad LoadLoginData(GlobalState& state);

// Writes the account (OperatorPassword must be a hash), creating the folder
// Data when missing; the file is readable and writable by its owner only.
fs::WriteResult SaveLoginData(const GlobalState& state);

}  // namespace pv::viewer
