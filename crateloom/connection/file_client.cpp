#include "crateloom/connection/file_client.h"

#include <algorithm>
#include <deque>
#include <list>
#include <mutex>
#include <system_error>

namespace crateloom::connection {

uint32_t nextSequence() {
    static std::atomic<uint32_t> counter{1};
    return counter.fetch_add(1);
}

FileSource::FileSource(const std::filesystem::path& path) : in_(path, std::ios::binary) {
    std::error_code error;
    size_ = std::filesystem::file_size(path, error);
    opened_ = !error && in_;
}

bool FileSource::read(std::span<uint8_t> into) {
    in_.read(reinterpret_cast<char*>(into.data()), std::streamsize(into.size()));
    return in_ && size_t(in_.gcount()) == into.size();
}

namespace {

// Cancellation is noticed within this while a reply is awaited.
constexpr auto kCancelPoll = std::chrono::milliseconds(10);

struct AwaitedReplies {
    static AwaitedReplies& instance() {
        // Never destroyed: a worker may still wait while static destructors run.
        static auto* awaited = new AwaitedReplies;
        return *awaited;
    }
    std::mutex mutex;
    std::list<std::vector<uint32_t>> waits;
};

// Marks one call as waiting for the replies to `seqs` while it lives.
class AwaitingReplies {
public:
    explicit AwaitingReplies(std::vector<uint32_t> seqs) {
        auto& awaited = AwaitedReplies::instance();
        std::lock_guard lock(awaited.mutex);
        mark_ = awaited.waits.insert(awaited.waits.end(), std::move(seqs));
    }
    ~AwaitingReplies() {
        auto& awaited = AwaitedReplies::instance();
        std::lock_guard lock(awaited.mutex);
        awaited.waits.erase(mark_);
    }
    AwaitingReplies(const AwaitingReplies&) = delete;
    AwaitingReplies& operator=(const AwaitingReplies&) = delete;

private:
    std::list<std::vector<uint32_t>>::iterator mark_;
};

// A request of a windowed transfer: a piece sent, or a piece asked for, until its reply is
// taken.
struct Piece {
    Message request;
    uint64_t offset = 0;
    size_t length = 0;
    int attempts = 0;     // how often it went out; 0: it is still to go (again)
    uint64_t sentAs = 0;  // the order of its last going out among the transfer's messages
    Clock::time_point sentAt{};
    uint64_t round = 0;   // (sending) the rewind round it went out in
    std::optional<Bytes> data;  // (receiving) the bytes that came for it
};

// The requests of one transfer in flight on a link, and the wait for their replies. A keyboard
// that answers nothing for the time-out is asked again for the oldest request, with the same
// sequence number; a second silence ends the transfer.
class Flight {
public:
    Flight(FileLink& link, const Timing& timing, Op op, std::function<bool()> cancelled)
        : link_(link), timing_(timing), op_(op), cancelled_(std::move(cancelled)) {}

    // Sends a piece that has not gone out yet, under a new sequence number.
    bool post(Piece& piece) {
        piece.request.op = uint8_t(op_);
        piece.request.seq = nextSequence();
        piece.attempts = 0;
        return go(piece);
    }

    // Sends the piece again as it went before: the keyboard answers it from its memory.
    bool repeat(Piece& piece) { return go(piece); }

    struct Answer {
        Piece* piece;
        Bytes body;  // after the result code
    };

    // The next reply to one of `pieces` still waiting for one, or the app result code that ends
    // the wait: cancelled, silent, dropped, or a code the keyboard answered.
    std::variant<Answer, int32_t> await(std::deque<Piece>& pieces) {
        while (true) {
            if (cancelled_()) return result::kCancelled;
            Piece* oldest = nullptr;
            for (Piece& piece : pieces) {
                if (waiting(piece)) {
                    oldest = &piece;
                    break;
                }
            }
            if (!oldest) return result::kFailure;
            const auto now = Clock::now();
            const auto deadline = std::max(lastHeard_, oldest->sentAt) + timing_.replyTimeout;
            if (now >= deadline) {
                if (oldest->attempts >= std::max(1, timing_.attempts) || !repeat(*oldest)) {
                    return result::kNoAnswer;
                }
                continue;
            }
            const auto reply = receiveFor(pieces, std::min(deadline, now + kCancelPoll));
            if (!reply) {
                if (link_.dropped()) return result::kNoAnswer;
                continue;
            }
            if (reply->op != replyOp(op_)) continue;
            // A reply to anything else (an abandoned request, one sent before a rewind) is
            // passed over.
            const auto answered = std::find_if(pieces.begin(), pieces.end(), [&](const Piece& piece) {
                return waiting(piece) && (piece.request.seq & link_.seqMask()) == reply->seq;
            });
            if (answered == pieces.end()) continue;
            lastHeard_ = Clock::now();
            ByteReader reader(reply->body);
            const auto code = reader.u32();
            if (!code) return result::kFailure;
            if (*code != 0) return int32_t(*code);
            return Answer{&*answered, reader.rest()};
        }
    }

private:
    static bool waiting(const Piece& piece) { return piece.attempts > 0 && !piece.data; }

    std::optional<Message> receiveFor(const std::deque<Piece>& pieces, Clock::time_point deadline) {
        std::vector<uint32_t> seqs;
        for (const Piece& piece : pieces) {
            if (waiting(piece)) seqs.push_back(piece.request.seq & link_.seqMask());
        }
        const AwaitingReplies awaiting(std::move(seqs));
        return link_.receive(deadline);
    }

    bool go(Piece& piece) {
        ++piece.attempts;
        piece.sentAs = ++sent_;
        piece.sentAt = Clock::now();
        return link_.send(piece.request);
    }

    FileLink& link_;
    const Timing& timing_;
    Op op_;
    std::function<bool()> cancelled_;
    uint64_t sent_ = 0;
    Clock::time_point lastHeard_{};
};

}  // namespace

std::vector<std::vector<uint32_t>> repliesAwaited() {
    auto& awaited = AwaitedReplies::instance();
    std::lock_guard lock(awaited.mutex);
    return {awaited.waits.begin(), awaited.waits.end()};
}

std::variant<Bytes, int32_t> FileClient::transact(Op op, const Bytes& body, bool cancellable) {
    if (body.size() > link_.maxBody()) return result::kFailure;
    const Message request{uint8_t(op), nextSequence(), body};
    const uint32_t seq = request.seq & link_.seqMask();
    for (int attempt = 0; attempt < std::max(1, timing_.attempts); ++attempt) {
        if (!link_.send(request)) return result::kNoAnswer;
        const auto deadline = Clock::now() + timing_.replyTimeout;
        while (Clock::now() < deadline) {
            if (cancellable && cancelled()) return result::kCancelled;
            const auto reply = [&] {
                const AwaitingReplies awaiting({seq});
                return link_.receive(std::min(deadline, Clock::now() + kCancelPoll));
            }();
            if (!reply) {
                if (link_.dropped()) return result::kNoAnswer;
                continue;
            }
            // A reply to anything else (an earlier, abandoned request) is passed over.
            if (reply->op != replyOp(op) || reply->seq != seq) continue;
            ByteReader reader(reply->body);
            const auto code = reader.u32();
            if (!code) return result::kFailure;
            if (*code != 0) return int32_t(*code);
            return reader.rest();
        }
    }
    return result::kNoAnswer;
}

int32_t FileClient::simple(Op op, const Bytes& body) {
    auto reply = transact(op, body, false);
    return std::holds_alternative<int32_t>(reply) ? std::get<int32_t>(reply) : result::kSuccess;
}

int32_t FileClient::abortTransfer() {
    // Best effort: the keyboard drops a half-done file when it hears this or loses the link.
    Timing shortTiming{timing_.replyTimeout, 1, timing_.window};
    std::swap(timing_, shortTiming);
    simple(Op::Abort, {});
    std::swap(timing_, shortTiming);
    return result::kCancelled;
}

size_t FileClient::window(size_t piece) const {
    return std::max(timing_.window == 0 ? link_.defaultWindow() : timing_.window, piece);
}

namespace {

// How a transfer that ended with `code` in mid-flight leaves the keyboard: cancelled or refused
// by the keyboard, it is told to drop what it holds; a silent or dropped link drops it anyway.
bool keyboardNeedsAbort(int32_t code) { return code != result::kNoAnswer; }

}  // namespace

WithResult<std::vector<DriveRecord>> FileClient::driveList() {
    auto reply = transact(Op::DriveList, {}, false);
    if (auto* code = std::get_if<int32_t>(&reply)) return {*code, {}};
    ByteReader reader(std::get<Bytes>(reply));
    const auto count = reader.u16();
    if (!count) return {result::kFailure, {}};
    std::vector<DriveRecord> drives;
    for (uint16_t i = 0; i < *count; ++i) {
        auto drive = readDrive(reader);
        if (!drive) return {result::kFailure, {}};
        drives.push_back(std::move(*drive));
    }
    return {result::kSuccess, std::move(drives)};
}

WithResult<std::vector<EntryRecord>> FileClient::listFolder(const std::string& path) {
    std::vector<EntryRecord> entries;
    // A listing comes in batches that fit one message each.
    while (true) {
        ByteWriter request;
        request.text(path).u32(uint32_t(entries.size()));
        auto reply = transact(Op::ListFolder, request.bytes(), false);
        if (auto* code = std::get_if<int32_t>(&reply)) return {*code, {}};
        ByteReader reader(std::get<Bytes>(reply));
        const auto total = reader.u32();
        const auto count = reader.u16();
        if (!total || !count) return {result::kFailure, {}};
        for (uint16_t i = 0; i < *count; ++i) {
            auto entry = readEntry(reader);
            if (!entry) return {result::kFailure, {}};
            entries.push_back(std::move(*entry));
        }
        if (entries.size() >= *total) break;
        if (*count == 0) return {result::kFailure, {}};
    }
    return {result::kSuccess, std::move(entries)};
}

int32_t FileClient::sendFile(const std::filesystem::path& localFile,
                             const std::string& keyboardPath, const Progress& progress) {
    FileSource source(localFile);
    if (!source.opened()) return result::kFailure;
    return send(source, keyboardPath, progress);
}

int32_t FileClient::send(ByteSource& source, const std::string& keyboardPath, const Progress& progress) {
    const uint64_t size = source.size();
    ByteWriter begin;
    begin.text(keyboardPath).u64(size);
    if (int32_t code = simple(Op::SendBegin, begin.bytes()); code != result::kSuccess) return code;

    const size_t chunk = std::min(link_.dataChunk(), link_.maxBody() - 8);
    const uint64_t window = this->window(chunk);
    Flight flight(link_, timing_, Op::SendData, [this] { return cancelled(); });
    auto stop = [&](int32_t code) {
        if (keyboardNeedsAbort(code)) abortTransfer();
        return code;
    };
    // Sent and not yet acknowledged, in the order of their offsets; kept until the keyboard has
    // them, so that they can go again.
    std::deque<Piece> pieces;
    std::vector<Bytes> spare;
    uint64_t produced = 0;  // bytes taken from the source
    uint64_t acked = 0;     // bytes the keyboard holds in order
    uint64_t round = 0;
    uint64_t rewoundTo = 0;
    int rewindsThere = 0;
    uint32_t crc = 0;
    if (progress) progress(0, size);
    while (acked < size) {
        // Pieces to go again after a rewind first, then new ones while the window has room.
        for (Piece& piece : pieces) {
            if (piece.attempts == 0 && !flight.post(piece)) return result::kNoAnswer;
        }
        while (produced < size && (produced - acked < window || pieces.empty())) {
            if (cancelled()) return stop(result::kCancelled);
            Piece& piece = pieces.emplace_back();
            piece.offset = produced;
            piece.length = size_t(std::min<uint64_t>(chunk, size - produced));
            piece.round = round;
            // The body is the offset followed by the file's bytes, read straight into place, in
            // the buffer of a piece done with.
            if (!spare.empty()) {
                piece.request.body = std::move(spare.back());
                spare.pop_back();
            }
            Bytes& body = piece.request.body;
            body.resize(8 + piece.length);
            for (int i = 0; i < 8; ++i) body[size_t(i)] = uint8_t(piece.offset >> (56 - 8 * i));
            const std::span<uint8_t> data(body.data() + 8, piece.length);
            if (!source.read(data)) return stop(result::kFailure);
            crc = crc32(data, crc);
            produced += piece.length;
            if (!flight.post(piece)) return result::kNoAnswer;
        }
        auto answer = flight.await(pieces);
        if (auto* code = std::get_if<int32_t>(&answer)) return stop(*code);
        Flight::Answer& reply = std::get<Flight::Answer>(answer);
        ByteReader reader(reply.body);
        const auto received = reader.u64();
        if (!received || *received > size) return stop(result::kFailure);
        acked = std::max(acked, *received);
        const Piece& piece = *reply.piece;
        if (*received < piece.offset + piece.length && piece.round == round) {
            // The keyboard lacks a piece before this one (lost on the way): everything from
            // where it stands goes again, once for all the replies that say so. A place lost
            // again and again is a link that does not carry.
            rewindsThere = *received == rewoundTo ? rewindsThere + 1 : 1;
            rewoundTo = *received;
            if (rewindsThere > std::max(1, timing_.attempts)) {
                abortTransfer();
                return result::kNoAnswer;
            }
            ++round;
            for (Piece& later : pieces) {
                if (later.offset + later.length > *received) {
                    later.attempts = 0;
                    later.round = round;
                }
            }
        }
        while (!pieces.empty() && pieces.front().offset + pieces.front().length <= acked) {
            spare.push_back(std::move(pieces.front().request.body));
            pieces.pop_front();
        }
        if (progress) progress(acked, size);
    }
    ByteWriter end;
    end.u32(crc);
    return simple(Op::SendEnd, end.bytes());
}

int32_t FileClient::receiveFile(const std::string& keyboardPath,
                                const std::filesystem::path& localFile, const Progress& progress) {
    ByteWriter begin;
    begin.text(keyboardPath);
    auto opened = transact(Op::ReceiveBegin, begin.bytes(), false);
    if (auto* code = std::get_if<int32_t>(&opened)) return *code;
    ByteReader header(std::get<Bytes>(opened));
    const auto size = header.u64();
    const auto expectedCrc = header.u32();
    if (!size || !expectedCrc) return result::kFailure;

    std::ofstream out(localFile, std::ios::binary | std::ios::trunc);
    if (!out) {
        abortTransfer();
        return result::kFailure;
    }
    auto fail = [&](int32_t code) {
        if (keyboardNeedsAbort(code)) abortTransfer();
        out.close();
        std::error_code ignored;
        std::filesystem::remove(localFile, ignored);
        return code;
    };

    const size_t chunk = std::min(link_.dataChunk(), link_.maxBody() - 4);
    const uint64_t window = this->window(chunk);
    Flight flight(link_, timing_, Op::ReceiveData, [this] { return cancelled(); });
    // Asked for, in the order of their offsets; the front is the next to be written.
    std::deque<Piece> pieces;
    uint64_t asked = 0;
    uint64_t written = 0;
    uint32_t crc = 0;
    if (progress) progress(0, *size);
    while (written < *size) {
        while (asked < *size && (asked - written < window || pieces.empty())) {
            if (cancelled()) return fail(result::kCancelled);
            Piece& piece = pieces.emplace_back();
            piece.offset = asked;
            piece.length = size_t(std::min<uint64_t>(chunk, *size - asked));
            ByteWriter request;
            request.u64(piece.offset).u32(uint32_t(piece.length));
            piece.request.body = request.take();
            asked += piece.length;
            if (!flight.post(piece)) return fail(result::kNoAnswer);
        }
        auto answer = flight.await(pieces);
        if (auto* code = std::get_if<int32_t>(&answer)) return fail(*code);
        Flight::Answer& reply = std::get<Flight::Answer>(answer);
        Piece& piece = *reply.piece;
        if (reply.body.size() != piece.length) return fail(result::kFailure);
        piece.data = std::move(reply.body);
        // Replies come in the order of their requests: one to a later request means the
        // front's was lost, and it is asked for again at once.
        Piece& front = pieces.front();
        if (!front.data && front.sentAs < piece.sentAs && front.attempts < std::max(1, timing_.attempts) &&
            !flight.repeat(front)) {
            return fail(result::kNoAnswer);
        }
        while (!pieces.empty() && pieces.front().data) {
            const Bytes& data = *pieces.front().data;
            crc = crc32(data, crc);
            out.write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
            written += data.size();
            pieces.pop_front();
        }
        if (progress) progress(written, *size);
    }
    out.flush();
    if (!out || crc != *expectedCrc) return fail(result::kFailure);
    return result::kSuccess;
}

int32_t FileClient::remove(const std::string& keyboardPath, bool isFile) {
    ByteWriter request;
    request.text(keyboardPath).u8(isFile ? 1 : 0);
    return simple(Op::Delete, request.bytes());
}

int32_t FileClient::makeFolder(const std::string& keyboardPath) {
    ByteWriter request;
    request.text(keyboardPath);
    return simple(Op::MakeFolder, request.bytes());
}

int32_t FileClient::install(const std::string& keyboardPath) {
    ByteWriter request;
    request.text(keyboardPath);
    return simple(Op::Install, request.bytes());
}

int32_t FileClient::msdModeOff() { return simple(Op::MsdModeOff, {}); }

WithResult<std::string> FileClient::query(Op op) {
    auto reply = transact(op, {}, false);
    if (auto* code = std::get_if<int32_t>(&reply)) return {*code, {}};
    ByteReader reader(std::get<Bytes>(reply));
    auto text = reader.text();
    if (!text) return {result::kFailure, {}};
    return {result::kSuccess, std::move(*text)};
}

}  // namespace crateloom::connection
