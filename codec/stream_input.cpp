#include "codec/stream_input.h"

#include <algorithm>

#include "codec/sequence_search.h"
#include "codec/start_code.h"

namespace pv::codec {

namespace {

// A start code of a header that can stand in front of a picture: video
// object (00-1F), video object layer (20-2F), visual object sequence (B0),
// group of pictures (B3) or visual object (B5).
bool IsHeaderStartCode(const uint8_t* bytes, std::size_t available) {
    if (available < 4 || bytes[0] != 0 || bytes[1] != 0 || bytes[2] != 1)
        return false;
    const uint8_t code = bytes[3];
    return code <= 0x2F || code == 0xB0 || code == 0xB3 || code == 0xB5;
}

}  // namespace

StreamInput::StreamInput(SequenceParams* params, StreamReader* headerReader)
    : headerReader_(headerReader) {
    CreateStreamReader(&scanner_, params, &scanInfo_, &scanWorkArea_);
    scanInfo_ = PictureInfo{};
    scanWorkArea_ = ReaderWorkArea{};
}

void StreamInput::SynchronisedOn(std::span<const uint8_t> header) {
    lastHeader_.assign(header.begin(), header.end());
    queue_.Restart(0);
    synced_ = true;
}

void StreamInput::Rewind() {
    queue_.Rewind();
    ring_.SetReadPosition(queue_.Oldest().start);
}

void StreamInput::ConsumeOldest() {
    queue_.Advance();
    ring_.SetReadPosition(queue_.Oldest().start);
}

std::span<const uint8_t> StreamInput::OldestPicture(std::size_t limit) const {
    const std::size_t start = queue_.Oldest().start;
    std::size_t end = ring_.WritePosition();
    const int next = (queue_.ReadIndex() + 1) % PictureQueue::kEntries;
    const bool hasNext = queue_.Count() >= 2;
    if (hasNext && queue_.At(next).start > start) {
        end = queue_.At(next).start;
    } else if (start > ring_.WritePosition()) {
        // Above a wrap: the picture ends where the moved picture used to start.
        end = std::max(wrapEnd_, start);
    }
    end = std::min(end, InputRing::kStorage);
    const std::size_t size = std::min(end - std::min(start, end), limit);
    return {ring_.Data() + start, size};
}

Result StreamInput::Push(const uint8_t* data, int32_t length) {
    if (data == nullptr) {
        synced_ = false;
        ring_.Reset();
        wrapEnd_ = 0;
        headerStart_.reset();
        return kDone;
    }
    if (length < 1 || static_cast<std::size_t>(length) > InputRing::kMaxPush)
        return kNeedMoreData;
    ring_.Allocate();
    const std::size_t size = static_cast<std::size_t>(length);
    if (!synced_) {
        if (!ring_.AppendUnsynced(data, size))
            return kNeedMoreData;
        if (!Synchronise())
            return kDone;
    } else {
        const std::optional<std::size_t> newest =
            queue_.Count() > 0 ? std::optional<std::size_t>(queue_.Newest().start) : std::nullopt;
        if (!ring_.HasRoom(size, newest)) {
            if (queue_.Count() > 1)
                return kNeedMoreData;  // decoding the queued pictures makes room
            // The data behind the newest picture holds no picture start and
            // fills the ring, so decoding can never make room: drop it all
            // and go on from the last sequence header.
            RestartFromLastHeader();
        }
        ring_.Append(data, size);
    }
    Scan();
    if (queue_.Count() > 0) {
        const std::size_t newest = queue_.Newest().start;
        const std::size_t moved = ring_.WrapIfPastLimit(newest);
        if (moved > 0) {
            wrapEnd_ = newest;
            queue_.Newest().start = 0;
            if (headerStart_)
                *headerStart_ -= std::min(*headerStart_, moved);
        }
    }
    return kDone;
}

// The bounded search runs window by window over what is held; bytes before
// the window where the search stopped hold no header start and are dropped
// when nothing is found.
bool StreamInput::Synchronise() {
    const std::span<const uint8_t> held(ring_.Data(), ring_.WritePosition());
    std::size_t base = 0;
    SequenceSearchResult found;
    while (base < held.size()) {
        found = FindSequenceHeader(*headerReader_, held.subspan(base));
        if (found.status == kDone)
            break;
        if (found.searched == 0) {
            if (held.size() - base < kSequenceSearchWindow)
                break;           // a header cut short by the data: wait for more
            found.searched = 1;  // a header longer than the window is never taken
        }
        base += found.searched;
    }
    if (found.status != kDone) {
        ring_.DropFront(base);
        return false;
    }
    const std::size_t headerStart = base + found.headerStart;
    const auto header = held.subspan(headerStart, found.headerBytes);
    lastHeader_.assign(header.begin(), header.end());
    const std::size_t headerEnd = headerStart + found.headerBytes;
    queue_.Restart(headerEnd);
    ring_.SetReadPosition(headerStart);
    ring_.SetScanPosition(headerEnd);
    wrapEnd_ = 0;
    headerStart_.reset();
    synced_ = true;
    return true;
}

void StreamInput::RestartFromLastHeader() {
    ring_.Reset();
    ring_.Append(lastHeader_.data(), lastHeader_.size());
    queue_.Restart(lastHeader_.size());
    ring_.SetScanPosition(lastHeader_.size());
    wrapEnd_ = 0;
    headerStart_.reset();
}

void StreamInput::Scan() {
    const std::span<const uint8_t> held(ring_.Data(), ring_.WritePosition());
    while (queue_.Count() < PictureQueue::kEntries) {
        const std::size_t scan = ring_.ScanPosition();
        const std::size_t end = held.size();
        // Only a start code with its code byte can begin a picture header;
        // the last three bytes wait for more data.
        const std::size_t at = FindStartCode(held, scan);
        if (at + 3 >= end) {
            if (end >= 3 && end - 3 > scan)
                ring_.SetScanPosition(end - 3);
            return;
        }
        scanner_->SetInput(held.subspan(at));
        int64_t position = 0;
        const Result r = scanner_->ReadPictureHeader(&position);
        if (r == kNeedMoreData) {
            ring_.SetScanPosition(at);
            return;
        }
        if (r != kDone) {
            if (!headerStart_ && IsHeaderStartCode(held.data() + at, end - at))
                headerStart_ = at;
            ring_.SetScanPosition(at + 1);
            continue;
        }
        queue_.Push(headerStart_.value_or(at), scanInfo_.type);
        headerStart_.reset();
        // Move on past the start code only: the scanner's idea of the header's
        // length rests on a time-increment width it may not know, and a short
        // picture can end before it.
        ring_.SetScanPosition(at + 4);
    }
}

}  // namespace pv::codec
