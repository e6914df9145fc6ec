/*
 * Sends the App's calls to the native side over one message channel and turns the replies into
 * typed results. Arguments go out as a keyed map or as an encoded protobuf message, and invoke
 * changes the callback reply into a task that completes or fails. File and drive operations hold
 * lock_ until their reply is there, so they run one at a time; the MIDI, connection, cancel and
 * recommendation calls go out without it. A method that already holds the lock calls invoke
 * directly, not invokeLocked. setController must bind an instance before controller() is used.
 */
#include "app/services/controller.h"

#include <QFile>
#include <QXmlStreamReader>
#include <charconv>
#include <optional>

#include "app/services/analytics.h"
#include "app/services/clock.h"
#include "app/services/installed_lists.h"

namespace app::services {

namespace {

// The elements of an initializer list are const, so each value is copied into the map even when
// the caller moved it into the list.
engine::Value mapOf(std::initializer_list<std::pair<const char*, engine::Value>> entries) {
    engine::ValueMap map;
    for (const auto& [key, value] : entries) map.emplace(engine::Value(key), value);
    return engine::Value(std::move(map));
}

// Argument maps are made outside the coroutines: GCC 12 cannot keep an initializer list in a
// coroutine frame.
engine::Value textArgument(const char* key, std::string value) {
    return mapOf({{key, engine::Value(std::move(value))}});
}
engine::Value networkArguments(std::string ipAddress, int32_t port) {
    return mapOf({{"ipAddress", engine::Value(std::move(ipAddress))}, {"port", engine::Value(port)}});
}
engine::Value recommendArguments(std::string audioPath, std::string modelPath, std::string databasePath) {
    return mapOf({{"audioPath", engine::Value(std::move(audioPath))},
                  {"modelPath", engine::Value(std::move(modelPath))},
                  {"databasePath", engine::Value(std::move(databasePath))}});
}
// Runs before the paths are checked, so an attempt with an empty path is logged too.
void logRecommendation(const std::string& audioPath, const std::string& databasePath, const std::string& modelPath) {
    analytics().log("runRecommendStyle",
                    {{"audioPath", audioPath}, {"databasePath", databasePath}, {"modelPath", modelPath}});
}
engine::Value deleteArguments(std::string targetFilePath, bool isFile) {
    return mapOf({{"targetFilePath", engine::Value(std::move(targetFilePath))}, {"isFile", engine::Value(isFile)}});
}
template <class Message>
engine::Bytes encode(const Message& message) {
    // The buffer is made exactly as long as the message, because the whole of it is sent and spare
    // bytes at the end would be parsed as part of the message.
    engine::Bytes bytes(message.ByteSizeLong());
    if (!message.SerializeToArray(bytes.data(), int(bytes.size()))) {
        throw std::runtime_error("a bridge message could not be encoded");
    }
    return bytes;
}

// Reports a reply of another value type and bytes that do not parse with the same ReplyTypeError,
// naming the method. Protobuf bytes do not carry their message type, so a successful parse is no
// proof of it: Message has to be the type the method really replies with.
template <class Message>
Message decode(const std::string& method, const engine::Value& reply) {
    const auto* bytes = reply.getIf<engine::Bytes>();
    if (!bytes) throw ReplyTypeError(method + ": the reply is not byte data");
    Message message;
    if (!message.ParseFromArray(bytes->data(), int(bytes->size()))) {
        throw ReplyTypeError(method + ": the reply is not a " + Message::descriptor()->name());
    }
    return message;
}

// A hexadecimal size between optional white space; nothing when it is not one or does not fit.
std::optional<int64_t> parseHexSize(QString text) {
    const QByteArray digits = text.trimmed().toLatin1();
    if (digits.isEmpty()) return std::nullopt;
    int64_t value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value, 16);
    // The whole text must be digits: "1F" gives 31, but "0x1F" stops at the "x" and is refused.
    // "-1" parses and is refused as negative, and "8000000000000000" is one above the int64_t
    // maximum, which from_chars reports as an error.
    if (error != std::errc() || end != digits.data() + digits.size() || value < 0) return std::nullopt;
    return value;
}

}  // namespace

// The base class is initialized first, so the text is built before method and code are moved into
// the fields. A call without a handler reads "deleteFile: not-implemented (no handler on the
// native side)"; an empty message leaves out the brackets.
ChannelError::ChannelError(std::string method, std::string code, std::string message)
    : std::runtime_error(method + ": " + code + (message.empty() ? "" : " (" + message + ")")),
      method_(std::move(method)),
      code_(std::move(code)) {}

// Adds the hexadecimal texts of the first "download" and the first "stream" element, wherever they
// stand in the document: "1F" and "10" give 31 + 16 = 47. It works on local state only, which lets
// getTotalWaveSize run it on a worker.
int64_t readWaveCacheSize(const std::string& path) {
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly)) throw WaveCacheError("the wave cache cannot be read: " + path);
    QXmlStreamReader xml(&file);
    // Which of the two elements the reader is inside of (the first of each name only), and how
    // deep below it.
    struct Element {
        explicit Element(const char* elementName) : name(elementName) {}
        const char* name;
        bool found = false;
        bool done = false;
        // Counts the open child elements, so that a child's end tag is not taken for the end of
        // the element itself.
        int depth = 0;
        QString text;
    };
    Element elements[] = {Element("download"), Element("stream")};
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
            case QXmlStreamReader::DTD:
                // Refusing the declaration itself means that no entity defined in the file can
                // supply the text of a size.
                throw WaveCacheError("the wave cache declares a document type");
            case QXmlStreamReader::EntityReference:
                throw WaveCacheError("the wave cache refers to an entity");
            case QXmlStreamReader::StartElement:
                for (Element& element : elements) {
                    // Being inside is tested before the name, so a nested element of the same name
                    // only adds depth. Once an element is done neither branch applies, and a later
                    // one of that name is ignored.
                    if (element.found && !element.done) {
                        ++element.depth;
                    } else if (!element.found && xml.name() == QLatin1String(element.name)) {
                        element.found = true;
                    }
                }
                break;
            case QXmlStreamReader::EndElement:
                for (Element& element : elements) {
                    if (!element.found || element.done) continue;
                    // At depth 0 the end tag is the element's own. For a download element holding
                    // "1" and a child with "F", depth goes 0, 1, 0 before that tag, and the text
                    // is "1F".
                    if (element.depth == 0) {
                        element.done = true;
                    } else {
                        --element.depth;
                    }
                }
                break;
            case QXmlStreamReader::Characters:
                for (Element& element : elements) {
                    // Text is appended because the reader may deliver it in several pieces, for
                    // instance around a child element or a comment.
                    if (element.found && !element.done) element.text += xml.text();
                }
                break;
            default:
                break;
        }
    }
    // atEnd() is also true after a parse error, so the loop ends the same way for broken XML.
    // Checking here, before the elements are looked at, keeps a truncated file from counting as
    // size 0.
    if (xml.hasError()) {
        throw WaveCacheError("the wave cache is not XML: " + xml.errorString().toStdString());
    }
    // A missing element means size 0, whereas one that is present but empty fails in parseHexSize
    // and throws below.
    if (!elements[0].found || !elements[1].found) return 0;
    const auto download = parseHexSize(elements[0].text);
    const auto stream = parseHexSize(elements[1].text);
    if (!download || !stream) throw WaveCacheError("a wave size of the cache is not a 64-bit hexadecimal number");
    int64_t total = 0;
    // Both sizes are at least 0, so the sum can only overflow upwards. A plain signed addition
    // would be undefined in that case.
    if (__builtin_add_overflow(*download, *stream, &total)) {
        throw WaveCacheError("the wave sizes of the cache do not fit in 64 bits together");
    }
    return total;
}

Controller::Controller(engine::BinaryMessenger& messenger) : channel_(messenger, kChannelName) {}

Task<engine::Value> Controller::invoke(std::string method, engine::Value arguments) {
    // Only the reply's handler holds the completer: a reply that can no longer come (the link
    // closed under the call) lets it go, and the call fails instead of waiting for ever.
    Completer<engine::Value> completer;
    // The task has to be taken first, since the next statement moves the completer into the
    // handler.
    auto replied = completer.task();
    channel_.invokeMethod(method, std::move(arguments), [completer = std::move(completer), method](const engine::MethodReply& reply) {
        if (reply.isSuccess()) {
            completer.complete(reply.value);
        } else if (reply.isError()) {
            // The three outcomes of a reply end in a value or a ChannelError. Callers therefore
            // see native errors and a missing handler as exceptions from co_await, not as values
            // to test.
            completer.fail(ChannelError(method, reply.errorCode, reply.errorMessage));
        } else {
            completer.fail(ChannelError(method, "not-implemented", "no handler on the native side"));
        }
    });
    co_return co_await replied;
}

// Calls are made in statements of their own and then awaited: GCC 12 frees the temporaries of a
// co_await expression (the call's by-value arguments among them) wrongly.

Task<engine::Value> Controller::invokeLocked(std::string method, engine::Value arguments) {
    // Keeps the controller, and with it lock_ and channel_, alive while this frame is suspended,
    // even if setController replaces it meanwhile. It is declared before guard and so destroyed
    // after it: the lock is released while its owner still exists. The controller must be owned by
    // a shared_ptr, or shared_from_this() throws.
    const auto self = shared_from_this();
    // Released when this frame ends, before the awaiting caller resumes to decode the reply.
    auto acquiring = lock_.acquire();
    auto guard = co_await acquiring;
    auto call = invoke(std::move(method), std::move(arguments));
    co_return co_await call;
}

// Goes out without the lock, so it does not wait for a running file operation. The reply's value
// is dropped, but a failed call still throws at the co_await; the same holds for the other calls
// here that return nothing.
Task<> Controller::receiveMidiMessage(std::vector<uint8_t> bytes) {
    auto call = invoke("receiveMidiMessage", engine::Value(std::move(bytes)));
    co_await call;
}

Task<> Controller::midiDeviceClosed() {
    auto call = invoke("midiDeviceClosed");
    co_await call;
}

Task<> Controller::sendIdentityRequest() {
    auto call = invoke("sendIdentityRequest");
    co_await call;
}

Task<> Controller::useCable() {
    auto call = invoke("useCable");
    co_await call;
}

Task<> Controller::connectionAndSendIdentityRequestWithNetwork(std::string ipAddress, int32_t port) {
    auto call = invoke("connectionAndSendIdentityRequestWithNetwork", networkArguments(std::move(ipAddress), port));
    co_await call;
}

// Taking the lock here would make the cancel wait until the running locked operation, such as
// sendPackInstallData, had replied.
Task<> Controller::cancelSend() {
    auto call = invoke("cancelSend");
    co_await call;
}

Task<RecommendStyleList> Controller::runRecommendStyle(std::string audioPath, std::string databasePath,
                                                       std::string modelPath) {
    logRecommendation(audioPath, databasePath, modelPath);
    // A download that failed leaves its path empty.
    RecommendStyleList missing;
    // The order decides what is reported when several paths are empty: with neither audio nor
    // database, the result is RECOMMEND_STYLE_AUDIO_UNREADABLE.
    if (audioPath.empty()) missing.set_result(RECOMMEND_STYLE_AUDIO_UNREADABLE);
    else if (databasePath.empty()) missing.set_result(RECOMMEND_STYLE_DATABASE_NOT_DOWNLOADED);
    else if (modelPath.empty()) missing.set_result(RECOMMEND_STYLE_MODEL_NOT_DOWNLOADED);
    // Relies on an untouched message reading as RECOMMEND_STYLE_OK. With another default, the
    // native call would not be made even with all paths present.
    if (missing.result() != RECOMMEND_STYLE_OK) co_return missing;
    // recommendArguments takes the model before the database, the reverse of this method's own
    // parameters. All are strings, so a swap would compile unnoticed.
    auto call = invoke("runRecommendStyle", recommendArguments(audioPath, modelPath, databasePath));
    const auto reply = co_await call;
    co_return decode<RecommendStyleList>("runRecommendStyle", reply);
}

Task<> Controller::sendMsdModeOff() {
    const auto self = shared_from_this();
    // The wait holds the lock: no other file operation starts during it.
    auto acquiring = lock_.acquire();
    auto guard = co_await acquiring;
    auto wait = delay(kMsdModeOffDelay);
    co_await wait;
    // Uses invoke because this frame already holds the lock; acquiring it again through
    // invokeLocked could wait on this very frame.
    auto call = invoke("sendMsdModeOff");
    co_await call;
}

Task<GetDrvInfAryhResult> Controller::getDeviceDriveInfo() {
    auto call = invokeLocked("getDeviceDriveInfo");
    const auto reply = co_await call;
    co_return decode<GetDrvInfAryhResult>("getDeviceDriveInfo", reply);
}

Task<ContentsInfoListWithResultCode> Controller::installedList(std::string method, std::string modelName) {
    // method is copied here, not moved, because decode needs it again for its error text.
    auto call = invokeLocked(method, textArgument("modelName", std::move(modelName)));
    const auto reply = co_await call;
    co_return decode<ContentsInfoListWithResultCode>(method, reply);
}

Task<ContentsInfoListWithResultCode> Controller::getInstalledVoiceList(std::string modelName) {
    return installedList("getInstalledVoiceList", std::move(modelName));
}
Task<ContentsInfoListWithResultCode> Controller::getInstalledStyleList(std::string modelName) {
    return installedList("getInstalledStyleList", std::move(modelName));
}
Task<ContentsInfoListWithResultCode> Controller::getInstalledMultiPadList(std::string modelName) {
    return installedList("getInstalledMultiPadList", std::move(modelName));
}
Task<ContentsInfoListWithResultCode> Controller::getInstalledSongList(std::string modelName) {
    return installedList("getInstalledSongList", std::move(modelName));
}

// Asks the native side for the wave cache of a drive and adds up the sizes in the file it names.
// An empty path in the reply counts as size 0; a file that cannot be read or parsed throws
// WaveCacheError.
Task<int64_t> Controller::getTotalWaveSize(std::string drivePath) {
    const auto self = shared_from_this();
    // The cache is read inside the lock too: its copy is the native side's temporary file, which
    // the next fetch replaces.
    auto acquiring = lock_.acquire();
    auto guard = co_await acquiring;
    auto call = invoke("getWaveRomCache", textArgument("driveName", std::move(drivePath)));
    const auto reply = co_await call;
    const auto* path = reply.getIf<std::string>();
    if (!path) throw ReplyTypeError("getWaveRomCache: the reply is not a text");
    if (path->empty()) co_return 0;
    // Parsing runs on a worker so that file reading does not hold up the calling thread. The
    // closure has its own copy of the path, and awaiting it in this frame keeps guard held until
    // the file is read.
    auto reading = runOnWorker([path = *path] { return readWaveCacheSize(path); });
    co_return co_await reading;
}

// Returns the native code as it is: a code that stands for a failure is not thrown, so callers
// have to look at it. Exceptions mean that the call itself failed or that the reply was no
// integer.
Task<ResultCode> Controller::resultCodeOf(std::string method, engine::Value arguments) {
    auto call = invokeLocked(method, std::move(arguments));
    const auto reply = co_await call;
    // Must outlive code, because the pointer that intValue returns may point into it.
    int64_t storage = 0;
    const int64_t* code = reply.intValue(storage);
    if (!code) throw ReplyTypeError(method + ": the reply is not an integer result code");
    co_return *code;
}

Task<ResultCode> Controller::sendPackInstallData(std::string newInstallFolderName,
                                                 std::string newInstallContentsRootPath,
                                                 std::vector<NewInstallVoicePackData> newInstallVoicePackData,
                                                 std::vector<InstalledPackData> installedPackData,
                                                 std::string modelName) {
    ContentsInstallData data;
    data.set_newinstallfoldername(newInstallFolderName);
    data.set_newinstallcontentsrootpath(newInstallContentsRootPath);
    data.set_destpath("");
    data.set_modelname(modelName);
    // The vectors are this frame's own copies, so their packs can be moved into the message; their
    // order is kept.
    for (auto& pack : newInstallVoicePackData) *data.add_newinstallvoicepackdata() = std::move(pack);
    for (auto& pack : installedPackData) *data.add_installedpackdata() = std::move(pack);
    // Encoding happens before resultCodeOf is called, so a message that cannot be encoded throws
    // before the lock is requested or anything is sent.
    auto call = resultCodeOf("sendPackInstallData", engine::Value(encode(data)));
    co_return co_await call;
}

Task<ResultCode> Controller::executeDefrag(std::string defragRootPath,
                                           std::vector<DefragVoicePackData> defragVoicePackData,
                                           std::string modelName) {
    DefragData data;
    data.set_defragrootpath(defragRootPath);
    for (auto& pack : defragVoicePackData) *data.add_defragvoicepackdata() = std::move(pack);
    data.set_modelname(modelName);
    auto call = resultCodeOf("executeDefrag", engine::Value(encode(data)));
    co_return co_await call;
}

Task<ResultCode> Controller::deleteFile(std::string targetFilePath, bool isFile) {
    auto call = resultCodeOf("deleteFile", deleteArguments(std::move(targetFilePath), isFile));
    co_return co_await call;
}

// Reads the drives, publishes the wave size of each expansion drive and then sends the mode-off
// call. Each step takes the lock for itself, so this method must not hold it, and another file
// operation can run between two steps. If a step throws, the later ones are skipped, the mode-off
// call included.
Task<> Controller::getTotalWaveSizeWithMsdModeOff() {
    const auto self = shared_from_this();
    auto driveInfo = getDeviceDriveInfo();
    const auto drives = co_await driveInfo;
    // Without drives the method ends here, and sendMsdModeOff is not called either.
    if (drives.mediatypeinfos().empty()) co_return;
    // drives lives in this frame, so the reference to the current drive stays valid across the
    // await in the loop.
    for (const auto& drive : drives.mediatypeinfos()) {
        if (drive.drvtype() != kExpansionDriveType) continue;
        auto waveSize = getTotalWaveSize(drive.drvpath());
        const int64_t size = co_await waveSize;
        // The notifier is asked for after the await, so it is the one present when the size is
        // known; without one the size is dropped. Sizes of several expansion drives are set one
        // after another, not added up.
        if (auto notifier = installedWaveSizeNotifier()) notifier->set(size);
    }
    auto msdModeOff = sendMsdModeOff();
    co_await msdModeOff;
}

namespace {
// The function-local static is created at first use, so it does not depend on the initialization
// order of other files' globals.
std::shared_ptr<Controller>& processController() {
    static std::shared_ptr<Controller> controller;
    return controller;
}
}  // namespace

// The returned reference owns nothing. Once setController replaces the instance, it stays valid
// only while something else, such as a frame holding self, shares ownership.
Controller& controller() {
    auto& held = processController();
    if (!held) throw std::logic_error("no channel client is bound");
    return *held;
}

// Passing null unbinds the controller, and controller() then throws again. The former instance
// lives on until the last frame holding it has ended.
void setController(std::shared_ptr<Controller> controller) { processController() = std::move(controller); }

}  // namespace app::services
