/*
 * Turns a channel's bytes into packets with a state machine whose progress survives from one block
 * to the next. Feed alternates between filling the header buffer and filling a body of the length
 * that header gave; a finished body goes to CompleteVideo or CompleteControl, which put the state
 * back to header reading. Resync looks for a new starting point after a rejected header. A
 * successful resync, a failed body check or a sequence gap sets the shared drop flag, and pictures
 * are then withheld until a key frame's header clears it.
 */
#include "viewercontrol/protocol/packet_parser.h"

#include <algorithm>
#include <cstdint>

namespace pv::viewercontrol {

// The last matched sequence number and the shared flags survive a reset; StreamStarted sets the
// sequence number back separately.
void PacketParser::Reset() {
    state_ = State::kHeader;
    header_.fill(0);
    held_ = 0;
    videoBody_.reset();
    controlBody_.clear();
    controlBody_.shrink_to_fit();
    received_ = 0;
}

FeedOutcome PacketParser::Feed(std::span<const uint8_t> block, PacketHandler& handler) {
    FeedOutcome outcome;
    base::ByteReader cursor(block);
    while (!cursor.atEnd()) {
        if (state_ == State::kVideoBody || state_ == State::kControlBody) {
            const std::size_t length = current_.bodyLength;
            // Takes no more than the body still lacks, so bytes of the next packet stay in the
            // cursor: with 60 of 100 bytes held, a block of 50 gives 40 and leaves 10 for the next
            // header.
            const std::span<const uint8_t> piece = cursor.takeUpTo(length - received_);
            uint8_t* target =
                state_ == State::kVideoBody ? videoBody_->writable().data() : controlBody_.data();
            std::copy(piece.begin(), piece.end(), target + received_);
            received_ += piece.size();
            if (received_ < length) {
                continue;
            }
            if (state_ == State::kVideoBody) {
                CompleteVideo(handler);
            } else if (auto request = CompleteControl(handler)) {
                outcome.reconnect = request;
                return outcome;
            }
            continue;
        }

        // A header that began in an earlier block has no start in this one.
        const std::optional<std::size_t> headerStart =
            held_ == 0 ? std::optional<std::size_t>(cursor.position()) : std::nullopt;
        const std::span<const uint8_t> piece = cursor.takeUpTo(kHeaderSize - held_);
        std::copy(piece.begin(), piece.end(), header_.begin() + static_cast<std::ptrdiff_t>(held_));
        held_ += piece.size();
        if (held_ < kHeaderSize) {
            break;
        }
        // Cleared before the header is judged, so every path below, early returns included, leaves
        // the buffer ready for a new header.
        held_ = 0;
        if (!HasMagic(header_)) {
            if (!Resync(cursor, headerStart)) {
                return outcome;
            }
            continue;
        }
        current_ = DecodeHeader(header_);
        switch (Classify(current_)) {
            case PacketAction::kUnknown:
                // The bytes behind an unknown header are read as the next one.
                break;
            case PacketAction::kBadLength:
                if (!Resync(cursor, headerStart)) {
                    return outcome;
                }
                break;
            case PacketAction::kStreamBroken:
            case PacketAction::kReconnect:
                outcome.reconnect = ReconnectRequest::kNow;
                return outcome;
            case PacketAction::kRendererRestart:
                handler.OnRendererRestart();
                outcome.reconnect = ReconnectRequest::kNow;
                return outcome;
            case PacketAction::kLateReconnect:
                outcome.reconnect = ReconnectRequest::kLate;
                return outcome;
            case PacketAction::kEndOfReceiving:
                outcome.endOfReceiving = true;
                return outcome;
            case PacketAction::kVideo:
                handler.OnVideoHeader(current_);
                // The flag is cleared before the body arrives; if that body then fails its check,
                // CompleteVideo sets the flag again and the key frame itself is dropped.
                if (current_.frameKind == kKeyFrame) {
                    flags_.dropUntilKeyFrame = false;
                }
                // Classify has already limited the length. Each packet gets a new body, because a
                // handler may still share the previous one.
                videoBody_ = std::make_shared<VideoBody>(current_.bodyLength);
                received_ = 0;
                state_ = State::kVideoBody;
                // An empty body needs no more bytes, and the loop may end right here, so it is
                // completed now instead of waiting for the next block.
                if (current_.bodyLength == 0) {
                    CompleteVideo(handler);
                }
                break;
            case PacketAction::kControlFrame:
                controlBody_.assign(current_.bodyLength, 0);
                received_ = 0;
                state_ = State::kControlBody;
                if (current_.bodyLength == 0) {
                    if (auto request = CompleteControl(handler)) {
                        outcome.reconnect = request;
                        return outcome;
                    }
                }
                break;
        }
    }
    return outcome;
}

bool PacketParser::Resync(base::ByteReader& cursor, std::optional<std::size_t> headerStart) {
    // The search starts one byte behind the rejected header's start, so a
    // header whose magic matched but whose terminator did not is not found
    // again; a header that began in an earlier block is searched for from
    // this block's start.
    const std::size_t from = headerStart ? *headerStart + 1 : 0;
    // The offset found counts from the start of the searched bytes, hence the addition below: a
    // header rejected at 100 is searched from 101, and a match at offset 30 moves the cursor to
    // 131.
    const std::optional<std::size_t> found = FindMagic(cursor.from(from));
    state_ = State::kHeader;
    held_ = 0;
    if (!found) {
        cursor.seek(SIZE_MAX);
        return false;
    }
    cursor.seek(from + *found);
    // The skipped bytes may have held a picture that later non-key frames build on.
    flags_.dropUntilKeyFrame = true;
    return true;
}

// The checks run before the drop flag is read, so a frame that fails its check or reveals a gap is
// itself withheld. Dropped frames still advance the packet counter.
void PacketParser::CompleteVideo(PacketHandler& handler) {
    switch (CheckBody(current_, videoBody_->data())) {
        case BodyCheck::kNotChecked:
            break;
        case BodyCheck::kMatch:
            // Only kinds 1 and 2 must follow directly. After 7, a frame numbered 9 sets the flag,
            // yet 9 is stored, so 10 counts as continuous again; a key frame may carry any number.
            if ((current_.frameKind == 1 || current_.frameKind == 2) &&
                current_.sequence != lastMatchedSequence_ + 1) {
                flags_.dropUntilKeyFrame = true;
            }
            lastMatchedSequence_ = current_.sequence;
            break;
        case BodyCheck::kMismatch:
            flags_.dropUntilKeyFrame = true;
            break;
    }
    // Moving the pointer out leaves the parser without a reference; a dropped body is freed when
    // this function returns.
    std::shared_ptr<VideoBody> body = std::move(videoBody_);
    if (!flags_.dropUntilKeyFrame.load()) {
        handler.OnVideoFrame(current_, std::move(body));
    }
    const uint32_t count = flags_.packetCounter.load();
    flags_.packetCounter = count >= kPacketCounterLimit ? 1 : count + 1;
    header_.fill(0);
    state_ = State::kHeader;
}

std::optional<ReconnectRequest> PacketParser::CompleteControl(PacketHandler& handler) {
    // Set before the short-frame return and the handler call, so header reading resumes whatever
    // the outcome.
    state_ = State::kHeader;
    const std::optional<ControlFrameBody> frame = DecodeControlFrame(controlBody_);
    controlBody_.clear();
    controlBody_.shrink_to_fit();
    // A control frame too short to hold its fields is dropped.
    if (!frame) {
        return std::nullopt;
    }
    return handler.OnControlFrame(current_, *frame);
}

}  // namespace pv::viewercontrol
