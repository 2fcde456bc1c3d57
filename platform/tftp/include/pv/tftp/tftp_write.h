// The TFTP write of one file to a camera: the write request, then the file
// block by block, each sent to the camera's port 69 and acknowledged before
// the next goes.
//
// Only the acknowledgement of the block just sent, from the camera's address,
// moves the transfer on; a duplicated, late or stale acknowledgement and any
// datagram from another address are passed over, so no block is skipped.
// When no acknowledgement comes in time the block (or the request) is sent
// again, up to the tries of the waits. A file that cannot be read to its end
// never ends the transfer as if it were written.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>

#include "pv/tftp/tftp_packets.h"

namespace pv::tftp {

struct TftpWaits {
    // The pause after each write request, before the wait for its answer.
    std::chrono::milliseconds afterRequest{100};
    // How long each send of the request or of a block waits for its
    // acknowledgement.
    std::chrono::milliseconds reply{10000};
    int requestTries = 3;
    int blockSends = 3;
};

struct TftpTarget {
    std::string host;  // a dotted address or a name
    uint16_t port = kTftpPort;
};

enum class TftpOutcome {
    Written,         // every block was acknowledged
    FileUnreadable,  // the file could not be opened, or a read failed
    NoSocket,        // the socket could not be opened
    SendFailed,
    NoReply,   // the write request was never answered, or a receive failed
    TimedOut,  // the camera took the request, then stopped acknowledging
    Refused,   // the camera answered with something that is no acknowledgement
    Stopped,   // the caller asked the transfer to end
};

// What a caller that follows the transfer from another thread gives it: a
// stop request ends the transfer within a short slice of a wait, and
// `acked` hears the number of file bytes the camera has acknowledged after
// each block.
struct TftpWatch {
    std::stop_token stop;
    std::function<void(std::uint64_t bytesAcked)> acked;
};

// Why TFTPServer failed, as the control keeps it in longErrCode, in the
// numbers its other exchanges use: 1 the file cannot be read (as the HTTP
// upload's), 12 no socket, 14 a send failed, 15 no answer to the write
// request, 25 the camera stopped answering during the transfer (as the
// upload's "no reply after the upload") or the transfer was stopped, 26 the
// camera refused (an error packet: as the upload's "not an acceptance");
// nullopt once written.
std::optional<int32_t> TftpErrorCode(TftpOutcome outcome);

TftpOutcome WriteFile(const TftpTarget& target, const std::filesystem::path& file,
                      const TftpWaits& waits = {}, const TftpWatch& watch = {});

}  // namespace pv::tftp
