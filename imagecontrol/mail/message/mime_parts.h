// The part writers of the MIME writer, one per transfer encoding. Each
// writes the part's header lines, the record's extra header lines, an empty
// line and the content, and gives 0 or a code of mail_codes.h.
#pragma once

#include "imagecontrol/mail/mime_writer.h"

namespace pv::mail::detail {

// The part of `record`, by its encoding; the content is read from `source`
// (the record's own, or the body for the body part).
int WritePart(const MimeWriter::Attachment& record, ByteSource& source, ByteSource& destination);

}  // namespace pv::mail::detail
