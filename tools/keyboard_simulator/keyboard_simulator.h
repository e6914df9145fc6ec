#pragma once

// A keyboard for tests: it answers the identity request and the model queries as a chosen model,
// keeps its drives in folders of the local file system, and serves the file protocol over the
// same roads the program uses. It can be told to stall, to drop the link, or to answer every file
// operation with an error code; each kind of operation can be scripted with its own result code
// and reply delay, and is counted.

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "crateloom/connection/file_protocol.h"
#include "tools/keyboard_simulator/pack_install.h"
#include "tools/scripted_calls.h"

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
    // Names on the drive are one whatever the case of their ASCII letters, as on a FAT drive: a
    // path in another case reaches the file or folder there, which keeps its name.
    bool foldsCase = false;
};

// Stall: requests are read but never answered. Drop: the link goes down. LoseOneReply: one
// request is done but its reply is lost, once.
enum class Fault { None, Stall, Drop, LoseOneReply };

// The kinds of request a test can script and count. A transfer (send, receive) and a listing
// fetched in batches count once, by their first request.
enum class Operation : uint8_t {
    DriveList, Listing, Send, Receive, Delete, MakeFolder, Install, MsdModeOff,
    Identity, ModelName, ModelVersion, SerialNumber, Abort,
};

struct OperationName {
    Operation operation;
    const char* name;  // as the simulator program's commands and counts write it
};

inline constexpr std::array kOperationNames{
    OperationName{Operation::DriveList, "drive-list"},     OperationName{Operation::Listing, "listing"},
    OperationName{Operation::Send, "send"},                OperationName{Operation::Receive, "receive"},
    OperationName{Operation::Delete, "delete"},            OperationName{Operation::MakeFolder, "make-folder"},
    OperationName{Operation::Install, "install"},          OperationName{Operation::MsdModeOff, "msd-mode-off"},
    OperationName{Operation::Identity, "identity"},        OperationName{Operation::ModelName, "model-name"},
    OperationName{Operation::ModelVersion, "model-version"}, OperationName{Operation::SerialNumber, "serial-number"},
    OperationName{Operation::Abort, "abort"},
};
inline constexpr size_t kOperationCount = kOperationNames.size();

const char* nameOf(Operation operation);
std::optional<Operation> operationNamed(const std::string& name);

// How the keyboard answers a scripted request. A code is answered instead of doing the work (the
// identity reply has none: a code there is not used); a delay holds the reply back that long;
// a withheld request is neither done nor answered.
struct Behaviour {
    std::optional<int32_t> code;
    std::chrono::milliseconds delay{0};
    bool withhold = false;

    static Behaviour answering(int32_t code) { return {code, {}, false}; }
    static Behaviour delayedBy(std::chrono::milliseconds delay) { return {{}, delay, false}; }
    static Behaviour withheld() { return {{}, {}, true}; }
};

// One insertion-effect parameter change as the program sends it: F0 43 73 01 51 08 00 12 03, the
// parameter number, the value as two 7-bit groups (high * 128 + low) or one data byte, F7.
struct EffectParameterChange {
    int parameter = 0;
    int value = 0;
    bool operator==(const EffectParameterChange&) const = default;
};
// The change a complete MIDI message carries; nothing for any other message.
std::optional<EffectParameterChange> readEffectParameterChange(std::span<const uint8_t> message);

class KeyboardSimulator {
public:
    struct Options {
        std::filesystem::path root;
        SimulatedModel model;
        std::string version = "1.10";
        std::string serialNumber = "123";
        std::vector<SimulatedDrive> drives = defaultDrives();
        // How a scripted delay is waited for; by default on the clock, cut short by
        // interruptWaits(). Tests give their own to decide when a delayed reply goes.
        std::function<void(std::chrono::milliseconds)> wait = {};
    };
    // A user drive "USER:" and the expansion drive "I:" (type 66), 64 MiB each.
    static std::vector<SimulatedDrive> defaultDrives();

    explicit KeyboardSimulator(Options options);
    ~KeyboardSimulator();

    const Options& options() const { return options_; }
    // Another keyboard of its model from now on, as one swapped in at its port: the serial number
    // and firmware version it reports (its drives stay).
    void setIdentity(std::string serialNumber, std::string version);
    // The local file behind a keyboard path; nothing when the path is not one of ours.
    std::optional<std::filesystem::path> localPath(const std::string& keyboardPath) const;

    // Every file operation from now on answers this code (0: answer normally).
    void replyWithError(int32_t code) { errorCode_ = code; }
    // The fault starts after `afterDataMessages` data messages (sent or fetched file pieces).
    void setFault(Fault fault, int afterDataMessages = 0);
    void clearFaults() { setFault(Fault::None); }

    void script(Operation operation, Behaviour behaviour, Calls calls = Calls::Next);
    void clearScripts();
    // Ends the scripted delays being waited for now; their replies go at once.
    void interruptWaits();
    // A scripted delay of this keyboard's is being waited out. Such an answer waits on purpose,
    // so a test's virtual time may move meanwhile.
    bool pausing() const { return pausing_ > 0; }
    // The sequence numbers of the file-protocol requests whose replies the keyboards of the
    // process hold back now, for a scripted delay or withheld for good: the calls waiting on them
    // wait on purpose.
    static std::multiset<uint32_t> heldReplies();

    bool msdMode() const { return msdMode_; }
    std::vector<std::string> installedPacks() const;
    // Requests seen, for tests that check that nothing was asked.
    int requestCount() const { return requests_; }
    // Requests of one kind seen, scripted or not.
    int requestCount(Operation operation) const { return counts_[size_t(operation)]; }
    // The value the last effect-parameter change set for the parameter; nothing before one.
    std::optional<int> effectParameter(int parameter) const;

    // One link's conversation: an upload or download in progress, and the keyboard's memory of
    // its last replies, so that a repeated request is answered without being done twice.
    class Session {
    public:
        struct Outcome {
            std::optional<Message> reply;
            bool drop = false;
        };
        // Replies remembered; a window of file data never holds more pieces than this.
        static constexpr size_t kRememberedReplies = 64;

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
        void dropDownload();

        KeyboardSimulator& keyboard_;
        std::deque<Message> replies_;  // the last ones, newest at the back
        // Upload in progress.
        std::optional<std::filesystem::path> uploadTarget_;
        std::filesystem::path uploadTemp_;
        std::ofstream upload_;
        uint64_t uploadSize_ = 0;
        uint64_t uploadDone_ = 0;  // bytes taken in order
        uint32_t uploadCrc_ = 0;
        // A pack install file is taken apart as it arrives.
        std::unique_ptr<PackStaging> uploadPack_;
        // Download in progress.
        std::optional<std::filesystem::path> downloadSource_;
        std::ifstream download_;
        uint64_t downloadSize_ = 0;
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
    void count(Operation operation) { ++counts_[size_t(operation)]; }
    // The behaviour scripted for the next request of the kind (used up when scripted singly).
    Behaviour scripted(Operation operation);
    // Waits out a scripted delay unless interruptWaits() has been called since `counted`, the
    // wait generation read before the request was counted: a test that saw the count and
    // interrupted must not find the reply held.
    uint64_t waitGeneration();
    // `held`: the file-protocol request whose reply waits (none for the identity reply).
    void pause(std::chrono::milliseconds delay, uint64_t counted, std::optional<uint32_t> held = {});
    // The reply to the file-protocol request `seq` is withheld: held back for as long as the
    // keyboard lives.
    void withhold(uint32_t seq);
    // A fresh scratch folder of the keyboard's own.
    std::filesystem::path scratchFolder();
    // Pack files taken apart on arrival, by their local path; forgotten when the file changes.
    void keepStaged(const std::filesystem::path& file, std::unique_ptr<PackStaging> staging);
    std::unique_ptr<PackStaging> takeStaged(const std::filesystem::path& file);
    void forgetStagedBelow(const std::filesystem::path& path);

    struct Staged {
        std::unique_ptr<PackStaging> staging;
        uint64_t size = 0;
        std::filesystem::file_time_type written;
    };

    struct Script {
        std::deque<Behaviour> next;
        std::optional<Behaviour> every;
    };

    Options options_;
    std::atomic<int32_t> errorCode_{0};
    std::atomic<bool> msdMode_{false};
    std::atomic<int> requests_{0};
    std::array<std::atomic<int>, kOperationCount> counts_{};
    std::mutex scriptMutex_;  // scripts_, waitGeneration_
    std::array<Script, kOperationCount> scripts_;
    std::condition_variable waitWake_;
    uint64_t waitGeneration_ = 0;
    std::atomic<int> pausing_{0};
    static inline std::mutex heldMutex_;
    static inline std::multiset<uint32_t> held_;
    std::vector<std::multiset<uint32_t>::iterator> withheld_;  // under heldMutex_
    mutable std::mutex mutex_;  // the drives, the fault, the installed list, the identity texts
    Fault fault_ = Fault::None;
    int faultAfter_ = 0;
    int dataMessages_ = 0;
    std::vector<std::string> installed_;
    uint64_t nextTemp_ = 0;
    std::map<std::filesystem::path, Staged> staged_;
    std::map<int, int> effectParameters_;  // under mutex_
};

}  // namespace crateloom::tools
