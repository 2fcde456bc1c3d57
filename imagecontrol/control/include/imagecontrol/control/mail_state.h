// The motion mail of one image control: the host's mail settings and the
// mail thread's flags (mail_feature.cpp). The acquisition thread clears
// LastMailTime when it starts.
//
// The settings lock is held by a setter while it stores its texts and by a
// mail thread while it copies all the settings it needs, so a mail never
// mixes the texts of two SetEMailProperty calls.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

#include "pv/base/guarded.h"

namespace pv::imagecontrol {

struct MailState {
    base::TextField<260> MailHost{""}, MailTo{""}, MailFrom{""}, MailSubject{""};
    base::TextField<260> MailCc{""}, MailBcc{""};
    std::atomic<int32_t> MailIntervalTime{0};  // seconds between motion mails
    base::TextField<260> SendMailID{""}, SendMailPWD{""};
    base::TextField<260> EMailFileName{"c:\\1.jpg"};
    std::mutex SettingsLock;
    std::atomic<int32_t> MailBusy{0};  // a mail thread runs
    std::atomic<int32_t> MailIdle{1};  // no motion mail in progress
    std::atomic<int32_t> LastMailTime{0};
};

}  // namespace pv::imagecontrol
