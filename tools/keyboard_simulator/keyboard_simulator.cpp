/*
 * Answers MIDI messages as a keyboard would, with folders on the local disk standing for its
 * drives. handleMidi sorts each message: a parameter change is stored, an identity request is
 * answered directly, and a file-protocol message is decoded and passed to Session::handle, which
 * applies faults, remembered replies and scripted behaviour before run does the work. A session
 * holds one upload and one download at a time, each started by its Begin request and continued by
 * offset. Identity, staged packs, installed names and fault state are shared under mutex_; scripts
 * and the wait generation have scriptMutex_, and sequence numbers of held replies have heldMutex_.
 */
#include "tools/keyboard_simulator/keyboard_simulator.h"

#include <algorithm>
#include <fstream>
#include <string_view>
#include <utility>

#include "tools/keyboard_simulator/pack_install.h"

namespace crateloom::tools {

namespace fs = std::filesystem;
using namespace connection;

// The table is built on the first call and lives until the program ends, so references to it stay
// valid. findModel hands out copies.
const std::vector<SimulatedModel>& knownModels() {
    static const std::vector<SimulatedModel> models = {
        {"ZRD-QT21", 0x00, 0x44, 4017}, {"Kelvon-1", 0x00, 0x42, 4000},
        {"ZRD-QK27", 0x00, 0x44, 4004}, {"ZRD-QT32", 0x00, 0x44, 4013},
        {"ZRD-QT52", 0x00, 0x44, 4013}, {"Corvane", 0x00, 0x44, 3650},
        {"Corvane2", 0x00, 0x44, 4025}, {"MARISTEL5", 0x00, 0x44, 3339},
    };
    return models;
}

std::optional<SimulatedModel> findModel(const std::string& name) {
    for (const auto& model : knownModels()) {
        if (model.name == name) return model;
    }
    return std::nullopt;
}

// The table is indexed by the operation.
static_assert([] {
    for (size_t i = 0; i < kOperationCount; ++i) {
        if (size_t(kOperationNames[i].operation) != i) return false;
    }
    return true;
}());

// Indexes the table directly, which is right only while its entries stand in the order of the enum
// values; the static_assert above stops the build otherwise. The operation must be below
// kOperationCount.
const char* nameOf(Operation operation) { return kOperationNames[size_t(operation)].name; }

std::optional<Operation> operationNamed(const std::string& name) {
    for (const auto& entry : kOperationNames) {
        if (name == entry.name) return entry.operation;
    }
    return std::nullopt;
}

namespace {

// Folds only A to Z, so bytes of non-ASCII UTF-8 names must match exactly. The four-iterator
// std::equal also compares lengths, so a name never matches a mere prefix of itself.
bool equalIgnoringAsciiCase(std::string_view a, std::string_view b) {
    const auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : char(c); };
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [&](char x, char y) { return lower(x) == lower(y); });
}

// The name `component` has in `folder` on a drive that folds case: that of the entry it matches,
// or its own when there is none.
std::string nameInFolder(const fs::path& folder, const std::string& component) {
    std::error_code error;
    // An exact match wins over a folded one. This matters on a host that tells case apart, where
    // "Song" and "song" can both exist and the scan below would return whichever came first.
    if (fs::exists(folder / component, error)) return component;
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        std::string name = entry.path().filename().native();
        if (equalIgnoringAsciiCase(name, component)) return name;
    }
    return component;
}

// The kind a request counts as; nothing for one that goes on with an operation begun before
// (transfer data and end, a listing's later batches).
std::optional<Operation> operationOf(const Message& request) {
    switch (Op(request.op)) {
        case Op::DriveList: return Operation::DriveList;
        case Op::ListFolder: {
            ByteReader reader(request.body);
            // Read only to step over the path, since the index of the first entry follows it. An
            // index of 0, or one that is missing, counts as a new listing; 40, say, is a later
            // batch and counts as nothing.
            reader.text();
            const auto first = reader.u32();
            if (first && *first > 0) return std::nullopt;
            return Operation::Listing;
        }
        case Op::SendBegin: return Operation::Send;
        case Op::ReceiveBegin: return Operation::Receive;
        case Op::Delete: return Operation::Delete;
        case Op::MakeFolder: return Operation::MakeFolder;
        case Op::Install: return Operation::Install;
        case Op::MsdModeOff: return Operation::MsdModeOff;
        case Op::ModelName: return Operation::ModelName;
        case Op::ModelVersion: return Operation::ModelVersion;
        case Op::SerialNumber: return Operation::SerialNumber;
        case Op::Abort: return Operation::Abort;
        default: return std::nullopt;
    }
}

}  // namespace

std::vector<SimulatedDrive> KeyboardSimulator::defaultDrives() {
    return {{0x55, 0x00, "USER", "USER:", "USER", 64u << 20},
            {kDriveTypeExpansion, 0x01, "EXPANSION", "I:", "EXPANSION", 64u << 20}};
}

KeyboardSimulator::KeyboardSimulator(Options options) : options_(std::move(options)) {
    // These overloads throw when a folder can't be made, so a keyboard that has been constructed
    // has its drive folders and the scratch folder in place.
    for (const auto& drive : options_.drives) fs::create_directories(options_.root / drive.folder);
    fs::create_directories(options_.root / ".incoming");
}

KeyboardSimulator::~KeyboardSimulator() {
    std::lock_guard lock(heldMutex_);
    // held_ is shared by all keyboards, so only the entries this one put there are taken out.
    // Erasing by iterator removes one entry even when another keyboard holds the same sequence
    // number.
    for (const auto held : withheld_) held_.erase(held);
}

// Takes the lock because run reads both strings under it, possibly while a session is answering on
// another thread.
void KeyboardSimulator::setIdentity(std::string serialNumber, std::string version) {
    std::lock_guard lock(mutex_);
    options_.serialNumber = std::move(serialNumber);
    options_.version = std::move(version);
}

// Only hands out a path and creates nothing: sendBegin opens it as a file, the pack staging gets
// it as its own place. The counter only goes up, so no two callers of one keyboard share a path.
// It locks mutex_, so callers ask for the path before they take that lock.
fs::path KeyboardSimulator::scratchFolder() {
    std::lock_guard lock(mutex_);
    return options_.root / ".incoming" / std::to_string(nextTemp_++);
}

// Remembers a pack taken apart on arrival, together with the size and write time of the file it
// came from, which takeStaged compares later. The file must already be at its final path.
void KeyboardSimulator::keepStaged(const fs::path& file, std::unique_ptr<PackStaging> staging) {
    std::error_code sizeError;
    std::error_code timeError;
    Staged staged{std::move(staging), fs::file_size(file, sizeError), fs::last_write_time(file, timeError)};
    std::lock_guard lock(mutex_);
    // Erased first because emplace leaves an existing entry alone, which would keep the staging of
    // the previous file. If the size or time can't be read, nothing is kept and the install takes
    // the file apart itself.
    staged_.erase(file);
    if (!sizeError && !timeError && staged.staging) staged_.emplace(file, std::move(staged));
}

// Hands the staging over and forgets it, whether or not it still fits the file. A second install
// of the same file therefore gets null here and goes through stagePackFile.
std::unique_ptr<PackStaging> KeyboardSimulator::takeStaged(const fs::path& file) {
    std::lock_guard lock(mutex_);
    auto found = staged_.find(file);
    if (found == staged_.end()) return nullptr;
    Staged staged = std::move(found->second);
    staged_.erase(found);
    // A file changed since it arrived (written on the drive directly) is taken apart again.
    std::error_code sizeError;
    std::error_code timeError;
    const bool same = fs::file_size(file, sizeError) == staged.size &&
                      fs::last_write_time(file, timeError) == staged.written;
    if (!same || sizeError || timeError) return nullptr;
    return std::move(staged.staging);
}

void KeyboardSimulator::forgetStagedBelow(const fs::path& path) {
    std::lock_guard lock(mutex_);
    std::erase_if(staged_, [&](const auto& entry) {
        // Compares whole path components, not characters: forgetting "USER/a" also drops "USER/a"
        // itself and "USER/a/b", but leaves "USER/ab". The match holds when every component of the
        // given path has been used up.
        const auto mismatch = std::mismatch(path.begin(), path.end(), entry.first.begin(), entry.first.end());
        return mismatch.first == path.end();
    });
}

// Arms a fault and starts the count of data messages anew. With 2, two data messages pass and the
// next request of whatever kind meets the fault; with 0 it is the very next request.
void KeyboardSimulator::setFault(Fault fault, int afterDataMessages) {
    std::lock_guard lock(mutex_);
    fault_ = fault;
    faultAfter_ = afterDataMessages;
    dataMessages_ = 0;
}

// Next queues a behaviour for a single call, and several queue up in order. Otherwise the
// behaviour replaces the standing one, which lasts until it is replaced or clearScripts is called.
void KeyboardSimulator::script(Operation operation, Behaviour behaviour, Calls calls) {
    std::lock_guard lock(scriptMutex_);
    Script& script = scripts_[size_t(operation)];
    if (calls == Calls::Next) {
        script.next.push_back(behaviour);
    } else {
        script.every = behaviour;
    }
}

void KeyboardSimulator::clearScripts() {
    std::lock_guard lock(scriptMutex_);
    scripts_ = {};
}

Behaviour KeyboardSimulator::scripted(Operation operation) {
    std::lock_guard lock(scriptMutex_);
    Script& script = scripts_[size_t(operation)];
    // Queued behaviours are used up before the standing one applies; with neither, the default
    // Behaviour lets the request run normally.
    if (!script.next.empty()) {
        Behaviour behaviour = script.next.front();
        script.next.pop_front();
        return behaviour;
    }
    return script.every.value_or(Behaviour{});
}

uint64_t KeyboardSimulator::waitGeneration() {
    std::lock_guard lock(scriptMutex_);
    return waitGeneration_;
}

std::multiset<uint32_t> KeyboardSimulator::heldReplies() {
    std::lock_guard lock(heldMutex_);
    return held_;
}

// Waits out a scripted delay, or less when interruptWaits is called. The caller reads `counted`
// from waitGeneration when it starts on the request, so an interrupt that comes before the wait
// begins still ends it at once. An interrupted wait just returns, and the request goes on as if
// the delay had passed.
void KeyboardSimulator::pause(std::chrono::milliseconds delay, uint64_t counted,
                              std::optional<uint32_t> held) {
    if (delay <= std::chrono::milliseconds(0)) return;
    // Shows the wait to observers for as long as it lasts: pausing_ counts it, and held_ lists its
    // sequence number if it has one. The destructor undoes both however the function is left,
    // including by an exception from options_.wait.
    struct Pausing {
        std::atomic<int>& own;
        std::optional<std::multiset<uint32_t>::iterator> held;
        Pausing(std::atomic<int>& keyboard, std::optional<uint32_t> seq) : own(keyboard) {
            ++own;
            if (!seq) return;
            std::lock_guard lock(heldMutex_);
            // The iterator is kept because multiset iterators survive other insertions and
            // erasures, and because erasing by value would also remove equal numbers held by
            // others.
            held = held_.insert(*seq);
        }
        ~Pausing() {
            if (held) {
                std::lock_guard lock(heldMutex_);
                held_.erase(*held);
            }
            --own;
        }
    } pausing(pausing_, held);
    if (options_.wait) return options_.wait(delay);
    std::unique_lock lock(scriptMutex_);
    // The predicate is tested before sleeping and after each wake, so spurious wakeups don't cut
    // the delay short and an earlier interrupt isn't missed.
    waitWake_.wait_for(lock, delay, [&] { return waitGeneration_ != counted; });
}

// Unlike the entry made by pause, this one stays until the keyboard is destroyed, since a withheld
// reply is never sent. The iterator is saved for the destructor.
void KeyboardSimulator::withhold(uint32_t seq) {
    std::lock_guard lock(heldMutex_);
    withheld_.push_back(held_.insert(seq));
}

void KeyboardSimulator::interruptWaits() {
    {
        // The generation changes under the lock that the waiters test it with; otherwise a waiter
        // could check the old value, miss the notification and sleep out its full delay.
        std::lock_guard lock(scriptMutex_);
        ++waitGeneration_;
    }
    waitWake_.notify_all();
}

std::vector<std::string> KeyboardSimulator::installedPacks() const {
    std::lock_guard lock(mutex_);
    return installed_;
}

std::optional<Fault> KeyboardSimulator::faultFor(const Message& request) {
    std::lock_guard lock(mutex_);
    const bool data = request.op == uint8_t(Op::SendData) || request.op == uint8_t(Op::ReceiveData);
    // Checked before counting, so a request that meets the fault does not add to the count.
    // LoseOneReply disarms itself as it is returned; the other faults stay until setFault is
    // called again.
    if (fault_ != Fault::None && dataMessages_ >= faultAfter_) {
        return fault_ == Fault::LoseOneReply ? std::exchange(fault_, Fault::None) : fault_;
    }
    if (data) ++dataMessages_;
    return std::nullopt;
}

const SimulatedDrive* KeyboardSimulator::driveOf(const std::string& keyboardPath) const {
    // The drive is everything up to and including the first colon, compared exactly and with case:
    // "USER:/a/b" gives "USER:". A path without a colon belongs to no drive. The pointer returned
    // refers into options_.drives.
    const size_t colon = keyboardPath.find(':');
    if (colon == std::string::npos) return nullptr;
    const std::string prefix = keyboardPath.substr(0, colon + 1);
    for (const auto& drive : options_.drives) {
        if (drive.path == prefix) return &drive;
    }
    return nullptr;
}

// Keyboard paths are "<drive>:/<folder>/<name>". They are confined to the drive's folder: a
// component "." or ".." or one with a NUL is refused, never resolved. On a drive that folds case
// each component takes the name of the entry it matches.
std::variant<fs::path, int32_t> KeyboardSimulator::resolve(const std::string& keyboardPath) const {
    const SimulatedDrive* drive = driveOf(keyboardPath);
    if (!drive) return result::kInvalidPath;
    fs::path local = options_.root / drive->folder;
    // Empty components are skipped, so leading, doubled and trailing slashes do no harm:
    // "USER:/A//b/" leaves "/A//b/", which yields A and b below the drive's folder. "USER:" alone
    // resolves to the folder itself.
    const std::string rest = keyboardPath.substr(drive->path.size());
    size_t start = 0;
    while (start <= rest.size()) {
        size_t end = rest.find('/', start);
        if (end == std::string::npos) end = rest.size();
        const std::string component = rest.substr(start, end - start);
        if (component == "." || component == ".." || component.find('\0') != std::string::npos) {
            return result::kInvalidPath;
        }
        // Folding goes level by level, because each lookup needs the real name of the folder
        // above. A component that matches nothing keeps its spelling, which is how a new file or
        // folder gets its name.
        if (!component.empty()) local /= drive->foldsCase ? nameInFolder(local, component) : component;
        start = end + 1;
    }
    return local;
}

std::optional<fs::path> KeyboardSimulator::localPath(const std::string& keyboardPath) const {
    auto resolved = resolve(keyboardPath);
    if (auto* path = std::get_if<fs::path>(&resolved)) return *path;
    return std::nullopt;
}

// Adds up the regular files at all depths on every call; folders count as nothing. The scratch
// folder lies beside the default drives' folders, so unfinished uploads don't count towards them.
uint64_t KeyboardSimulator::usedBytes(const SimulatedDrive& drive) const {
    uint64_t used = 0;
    std::error_code error;
    for (const auto& entry : fs::recursive_directory_iterator(options_.root / drive.folder, error)) {
        if (entry.is_regular_file(error)) used += entry.file_size(error);
    }
    return used;
}

KeyboardSimulator::Session::~Session() {
    dropUpload();
    dropDownload();
}

// Ends an unfinished upload and leaves no temporary file behind. uploadTarget_ doubles as the sign
// that an upload is under way, so calling this with none is harmless.
void KeyboardSimulator::Session::dropUpload() {
    uploadPack_.reset();
    if (!uploadTarget_) return;
    // Closed before removal, as some systems refuse to delete a file that is still open.
    upload_.close();
    std::error_code ignored;
    fs::remove(uploadTemp_, ignored);
    uploadTarget_.reset();
}

void KeyboardSimulator::Session::dropDownload() {
    downloadSource_.reset();
    download_.close();
}

KeyboardSimulator::Session::Outcome KeyboardSimulator::Session::handle(const Message& request,
                                                                      size_t maxBody) {
    // Read before anything else, so that an interrupt arriving at any point in the handling
    // shortens the pause below.
    const uint64_t counted = keyboard_.waitGeneration();
    ++keyboard_.requests_;
    const auto kind = operationOf(request);
    // Repeats are counted too, as this comes before the search of the remembered replies. The
    // counters thus tell how many requests arrived, not how many were carried out.
    if (kind) keyboard_.count(*kind);
    const auto fault = keyboard_.faultFor(request);
    if (fault == Fault::Stall || fault == Fault::Drop) {
        // A drop loses the connection, so the partial upload goes with it. A stall just gives no
        // answer and keeps the upload, which can go on later.
        if (fault == Fault::Drop) dropUpload();
        return {std::nullopt, fault == Fault::Drop};
    }
    // A repeated request (its reply was lost) is answered again, not done again.
    const uint8_t op = uint8_t(request.op | kReplyBit);
    // A repeat is known by its operation and sequence number together. The search runs from the
    // newest reply, so if a number has been used again the latest answer is given.
    auto remembered = std::find_if(replies_.rbegin(), replies_.rend(), [&](const Message& reply) {
        return reply.op == op && reply.seq == request.seq;
    });
    if (remembered == replies_.rend()) {
        // Requests without a kind, such as data pieces and later listing batches, take the default
        // behaviour and use up no queued script.
        const Behaviour behaviour = kind ? keyboard_.scripted(*kind) : Behaviour{};
        // Nothing is run or remembered, so a repeat of this request asks the script again and may
        // be answered then.
        if (behaviour.withhold) {
            keyboard_.withhold(request.seq);
            return {};
        }
        keyboard_.pause(behaviour.delay, counted, request.seq);
        // The request runs only after the pause, so its effects on the drive are delayed too. A
        // scripted code takes the place of run altogether and leaves the drive untouched.
        replies_.push_back({op, request.seq, behaviour.code ? replyBody(*behaviour.code) : run(request, maxBody)});
        if (replies_.size() > kRememberedReplies) replies_.pop_front();
        // Set again after the changes to the queue, which invalidate the iterator found by the
        // search.
        remembered = replies_.rbegin();
    }
    // The request has been carried out and its reply remembered by now; only the reply goes
    // missing. A repeat with the same number then gets the stored answer, so a delete, for
    // example, isn't tried twice.
    if (fault == Fault::LoseOneReply) return {};
    return {*remembered, false};
}

namespace {

Bytes textReply(const std::string& text) {
    ByteWriter writer;
    writer.u32(0).text(text);
    return writer.take();
}

}  // namespace

// Works in two stages. The first switch answers identity, mode and abort requests even while an
// error code is set. Everything else is refused with that code if it isn't 0, and otherwise
// switches msdMode_ on before it is handled.
Bytes KeyboardSimulator::Session::run(const Message& request, size_t maxBody) {
    const auto& options = keyboard_.options_;
    switch (Op(request.op)) {
        case Op::ModelName: return textReply(options.model.name);
        case Op::ModelVersion: {
            std::lock_guard lock(keyboard_.mutex_);
            return textReply(options.version);
        }
        case Op::SerialNumber: {
            std::lock_guard lock(keyboard_.mutex_);
            return textReply(options.serialNumber);
        }
        case Op::MsdModeOff:
            keyboard_.msdMode_ = false;
            return replyBody(result::kSuccess);
        case Op::Abort:
            dropUpload();
            dropDownload();
            return replyBody(result::kSuccess);
        default:
            break;
    }
    if (int32_t code = keyboard_.errorCode_; code != 0) return replyBody(code);
    keyboard_.msdMode_ = true;

    ByteReader reader(request.body);
    // Keeps a path missing from the request (kFailure) apart from one that resolve refuses (its
    // own code). Callers return the code unchanged.
    auto pathOf = [&](const std::optional<std::string>& text) -> std::variant<fs::path, int32_t> {
        if (!text) return result::kFailure;
        return keyboard_.resolve(*text);
    };
    std::error_code error;
    switch (Op(request.op)) {
        case Op::DriveList: {
            std::lock_guard lock(keyboard_.mutex_);
            ByteWriter writer;
            writer.u32(0).u16(uint16_t(options.drives.size()));
            for (const auto& drive : options.drives) {
                // The free space is capped at zero: files put in the folder directly can exceed
                // the capacity, and the unsigned subtraction would otherwise wrap to a huge
                // number.
                const uint64_t used = keyboard_.usedBytes(drive);
                writeDrive(writer, {drive.type, drive.mediaInfo, drive.name, drive.path,
                                    drive.capacity, drive.capacity - std::min(used, drive.capacity)});
            }
            return writer.take();
        }
        case Op::ListFolder: {
            auto folder = pathOf(reader.text());
            // Read before the path is judged, as the fields must be taken from the reader in
            // order.
            const auto first = reader.u32();
            if (auto* code = std::get_if<int32_t>(&folder)) return replyBody(*code);
            if (!first) return replyBody(result::kFailure);
            const fs::path& local = std::get<fs::path>(folder);
            if (!fs::is_directory(local, error)) return replyBody(result::kFolderNotFound);
            std::vector<EntryRecord> entries;
            for (const auto& entry : fs::directory_iterator(local, error)) {
                const bool isFolder = entry.is_directory(error);
                entries.push_back({uint16_t(isFolder ? kEntryIsFolder : 0),
                                   entry.path().filename().native(),
                                   isFolder ? 0 : uint64_t(entry.file_size(error))});
            }
            // Every batch reads the folder afresh, and directory_iterator promises no order.
            // Sorting by name makes `first` mean the same entry from one batch to the next, as
            // long as the folder doesn't change in between.
            std::sort(entries.begin(), entries.end(),
                      [](const auto& a, const auto& b) { return a.name < b.name; });
            // As many entries from `first` on as fit in one message.
            ByteWriter batch;
            uint16_t count = 0;
            // The 10 bytes are the reply's own fields written below: 4 for the result, 4 for the
            // total and 2 for the count.
            size_t budget = maxBody - 10;
            for (size_t i = *first; i < entries.size() && count < 0xFFFF; ++i) {
                if (entrySize(entries[i]) > budget) break;
                budget -= entrySize(entries[i]);
                writeEntry(batch, entries[i]);
                ++count;
            }
            ByteWriter writer;
            // The total covers the whole folder, not this batch, so the program can tell whether
            // to ask for more. With 50 entries and `first` at 40, the total is 50 and the count at
            // most 10.
            writer.u32(0).u32(uint32_t(entries.size())).u16(count).raw(batch.bytes());
            return writer.take();
        }
        case Op::SendBegin: return sendBegin(reader);
        case Op::SendData: return sendData(reader);
        case Op::SendEnd: return sendEnd(reader);
        case Op::ReceiveBegin: return receiveBegin(reader);
        case Op::ReceiveData: return receiveData(reader, maxBody);
        case Op::Delete: {
            auto target = pathOf(reader.text());
            const auto isFile = reader.u8();
            if (auto* code = std::get_if<int32_t>(&target)) return replyBody(*code);
            if (!isFile) return replyBody(result::kFailure);
            const fs::path& local = std::get<fs::path>(target);
            // Done before the lock is taken because it locks mutex_ itself. If the delete then
            // fails, all that is lost is the prepared staging, and an install takes the file apart
            // again.
            keyboard_.forgetStagedBelow(local);
            std::lock_guard lock(keyboard_.mutex_);
            if (*isFile) {
                if (!fs::is_regular_file(local, error)) return replyBody(result::kFileNotFound);
                fs::remove(local, error);
            } else {
                if (!fs::is_directory(local, error)) return replyBody(result::kFolderNotFound);
                // A drive's own folder stays.
                for (const auto& drive : options.drives) {
                    // Compares what the paths refer to rather than how they are spelled. "USER:/"
                    // resolves to such a folder and is refused, where remove_all would take the
                    // whole drive away.
                    if (fs::equivalent(local, options.root / drive.folder, error)) {
                        return replyBody(result::kInvalidPath);
                    }
                }
                fs::remove_all(local, error);
            }
            return replyBody(error ? result::kFailure : result::kSuccess);
        }
        case Op::MakeFolder: {
            auto target = pathOf(reader.text());
            if (auto* code = std::get_if<int32_t>(&target)) return replyBody(*code);
            const fs::path& local = std::get<fs::path>(target);
            // Makes one level only: the parent must exist already. A folder that is there already
            // counts as success, since create_directory reports no error for it.
            if (!fs::is_directory(local.parent_path(), error)) {
                return replyBody(result::kFolderNotFound);
            }
            fs::create_directory(local, error);
            return replyBody(error ? result::kFailure : result::kSuccess);
        }
        case Op::Install: {
            auto text = reader.text();
            auto target = pathOf(text);
            if (auto* code = std::get_if<int32_t>(&target)) return replyBody(*code);
            const fs::path& local = std::get<fs::path>(target);
            if (!fs::is_regular_file(local, error)) return replyBody(result::kFileNotFound);
            // A pack install file is applied; any other file is only taken note of. One that came
            // by a transfer was taken apart on arrival.
            auto staging = keyboard_.takeStaged(local);
            if (!staging) {
                Bytes head(4);
                std::ifstream(local, std::ios::binary).read(reinterpret_cast<char*>(head.data()), 4);
                // Staging comes before the lock, because scratchFolder takes the same one. A file
                // without the pack's opening bytes leaves `staging` null.
                if (looksLikePackFile(head)) staging = stagePackFile(local, keyboard_.scratchFolder());
            }
            std::lock_guard lock(keyboard_.mutex_);
            if (staging) {
                // driveOf can't return null here, as resolve has already found the drive for this
                // text. The pack's own paths are then resolved on the drive it was installed from,
                // under the same rules as request paths.
                const std::string drive = keyboard_.driveOf(*text)->path;
                const int32_t code = staging->apply(local, [&](const std::string& below) {
                    return keyboard_.localPath(drive + below);
                });
                if (code != result::kSuccess) return replyBody(code);
            }
            // Records the path as the request spelled it, once per install, so repeats appear
            // again. A pack that failed to apply has returned before this.
            keyboard_.installed_.push_back(*text);
            return replyBody(result::kSuccess);
        }
        default:
            return replyBody(result::kFailure);
    }
}

Bytes KeyboardSimulator::Session::sendBegin(ByteReader& reader) {
    auto text = reader.text();
    const auto size = reader.u64();
    if (!text || !size) return replyBody(result::kFailure);
    auto target = keyboard_.resolve(*text);
    if (auto* code = std::get_if<int32_t>(&target)) return replyBody(*code);
    const fs::path& local = std::get<fs::path>(target);
    std::error_code error;
    if (!fs::is_directory(local.parent_path(), error) || local == local.parent_path()) {
        return replyBody(result::kFolderNotFound);
    }
    // Also catches a path that names the drive itself, since that resolves to an existing folder.
    if (fs::is_directory(local, error)) return replyBody(result::kInvalidPath);
    {
        // The lock ends with this block, before scratchFolder takes it again. A file about to be
        // replaced still counts as used, since it stays in place until the transfer ends.
        std::lock_guard lock(keyboard_.mutex_);
        const SimulatedDrive& drive = *keyboard_.driveOf(*text);
        const uint64_t used = keyboard_.usedBytes(drive);
        if (used + *size > drive.capacity) return replyBody(result::kStorageFull);
    }
    // Comes after the checks, so a refused request leaves an upload already under way as it was;
    // an accepted one replaces it.
    dropUpload();
    uploadTemp_ = keyboard_.scratchFolder();
    upload_ = std::ofstream(uploadTemp_, std::ios::binary | std::ios::trunc);
    if (!upload_) return replyBody(result::kFailure);
    // Set only once the temporary file is open, because sendData and sendEnd take it as leave to
    // go on.
    uploadTarget_ = local;
    uploadSize_ = *size;
    uploadDone_ = 0;
    uploadCrc_ = 0;
    return replyBody(result::kSuccess);
}

// Pieces are taken in order of their offsets. A piece after a gap (one before it was lost on the
// way) is not taken, and one the keyboard holds already is not written twice; either way the
// reply says how far the keyboard has the file, and the program sends again from there.
Bytes KeyboardSimulator::Session::sendData(ByteReader& reader) {
    const auto offset = reader.u64();
    if (!offset || !uploadTarget_) return replyBody(result::kOutOfSequence);
    auto data = reader.restView();
    if (*offset + data.size() > uploadSize_) return replyBody(result::kOutOfSequence);
    // With 100 bytes held, a piece of 50 at offset 80 reaches 130, so its first 20 are skipped and
    // 30 written. A piece at 120 leaves a gap and one of 20 at 80 brings nothing new; both are
    // answered with 100.
    if (*offset <= uploadDone_ && *offset + data.size() > uploadDone_) {
        data = data.subspan(size_t(uploadDone_ - *offset));
        upload_.write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
        if (!upload_) return replyBody(result::kFailure);
        // A pack install file is taken apart as it comes; one it refuses is refused at install.
        if (uploadDone_ == 0 && looksLikePackFile(data)) uploadPack_ = std::make_unique<PackStaging>(keyboard_.scratchFolder());
        // A refused pack ends only the staging; the bytes are still stored and the transfer goes
        // on as for any other file.
        if (uploadPack_ && !uploadPack_->feed(data)) uploadPack_.reset();
        uploadCrc_ = crc32(data, uploadCrc_);
        uploadDone_ += data.size();
    }
    ByteWriter writer;
    writer.u32(result::kSuccess).u64(uploadDone_);
    return writer.take();
}

Bytes KeyboardSimulator::Session::sendEnd(ByteReader& reader) {
    const auto crc = reader.u32();
    if (!uploadTarget_) return replyBody(result::kOutOfSequence);
    // An empty file needs no data piece: both counts are 0 and the checksum sent must be 0, the
    // starting value. A transfer ended early is thrown away, not resumed.
    if (!crc || uploadDone_ != uploadSize_) {
        dropUpload();
        return replyBody(result::kOutOfSequence);
    }
    if (*crc != uploadCrc_) {
        dropUpload();
        return replyBody(result::kChecksumMismatch);
    }
    // Closing writes out what is still buffered, so the file is complete before it moves to its
    // final name. Until the rename, the target keeps its old content.
    upload_.close();
    std::error_code error;
    keyboard_.forgetStagedBelow(*uploadTarget_);
    fs::rename(uploadTemp_, *uploadTarget_, error);
    if (!error && uploadPack_ && uploadPack_->finish() == result::kSuccess) {
        // Has to follow the rename, as keepStaged reads the size and time of the file at its
        // target path.
        keyboard_.keepStaged(*uploadTarget_, std::move(uploadPack_));
    }
    uploadPack_.reset();
    uploadTarget_.reset();
    return replyBody(error ? result::kFailure : result::kSuccess);
}

Bytes KeyboardSimulator::Session::receiveBegin(ByteReader& reader) {
    auto text = reader.text();
    if (!text) return replyBody(result::kFailure);
    auto source = keyboard_.resolve(*text);
    if (auto* code = std::get_if<int32_t>(&source)) return replyBody(*code);
    const fs::path& local = std::get<fs::path>(source);
    std::error_code error;
    if (!fs::is_regular_file(local, error)) return replyBody(result::kFileNotFound);
    // Reads the whole file up front, so that the size and checksum go out before the data and the
    // program can check what it receives. downloadSize_ keeps this size for the limits in
    // receiveData.
    const auto content = fileCrc(local);
    if (!content) return replyBody(result::kFailure);
    dropDownload();
    downloadSource_ = local;
    download_ = std::ifstream(local, std::ios::binary);
    downloadSize_ = content->first;
    ByteWriter writer;
    writer.u32(0).u64(content->first).u32(content->second);
    return writer.take();
}

// The piece asked for, whole: as many bytes as asked, or up to the end of the file.
Bytes KeyboardSimulator::Session::receiveData(ByteReader& reader, size_t maxBody) {
    const auto offset = reader.u64();
    const auto max = reader.u32();
    // An offset at or past the end is refused, which also keeps the subtraction below from
    // wrapping. An empty file therefore has no piece to ask for.
    if (!offset || !max || !downloadSource_ || *offset >= downloadSize_) return replyBody(result::kOutOfSequence);
    // The 4 bytes taken off are the result code at the front of the body. For a file of 1000
    // bytes, asking for 512 at offset 900 gives 100, if maxBody allows that much.
    const size_t length = size_t(std::min<uint64_t>({*max, maxBody - 4, downloadSize_ - *offset}));
    Bytes body(4 + length);
    // A failed read leaves the stream in a state where seeking and reading do nothing, so it is
    // cleared each time. Every request seeks for itself, so pieces can be asked for again or out
    // of order.
    download_.clear();
    download_.seekg(std::streamoff(*offset));
    download_.read(reinterpret_cast<char*>(body.data() + 4), std::streamsize(length));
    // Fewer bytes than planned means the file no longer has the size found by receiveBegin, so no
    // partial piece is sent.
    if (size_t(download_.gcount()) != length) return replyBody(result::kFailure);
    return body;  // result 0, then the data
}

std::optional<EffectParameterChange> readEffectParameterChange(std::span<const uint8_t> message) {
    static constexpr std::array<uint8_t, 9> kHeader = {0xF0, 0x43, 0x73, 0x01, 0x51, 0x08, 0x00, 0x12, 0x03};
    // Accepts 12 or 13 bytes: the 9 of the header, then the parameter, one or two value bytes and
    // the closing 0xF7.
    if (message.size() < kHeader.size() + 3 || message.size() > kHeader.size() + 4 ||
        !std::equal(kHeader.begin(), kHeader.end(), message.begin()) || message.back() != 0xF7) {
        return std::nullopt;
    }
    const auto data = message.subspan(kHeader.size(), message.size() - kHeader.size() - 1);
    if (std::any_of(data.begin(), data.end(), [](uint8_t byte) { return byte >= 0x80; })) return std::nullopt;
    // The two-byte form: 7-bit groups, the one way every value up to 0x3FFF can be carried.
    const int value = data.size() == 3 ? data[1] << 7 | data[2] : data[1];
    return EffectParameterChange{data[0], value};
}

// Returns the last value received; nothing means that no change has come for this parameter, which
// is different from a value of 0.
std::optional<int> KeyboardSimulator::effectParameter(int parameter) const {
    const std::lock_guard lock(mutex_);
    const auto found = effectParameters_.find(parameter);
    if (found == effectParameters_.end()) return std::nullopt;
    return found->second;
}

std::vector<Bytes> KeyboardSimulator::handleMidi(Session& session, std::span<const uint8_t> message,
                                                 bool& drop) {
    drop = false;
    // Handled before faults, counts and scripts, so a parameter change neither meets nor uses up
    // any of them.
    if (const auto change = readEffectParameterChange(message)) {
        const std::lock_guard lock(mutex_);
        effectParameters_[change->parameter] = change->value;
        return {};  // a parameter change is not answered
    }
    if (isIdentityRequest(message)) {
        const uint64_t counted = waitGeneration();
        count(Operation::Identity);
        Message probe{};  // the identity exchange stalls and drops with the rest
        if (auto fault = faultFor(probe)) {
            drop = *fault == Fault::Drop;
            return {};
        }  // a lost reply is lost here too
        const Behaviour behaviour = scripted(Operation::Identity);
        // An identity request has no sequence number, so it doesn't show in heldReplies, neither
        // when withheld here nor while paused below.
        if (behaviour.withhold) return {};
        pause(behaviour.delay, counted);
        return {identityReply(options_.model.familyLow, options_.model.familyHigh,
                              options_.model.memberCode, {1, 0, 0, 0})};
    }
    if (!sysex::isFileProtocol(message)) return {};
    auto request = sysex::decode(message);
    if (!request) return {};  // damaged: the program asks again
    auto outcome = session.handle(*request, sysex::kMaxBody);
    // Passed on even when there is no reply, since a drop comes without one and the caller has to
    // end the connection.
    drop = outcome.drop;
    if (!outcome.reply) return {};
    return {sysex::encode(*outcome.reply)};
}

}  // namespace crateloom::tools
