#pragma once

// The program's side of the file protocol, on any link: one request at a time, each answered
// before the next goes out (stop-and-wait is the flow control), a reply awaited up to the
// time-out and the request sent once more before the keyboard counts as silent.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "crateloom/connection/file_protocol.h"

namespace crateloom::connection {

using Clock = std::chrono::steady_clock;

// One way to the keyboard that carries file-protocol messages.
class FileLink {
public:
    virtual ~FileLink() = default;
    // The largest body one message may carry, and the file data per message.
    virtual size_t maxBody() const = 0;
    virtual size_t dataChunk() const = 0;
    // The sequence bits that survive the framing.
    virtual uint32_t seqMask() const = 0;
    // False when the message could not be handed to the link.
    virtual bool send(const Message& message) = 0;
    // The next message from the keyboard; nothing at the deadline or once the link has dropped.
    virtual std::optional<Message> receive(Clock::time_point deadline) = 0;
    virtual bool dropped() const = 0;
};

struct Timing {
    std::chrono::milliseconds replyTimeout{5000};
    int attempts = 2;
};

// (bytes done, bytes in all)
using Progress = std::function<void(uint64_t done, uint64_t total)>;

template <class T>
struct WithResult {
    int32_t resultCode = result::kFailure;
    T value{};
};

class FileClient {
public:
    // `cancel` is polled between messages and while waiting; it may be null.
    FileClient(FileLink& link, Timing timing, const std::atomic<bool>* cancel = nullptr)
        : link_(link), timing_(timing), cancel_(cancel) {}

    WithResult<std::vector<DriveRecord>> driveList();
    WithResult<std::vector<EntryRecord>> listFolder(const std::string& path);
    int32_t sendFile(const std::filesystem::path& localFile, const std::string& keyboardPath,
                     const Progress& progress = {});
    // Writes the keyboard's file to `localFile`; on failure nothing is left there.
    int32_t receiveFile(const std::string& keyboardPath, const std::filesystem::path& localFile,
                        const Progress& progress = {});
    int32_t remove(const std::string& keyboardPath, bool isFile);
    int32_t makeFolder(const std::string& keyboardPath);
    int32_t install(const std::string& keyboardPath);
    int32_t msdModeOff();
    WithResult<std::string> query(Op op);

private:
    // The reply's body after its result code, or the app result code of the failure.
    std::variant<Bytes, int32_t> transact(Op op, const Bytes& body, bool cancellable);
    int32_t simple(Op op, const Bytes& body);
    int32_t abortTransfer();
    bool cancelled() const { return cancel_ && cancel_->load(); }

    FileLink& link_;
    Timing timing_;
    const std::atomic<bool>* cancel_;
};

// Sequence numbers are drawn process-wide, so a late reply to an earlier operation is never
// taken for the reply to a later one.
uint32_t nextSequence();

}  // namespace crateloom::connection
