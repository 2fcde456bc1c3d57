// Result codes of the mail message and its encoders. They share one number
// space with the socket client's error numbers and the SMTP client's results
// (0 is success).
#pragma once

namespace pv::mail {

enum MailCode : int {
    kMailOk = 0,
    kClosingLineFailed = 1,  // the closing boundary line was not written whole
    kSourceOpenFailed = 81,  // a source could not be opened
    kSourceCloseFailed = 82,
    kShortWrite = 83,   // a write to the destination was short
    kNot7Bit = 84,      // 7BIT content with a zero byte or a byte above 127
    kLineTooLong = 85,  // 7BIT or 8BIT content with a too long line
    kNoRecord = 106,    // a part without a record
    kUnsupportedEncoding = -1,
};

}  // namespace pv::mail
