// The image event codes of a mail (the host sees them as GetImageEvent) and
// the event each SMTP client result is reported with.
#pragma once

namespace pv::mail {

enum MailEvent : int {
    kMailEventMotion = 6,       // the first step of every mail thread
    kMailEventStarted = 16,     // the mail thread was created
    kMailEventFailed = 17,      // a result without an event of its own
    kMailEventNotStarted = 18,  // the mail thread could not be created
    kMailEventSent = 19,
    kMailEventFirstResult = 41,  // 41..57: one per mapped result
    kMailEventLastResult = 57,
};

// The event of a failed mail: 41..57 for the results that have one, else 17.
int MailResultEvent(int result);

}  // namespace pv::mail
