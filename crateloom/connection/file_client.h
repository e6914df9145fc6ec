#pragma once

// The program's side of the file protocol, on any link. Requests other than file data go one at
// a time, each answered before the next goes out. File data keeps a window of bytes in flight:
// pieces sent and not yet acknowledged, or pieces asked for ahead, so that a link with a long
// round trip stays busy. A keyboard that answers nothing for the time-out is asked once more
// before it counts as silent.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <span>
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
    // The bytes of file data in flight when the caller sets no window.
    virtual size_t defaultWindow() const = 0;
    // The sequence bits that survive the framing.
    virtual uint32_t seqMask() const = 0;
    // False when the message could not be handed to the link.
    virtual bool send(const Message& message) = 0;
    // The next message from the keyboard; nothing at the deadline or once the link has dropped.
    virtual std::optional<Message> receive(Clock::time_point deadline) = 0;
    virtual bool dropped() const = 0;
};

struct Timing {
    // The keyboard counts as silent when nothing at all comes back for this long while a
    // request is outstanding.
    std::chrono::milliseconds replyTimeout{5000};
    int attempts = 2;
    // Bytes of file data in flight at once; 0: the link's default. At least one piece always
    // goes.
    size_t window = 0;
};

// (bytes done, bytes in all)
using Progress = std::function<void(uint64_t done, uint64_t total)>;

// The bytes of a file to send, produced in order as the transfer asks for them.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    virtual uint64_t size() const = 0;
    // Fills `into` with the next bytes; false when they cannot be produced.
    virtual bool read(std::span<uint8_t> into) = 0;
};

// A local file as a source.
class FileSource : public ByteSource {
public:
    explicit FileSource(const std::filesystem::path& path);
    bool opened() const { return opened_; }
    uint64_t size() const override { return size_; }
    bool read(std::span<uint8_t> into) override;

private:
    std::ifstream in_;
    uint64_t size_ = 0;
    bool opened_ = false;
};

template <class T>
struct WithResult {
    int32_t resultCode = result::kFailure;
    T value{};
};

// The calls waiting now for a keyboard's reply, each as the sequence numbers (as its link
// carries them) of the requests it waits on: what a test compares with the replies a simulated
// keyboard holds back, to tell a call waiting on purpose from one whose answer is on its way.
std::vector<std::vector<uint32_t>> repliesAwaited();

class FileClient {
public:
    // `cancel` is polled between messages and while waiting; it may be null.
    FileClient(FileLink& link, Timing timing, const std::atomic<bool>* cancel = nullptr)
        : link_(link), timing_(timing), cancel_(cancel) {}

    WithResult<std::vector<DriveRecord>> driveList();
    WithResult<std::vector<EntryRecord>> listFolder(const std::string& path);
    int32_t sendFile(const std::filesystem::path& localFile, const std::string& keyboardPath,
                     const Progress& progress = {});
    int32_t send(ByteSource& source, const std::string& keyboardPath, const Progress& progress = {});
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
    size_t window(size_t piece) const;

    FileLink& link_;
    Timing timing_;
    const std::atomic<bool>* cancel_;
};

// Sequence numbers are drawn process-wide, so a late reply to an earlier operation is never
// taken for the reply to a later one.
uint32_t nextSequence();

}  // namespace crateloom::connection
