#pragma once
// The keyboard's side of the file protocol as fuzz input: each request of the program's file
// client is answered by the next reply body the input holds, so that the client's reading of
// every reply (drives, folder listings, texts, file data) meets arbitrary bytes.

#include <deque>
#include <filesystem>
#include <unistd.h>

#include "crateloom/connection/file_client.h"
#include "fuzz/fuzz_input.h"

namespace crateloom::fuzz {

class SCRIPTED_LINK final : public connection::FileLink {
public:
    explicit SCRIPTED_LINK(std::deque<connection::Bytes> replies) : replies_(std::move(replies)) {}

    size_t maxBody() const override { return connection::sysex::kMaxBody; }
    size_t dataChunk() const override { return 512; }
    // One piece in flight: each reply answers the request just sent.
    size_t defaultWindow() const override { return dataChunk(); }
    uint32_t seqMask() const override { return 0xFFFFFFFFu; }
    bool send(const connection::Message& message) override
    {
        last_ = message;
        return true;
    }
    // The next body, as the reply to the request just sent; nothing once the input is used up.
    std::optional<connection::Message> receive(connection::Clock::time_point) override
    {
        if (replies_.empty()) {
            return std::nullopt;
        }
        connection::Message reply{static_cast<uint8_t>(last_.op | connection::kReplyBit), last_.seq,
                                  std::move(replies_.front())};
        replies_.pop_front();
        return reply;
    }
    // Out of replies counts as a dropped link, so that no request waits for its time-out.
    bool dropped() const override { return replies_.empty(); }

private:
    std::deque<connection::Bytes> replies_;
    connection::Message last_;
};

// Runs the client's reading operations against the replies.
inline void RunFileClient(std::deque<connection::Bytes> replies)
{
    SCRIPTED_LINK link(std::move(replies));
    connection::FileClient client(link, {std::chrono::milliseconds(1000), 1});
    client.driveList();
    client.listFolder("USER:/");
    client.query(connection::Op::ModelName);
    static const std::filesystem::path local = [] {
        const char* folder = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
        return std::filesystem::path(folder) / ("file-client-fuzz-" + std::to_string(getpid()));
    }();
    if (client.receiveFile("USER:/A.bin", local) == connection::result::kSuccess) {
        std::filesystem::remove(local);
    }
    FUZZ_CHECK(!std::filesystem::exists(local));
}

} // namespace crateloom::fuzz
