#include "crateloom/connection/file_client.h"

#include <algorithm>
#include <fstream>
#include <system_error>

namespace crateloom::connection {

uint32_t nextSequence() {
    static std::atomic<uint32_t> counter{1};
    return counter.fetch_add(1);
}

namespace {
// Cancellation is noticed within this while a reply is awaited.
constexpr auto kCancelPoll = std::chrono::milliseconds(50);
}  // namespace

std::variant<Bytes, int32_t> FileClient::transact(Op op, const Bytes& body, bool cancellable) {
    if (body.size() > link_.maxBody()) return result::kFailure;
    const Message request{uint8_t(op), nextSequence(), body};
    const uint32_t seq = request.seq & link_.seqMask();
    for (int attempt = 0; attempt < std::max(1, timing_.attempts); ++attempt) {
        if (!link_.send(request)) return result::kNoAnswer;
        const auto deadline = Clock::now() + timing_.replyTimeout;
        while (Clock::now() < deadline) {
            if (cancellable && cancelled()) return result::kCancelled;
            const auto reply = link_.receive(std::min(deadline, Clock::now() + kCancelPoll));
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
    Timing shortTiming{timing_.replyTimeout, 1};
    std::swap(timing_, shortTiming);
    simple(Op::Abort, {});
    std::swap(timing_, shortTiming);
    return result::kCancelled;
}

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
    std::error_code error;
    const uint64_t size = std::filesystem::file_size(localFile, error);
    std::ifstream in(localFile, std::ios::binary);
    if (error || !in) return result::kFailure;

    ByteWriter begin;
    begin.text(keyboardPath).u64(size);
    if (int32_t code = simple(Op::SendBegin, begin.bytes()); code != result::kSuccess) return code;

    const size_t chunk = std::min(link_.dataChunk(), link_.maxBody() - 8);
    uint32_t crc = 0;
    uint64_t offset = 0;
    if (progress) progress(0, size);
    while (offset < size) {
        if (cancelled()) return abortTransfer();
        const size_t length = size_t(std::min<uint64_t>(chunk, size - offset));
        // The body is the offset followed by the file's bytes, read straight into place.
        ByteWriter header;
        header.u64(offset);
        Bytes body(header.bytes());
        body.resize(8 + length);
        if (!in.read(reinterpret_cast<char*>(body.data() + 8), std::streamsize(length))) {
            abortTransfer();
            return result::kFailure;
        }
        crc = crc32(std::span<const uint8_t>(body).subspan(8), crc);
        auto reply = transact(Op::SendData, body, true);
        if (auto* code = std::get_if<int32_t>(&reply)) {
            return *code == result::kCancelled ? abortTransfer() : *code;
        }
        offset += length;
        if (progress) progress(offset, size);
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
        out.close();
        std::error_code ignored;
        std::filesystem::remove(localFile, ignored);
        return code;
    };

    const uint32_t chunk = uint32_t(std::min(link_.dataChunk(), link_.maxBody() - 4));
    uint32_t crc = 0;
    uint64_t offset = 0;
    if (progress) progress(0, *size);
    while (offset < *size) {
        if (cancelled()) return fail(abortTransfer());
        ByteWriter request;
        request.u64(offset).u32(chunk);
        auto reply = transact(Op::ReceiveData, request.bytes(), true);
        if (auto* code = std::get_if<int32_t>(&reply)) {
            return fail(*code == result::kCancelled ? abortTransfer() : *code);
        }
        const Bytes& data = std::get<Bytes>(reply);
        if (data.empty() || data.size() > *size - offset) return fail(result::kFailure);
        crc = crc32(data, crc);
        out.write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
        offset += data.size();
        if (progress) progress(offset, *size);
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
