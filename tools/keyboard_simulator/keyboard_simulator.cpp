#include "tools/keyboard_simulator/keyboard_simulator.h"

#include <algorithm>
#include <fstream>
#include <utility>

#include "tools/keyboard_simulator/pack_install.h"

namespace crateloom::tools {

namespace fs = std::filesystem;
using namespace connection;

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

const char* nameOf(Operation operation) { return kOperationNames[size_t(operation)].name; }

std::optional<Operation> operationNamed(const std::string& name) {
    for (const auto& entry : kOperationNames) {
        if (name == entry.name) return entry.operation;
    }
    return std::nullopt;
}

namespace {

// The kind a request counts as; nothing for one that goes on with an operation begun before
// (transfer data and end, a listing's later batches) and for abort.
std::optional<Operation> operationOf(const Message& request) {
    switch (Op(request.op)) {
        case Op::DriveList: return Operation::DriveList;
        case Op::ListFolder: {
            ByteReader reader(request.body);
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
        default: return std::nullopt;
    }
}

}  // namespace

std::vector<SimulatedDrive> KeyboardSimulator::defaultDrives() {
    return {{0x55, 0x00, "USER", "USER:", "USER", 64u << 20},
            {kDriveTypeExpansion, 0x01, "EXPANSION", "I:", "EXPANSION", 64u << 20}};
}

KeyboardSimulator::KeyboardSimulator(Options options) : options_(std::move(options)) {
    for (const auto& drive : options_.drives) fs::create_directories(options_.root / drive.folder);
    fs::create_directories(options_.root / ".incoming");
}

void KeyboardSimulator::setFault(Fault fault, int afterDataMessages) {
    std::lock_guard lock(mutex_);
    fault_ = fault;
    faultAfter_ = afterDataMessages;
    dataMessages_ = 0;
}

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
    if (!script.next.empty()) {
        Behaviour behaviour = script.next.front();
        script.next.pop_front();
        return behaviour;
    }
    return script.every.value_or(Behaviour{});
}

void KeyboardSimulator::pause(std::chrono::milliseconds delay) {
    if (delay <= std::chrono::milliseconds(0)) return;
    if (options_.wait) return options_.wait(delay);
    std::unique_lock lock(scriptMutex_);
    const uint64_t generation = waitGeneration_;
    waitWake_.wait_for(lock, delay, [&] { return waitGeneration_ != generation; });
}

void KeyboardSimulator::interruptWaits() {
    {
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
    if (fault_ != Fault::None && dataMessages_ >= faultAfter_) {
        return fault_ == Fault::LoseOneReply ? std::exchange(fault_, Fault::None) : fault_;
    }
    if (data) ++dataMessages_;
    return std::nullopt;
}

const SimulatedDrive* KeyboardSimulator::driveOf(const std::string& keyboardPath) const {
    const size_t colon = keyboardPath.find(':');
    if (colon == std::string::npos) return nullptr;
    const std::string prefix = keyboardPath.substr(0, colon + 1);
    for (const auto& drive : options_.drives) {
        if (drive.path == prefix) return &drive;
    }
    return nullptr;
}

// Keyboard paths are "<drive>:/<folder>/<name>". They are confined to the drive's folder: a
// component "." or ".." or one with a NUL is refused, never resolved.
std::variant<fs::path, int32_t> KeyboardSimulator::resolve(const std::string& keyboardPath) const {
    const SimulatedDrive* drive = driveOf(keyboardPath);
    if (!drive) return result::kInvalidPath;
    fs::path local = options_.root / drive->folder;
    const std::string rest = keyboardPath.substr(drive->path.size());
    size_t start = 0;
    while (start <= rest.size()) {
        size_t end = rest.find('/', start);
        if (end == std::string::npos) end = rest.size();
        const std::string component = rest.substr(start, end - start);
        if (component == "." || component == ".." || component.find('\0') != std::string::npos) {
            return result::kInvalidPath;
        }
        if (!component.empty()) local /= component;
        start = end + 1;
    }
    return local;
}

std::optional<fs::path> KeyboardSimulator::localPath(const std::string& keyboardPath) const {
    auto resolved = resolve(keyboardPath);
    if (auto* path = std::get_if<fs::path>(&resolved)) return *path;
    return std::nullopt;
}

uint64_t KeyboardSimulator::usedBytes(const SimulatedDrive& drive) const {
    uint64_t used = 0;
    std::error_code error;
    for (const auto& entry : fs::recursive_directory_iterator(options_.root / drive.folder, error)) {
        if (entry.is_regular_file(error)) used += entry.file_size(error);
    }
    return used;
}

KeyboardSimulator::Session::~Session() { dropUpload(); }

void KeyboardSimulator::Session::dropUpload() {
    if (!uploadTarget_) return;
    upload_.close();
    std::error_code ignored;
    fs::remove(uploadTemp_, ignored);
    uploadTarget_.reset();
}

KeyboardSimulator::Session::Outcome KeyboardSimulator::Session::handle(const Message& request,
                                                                      size_t maxBody) {
    ++keyboard_.requests_;
    const auto kind = operationOf(request);
    if (kind) keyboard_.count(*kind);
    const auto fault = keyboard_.faultFor(request);
    if (fault == Fault::Stall || fault == Fault::Drop) {
        if (fault == Fault::Drop) dropUpload();
        return {std::nullopt, fault == Fault::Drop};
    }
    // A repeated request (its reply was lost) is answered again, not done again.
    if (lastOp_ != request.op || lastSeq_ != request.seq) {
        const Behaviour behaviour = kind ? keyboard_.scripted(*kind) : Behaviour{};
        if (behaviour.withhold) return {};
        keyboard_.pause(behaviour.delay);
        lastReply_ = behaviour.code ? replyBody(*behaviour.code) : run(request, maxBody);
        lastOp_ = request.op;
        lastSeq_ = request.seq;
    }
    if (fault == Fault::LoseOneReply) return {};
    return {Message{uint8_t(request.op | kReplyBit), request.seq, lastReply_}, false};
}

namespace {

Bytes textReply(const std::string& text) {
    ByteWriter writer;
    writer.u32(0).text(text);
    return writer.take();
}

}  // namespace

Bytes KeyboardSimulator::Session::run(const Message& request, size_t maxBody) {
    const auto& options = keyboard_.options_;
    switch (Op(request.op)) {
        case Op::ModelName: return textReply(options.model.name);
        case Op::ModelVersion: return textReply(options.version);
        case Op::SerialNumber: return textReply(options.serialNumber);
        case Op::MsdModeOff:
            keyboard_.msdMode_ = false;
            return replyBody(result::kSuccess);
        case Op::Abort:
            dropUpload();
            downloadSource_.reset();
            download_.close();
            return replyBody(result::kSuccess);
        default:
            break;
    }
    if (int32_t code = keyboard_.errorCode_; code != 0) return replyBody(code);
    keyboard_.msdMode_ = true;

    ByteReader reader(request.body);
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
                const uint64_t used = keyboard_.usedBytes(drive);
                writeDrive(writer, {drive.type, drive.mediaInfo, drive.name, drive.path,
                                    drive.capacity, drive.capacity - std::min(used, drive.capacity)});
            }
            return writer.take();
        }
        case Op::ListFolder: {
            auto folder = pathOf(reader.text());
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
            std::sort(entries.begin(), entries.end(),
                      [](const auto& a, const auto& b) { return a.name < b.name; });
            // As many entries from `first` on as fit in one message.
            ByteWriter batch;
            uint16_t count = 0;
            size_t budget = maxBody - 10;
            for (size_t i = *first; i < entries.size() && count < 0xFFFF; ++i) {
                if (entrySize(entries[i]) > budget) break;
                budget -= entrySize(entries[i]);
                writeEntry(batch, entries[i]);
                ++count;
            }
            ByteWriter writer;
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
            std::lock_guard lock(keyboard_.mutex_);
            if (*isFile) {
                if (!fs::is_regular_file(local, error)) return replyBody(result::kFileNotFound);
                fs::remove(local, error);
            } else {
                if (!fs::is_directory(local, error)) return replyBody(result::kFolderNotFound);
                // A drive's own folder stays.
                for (const auto& drive : options.drives) {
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
            std::lock_guard lock(keyboard_.mutex_);
            // A pack install file is applied; any other file is only taken note of.
            Bytes head(4);
            std::ifstream(local, std::ios::binary).read(reinterpret_cast<char*>(head.data()), 4);
            if (looksLikePackFile(head)) {
                const std::string drive = keyboard_.driveOf(*text)->path;
                const int32_t code = applyPackFile(local, options.root / ".incoming",
                                                   [&](const std::string& below) {
                                                       return keyboard_.localPath(drive + below);
                                                   });
                if (code != result::kSuccess) return replyBody(code);
            }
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
    if (fs::is_directory(local, error)) return replyBody(result::kInvalidPath);
    {
        std::lock_guard lock(keyboard_.mutex_);
        const SimulatedDrive& drive = *keyboard_.driveOf(*text);
        const uint64_t used = keyboard_.usedBytes(drive);
        if (used + *size > drive.capacity) return replyBody(result::kStorageFull);
        uploadTemp_ = keyboard_.options_.root / ".incoming" /
                      std::to_string(keyboard_.nextTemp_++);
    }
    dropUpload();
    upload_ = std::ofstream(uploadTemp_, std::ios::binary | std::ios::trunc);
    if (!upload_) return replyBody(result::kFailure);
    uploadTarget_ = local;
    uploadSize_ = *size;
    uploadDone_ = 0;
    uploadCrc_ = 0;
    return replyBody(result::kSuccess);
}

Bytes KeyboardSimulator::Session::sendData(ByteReader& reader) {
    const auto offset = reader.u64();
    if (!offset || !uploadTarget_) return replyBody(result::kOutOfSequence);
    const auto data = reader.restView();
    if (*offset != uploadDone_ || data.size() > uploadSize_ - uploadDone_) {
        return replyBody(result::kOutOfSequence);
    }
    upload_.write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
    if (!upload_) return replyBody(result::kFailure);
    uploadCrc_ = crc32(data, uploadCrc_);
    uploadDone_ += data.size();
    return replyBody(result::kSuccess);
}

Bytes KeyboardSimulator::Session::sendEnd(ByteReader& reader) {
    const auto crc = reader.u32();
    if (!uploadTarget_) return replyBody(result::kOutOfSequence);
    if (!crc || uploadDone_ != uploadSize_) {
        dropUpload();
        return replyBody(result::kOutOfSequence);
    }
    if (*crc != uploadCrc_) {
        dropUpload();
        return replyBody(result::kChecksumMismatch);
    }
    upload_.close();
    std::error_code error;
    fs::rename(uploadTemp_, *uploadTarget_, error);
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
    std::ifstream in(local, std::ios::binary);
    const Bytes content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    downloadSource_ = local;
    download_ = std::ifstream(local, std::ios::binary);
    ByteWriter writer;
    writer.u32(0).u64(content.size()).u32(crc32(content));
    return writer.take();
}

Bytes KeyboardSimulator::Session::receiveData(ByteReader& reader, size_t maxBody) {
    const auto offset = reader.u64();
    const auto max = reader.u32();
    if (!offset || !max || !downloadSource_) return replyBody(result::kOutOfSequence);
    download_.clear();
    download_.seekg(std::streamoff(*offset));
    Bytes data(std::min<size_t>(*max, maxBody - 4));
    download_.read(reinterpret_cast<char*>(data.data()), std::streamsize(data.size()));
    data.resize(size_t(std::max<std::streamsize>(0, download_.gcount())));
    if (data.empty()) return replyBody(result::kOutOfSequence);
    return replyBody(result::kSuccess, data);
}

std::vector<Bytes> KeyboardSimulator::handleMidi(Session& session, std::span<const uint8_t> message,
                                                 bool& drop) {
    drop = false;
    if (isIdentityRequest(message)) {
        count(Operation::Identity);
        Message probe{};  // the identity exchange stalls and drops with the rest
        if (auto fault = faultFor(probe)) {
            drop = *fault == Fault::Drop;
            return {};
        }  // a lost reply is lost here too
        const Behaviour behaviour = scripted(Operation::Identity);
        if (behaviour.withhold) return {};
        pause(behaviour.delay);
        return {identityReply(options_.model.familyLow, options_.model.familyHigh,
                              options_.model.memberCode, {1, 0, 0, 0})};
    }
    if (!sysex::isFileProtocol(message)) return {};
    auto request = sysex::decode(message);
    if (!request) return {};  // damaged: the program asks again
    auto outcome = session.handle(*request, sysex::kMaxBody);
    drop = outcome.drop;
    if (!outcome.reply) return {};
    return {sysex::encode(*outcome.reply)};
}

}  // namespace crateloom::tools
