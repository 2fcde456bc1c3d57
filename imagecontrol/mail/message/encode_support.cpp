/*
 * Holds the small steps for moving bytes between sources while a mail is encoded, and the clean-up
 * of attachment names. Failures come back as mail codes, false or -1.
 */
#include "encode_support.h"

#include <string>
#include <vector>

#include "imagecontrol/mail/mail_codes.h"
#include "imagecontrol/mail/mail_encoder.h"

namespace pv::mail {

std::string_view AttachmentFileName(std::string_view name) {
    // Both slash kinds count, so "C:\docs/a.txt" gives "a.txt"; a name that ends in a slash gives
    // an empty one.
    const size_t slash = name.find_last_of("/\\");
    return slash == std::string_view::npos ? name : name.substr(slash + 1);
}

namespace detail {

int OpenForEncoding(ByteSource& body, ByteSource& destination, bool append) {
    if (destination.Open(append ? kSourceAppend : kSourceWrite) != 0) {
        return kSourceOpenFailed;
    }
    if (body.Open(kSourceRead) != 0) {
        // The destination is already open here and must be closed, because a failed call leaves
        // the caller nothing to close.
        destination.Close();
        return kSourceOpenFailed;
    }
    return kMailOk;
}

bool WriteWhole(ByteSource& destination, std::string_view text) {
    return destination.Write(text) == static_cast<int>(text.size());
}

int CopyInBlocks(ByteSource& from, ByteSource& destination, size_t block) {
    std::vector<char> buffer(block);
    int n = 0;
    while ((n = from.Read(buffer)) > 0) {
        // Only the n bytes just read are written, since a short last block leaves older bytes
        // behind them in the buffer.
        if (destination.Write(std::span<const char>(buffer.data(), static_cast<size_t>(n))) != n) {
            return kShortWrite;
        }
    }
    return kMailOk;
}

int64_t MeasureSource(ByteSource& source) {
    if (source.Open(kSourceRead) != 0) {
        return -1;
    }
    const int64_t length = source.Seek(0, kSeekEnd);
    source.Close();
    return length;
}

std::string QuotedParameterSafe(std::string_view text) {
    std::string safe(text);
    for (char& c : safe) {
        // Without the cast, bytes above 127 would be negative where char is signed and would be
        // replaced too, which would spoil UTF-8 names.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F || c == '"') {
            c = '_';
        }
    }
    return safe;
}

}  // namespace detail
}  // namespace pv::mail
