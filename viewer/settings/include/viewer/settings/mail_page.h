// The mail page: the SMTP account with which every image control mails its
// motion pictures, and the least time between two mails. A successful apply
// stores the values and gives them to all sixteen image controls; a refused
// interval stores nothing.
#pragma once

#include "viewer/core/forms/viewer_context.h"

namespace pv::viewer {

class MailPage {
public:
    explicit MailPage(ViewerContext& context);

    void LoadEmailPage();
    bool EmailChanged() const;
    bool ApplyEmailSetting();

private:
    ViewerContext& c_;
};

}  // namespace pv::viewer
