#pragma once

// A keyboard for tests: it answers the identity request and the model queries as a chosen model,
// keeps its drives in folders of the local file system, and serves the file protocol over the
// same roads the program uses. It can be told to stall, to drop the link, or to answer every file
// operation with an error code.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "crateloom/connection/file_protocol.h"

namespace crateloom::tools {

using connection::Bytes;
using connection::Message;

struct SimulatedModel {
    std::string name;  // what the model-name query answers
    uint8_t familyLow = 0;
    uint8_t familyHigh = 0;
    uint16_t memberCode = 0;
};

// The supported models' identity codes.
const std::vector<SimulatedModel>& knownModels();
std::optional<SimulatedModel> findModel(const std::string& name);

struct SimulatedDrive {
    uint8_t type = 0;
    uint8_t mediaInfo = 0;
    std::string name;
    std::string path;    // the drive's prefix in keyboard paths, such as "USER:"
    std::string folder;  // its folder below the simulator's root
    uint64_t capacity = 0;
};

// Stall: requests are read but never answered. Drop: the link goes down. LoseOneReply: one
// request is done but its reply is lost, once.
enum class Fault { None, Stall, Drop, LoseOneReply };

class KeyboardSimulator {
public:
    struct Options {
        std::filesystem::path root;
        SimulatedModel model;
        std::string version = "1.10";
        std::string serialNumber = "123";
        std::vector<SimulatedDrive> drives = defaultDrives();
    };
    // A user drive "USER:" and the expansion drive "I:" (type 66), 64 MiB each.
    static std::vector<SimulatedDrive> defaultDrives();

    explicit KeyboardSimulator(Options options);

    const Options& options() const { return options_; }
    // The local file behind a keyboard path; nothing when the path is not one of ours.
    std::optional<std::filesystem::path> localPath(const std::string& keyboardPath) const;

    // Every file operation from now on answers this code (0: answer normally).
    void replyWithError(int32_t code) { errorCode_ = code; }
    // The fault starts after `afterDataMessages` data messages (sent or fetched file pieces).
    void setFault(Fault fault, int afterDataMessages = 0);
    void clearFaults() { setFault(Fault::None); }

    bool msdMode() const { return msdMode_; }
    std::vector<std::string> installedPacks() const;
    // Requests seen, for tests that check that nothing was asked.
    int requestCount() const { return requests_; }

    // One link's conversation: an upload or download in progress, and the last reply for
    // answering a repeated request without doing it twice.
    class Session {
    public:
        struct Outcome {
            std::optional<Message> reply;
            bool drop = false;
        };
        explicit Session(KeyboardSimulator& keyboard) : keyboard_(keyboard) {}
        ~Session();
        Session(const Session&) = delete;
        Session& operator=(const Session&) = delete;

        Outcome handle(const Message& request, size_t maxBody);

    private:
        Bytes run(const Message& request, size_t maxBody);
        Bytes sendBegin(connection::ByteReader& reader);
        Bytes sendData(connection::ByteReader& reader);
        Bytes sendEnd(connection::ByteReader& reader);
        Bytes receiveBegin(connection::ByteReader& reader);
        Bytes receiveData(connection::ByteReader& reader, size_t maxBody);
        void dropUpload();

        KeyboardSimulator& keyboard_;
        std::optional<uint8_t> lastOp_;
        uint32_t lastSeq_ = 0;
        Bytes lastReply_;
        // Upload in progress.
        std::optional<std::filesystem::path> uploadTarget_;
        std::filesystem::path uploadTemp_;
        std::ofstream upload_;
        uint64_t uploadSize_ = 0;
        uint64_t uploadDone_ = 0;
        uint32_t uploadCrc_ = 0;
        // Download in progress.
        std::optional<std::filesystem::path> downloadSource_;
        std::ifstream download_;
    };

    // The keyboard's answers to one complete MIDI message from the program (identity reply,
    // model texts, file-protocol replies); `session` carries the System Exclusive conversation.
    std::vector<Bytes> handleMidi(Session& session, std::span<const uint8_t> message,
                                  bool& drop);

private:
    friend class Session;

    std::variant<std::filesystem::path, int32_t> resolve(const std::string& keyboardPath) const;
    const SimulatedDrive* driveOf(const std::string& keyboardPath) const;
    uint64_t usedBytes(const SimulatedDrive& drive) const;
    std::optional<Fault> faultFor(const Message& request);

    Options options_;
    std::atomic<int32_t> errorCode_{0};
    std::atomic<bool> msdMode_{false};
    std::atomic<int> requests_{0};
    mutable std::mutex mutex_;  // the drives, the fault, the installed list
    Fault fault_ = Fault::None;
    int faultAfter_ = 0;
    int dataMessages_ = 0;
    std::vector<std::string> installed_;
    uint64_t nextTemp_ = 0;
};

}  // namespace crateloom::tools
