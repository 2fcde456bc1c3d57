// Page 14: the operator account asked for at start and when the locked view
// is opened, kept in Data/Data.lp. The stored password is a one-way hash,
// so the password box starts empty and an empty box keeps the stored
// password; a typed one replaces it. The account in memory changes only
// once the file was written.
#pragma once

#include "viewer/settings/settings_page.h"

namespace pv::viewer {

inline constexpr int kAccountTextLength = 12;

class AccountPage : public SettingsPage {
public:
    explicit AccountPage(PageContext& context);
    bool Load() override;
    bool Changed(int slot) override;
    // False with the message "ErrApplyAccount" when the file could not be
    // written; the account stays as it was.
    bool Apply() override;

private:
    PageContext& p_;
};

}  // namespace pv::viewer
