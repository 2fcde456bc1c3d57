// Stream input of the decoder: a byte stream pushed in pieces of any size is
// collected in the input ring, synchronised on its first complete sequence
// header, and scanned for the start and coding type of every following
// picture, which the picture queue keeps until the picture is decoded.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "codec/input_ring.h"
#include "codec/picture_queue.h"
#include "codec/records.h"
#include "codec/stream_reader.h"

namespace pv::codec {

class StreamInput {
public:
    // `params` is the decoder's sequence record. `headerReader` is the
    // decoding reader: it reads the sequence header the input synchronises
    // on, so that it knows the stream's time base when decoding begins.
    StreamInput(SequenceParams* params, StreamReader* headerReader);
    StreamInput(const StreamInput&) = delete;
    StreamInput& operator=(const StreamInput&) = delete;

    // True when the scanner for the stream's format could be made.
    bool Usable() const { return scanner_ != nullptr; }

    // Appends 1..131,072 bytes: kDone, or kNeedMoreData when refused (no
    // room, or a length outside that range). Null data resets the ring and
    // the synchronisation.
    Result Push(const uint8_t* data, int32_t length);

    // A sequence header was found in whole data handed to the decoder:
    // decoding starts there, not in the ring.
    void SynchronisedOn(std::span<const uint8_t> header);
    void LoseSynchronisation() { synced_ = false; }
    bool Synced() const { return synced_; }
    // The sequence header found last.
    const std::vector<uint8_t>& LastHeader() const { return lastHeader_; }

    // Back to the first queued picture (a new configuration).
    void Rewind();
    bool HasRing() const { return ring_.Allocated(); }
    int Queued() const { return queue_.Count(); }
    // The oldest queued picture: its bytes up to the next queued start, at
    // most `limit` of them.
    std::span<const uint8_t> OldestPicture(std::size_t limit) const;
    // The oldest queued picture is done with: the queue moves on.
    void ConsumeOldest();
    // Bytes held, in megabytes (0 before the first push).
    double FillMegabytes() const { return ring_.Allocated() ? ring_.FillMegabytes() : 0.0; }

private:
    bool Synchronise();
    void Scan();
    // Empties the ring but for the last sequence header and restarts the
    // queue behind it.
    void RestartFromLastHeader();

    StreamReader* headerReader_;
    // The scanner reads picture headers into records of its own.
    PictureInfo scanInfo_;
    ReaderWorkArea scanWorkArea_;
    std::unique_ptr<StreamReader> scanner_;
    InputRing ring_;
    PictureQueue queue_;
    std::size_t wrapEnd_ = 0;  // where the newest picture started before a wrap
    // The first header start code (sequence, object, layer, group) seen since
    // the newest queued picture: the next picture is queued from there, so
    // that decoding reads the headers in front of it.
    std::optional<std::size_t> headerStart_;
    std::vector<uint8_t> lastHeader_;
    bool synced_ = false;
};

}  // namespace pv::codec
