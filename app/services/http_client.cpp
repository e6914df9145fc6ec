#include "app/services/http_client.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHostAddress>
#include <QPointer>
#include <QSaveFile>
#include <QSocketNotifier>
#include <QTimer>
#include <QUrl>
#include <curl/curl.h>
#include <sys/statvfs.h>
#include <algorithm>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <set>

#include "app/services/clock.h"
#include "engine/dispatch.h"
#include "engine/main_thread.h"

// CURLOPT_QUICK_EXIT, CURL_WRITEFUNC_ERROR and CURLOPT_PROTOCOLS_STR are what the layer needs
// of curl; the build asks for this version too, so an older one is named at configure time.
#if LIBCURL_VERSION_NUM < 0x075700
#error "the HTTP layer needs libcurl 7.87 or later"
#endif

namespace app::services {
namespace {

using Clock = engine::SteadyClock;

// What the writer thread may hold unwritten of one body before reading pauses.
constexpr qint64 kMaxPendingWrite = 8 * 1024 * 1024;

engine::SerialQueue& fileWriter() {
    static engine::SerialQueue queue("http-file-writer");
    return queue;
}

// Counts the jobs the writer has taken up, of every download: a paused download waits on the one
// writer all downloads share, so it is stuck only while the writer moves on to nothing at all.
std::atomic<std::uint64_t>& writerProgress() {
    static std::atomic<std::uint64_t> jobs{0};
    return jobs;
}
void onFileWriter(std::function<void()> job) {
    fileWriter().schedule([job = std::move(job)] {
        ++writerProgress();
        job();
    });
}

// What the user reads of a file that could not be written. A full disk is named as such: Qt's
// own text for it is lost by the time a commit fails ("Unknown error").
std::string fileFailureWords(const QSaveFile* file, const QString& path) {
    QString folder = QFileInfo(path).absolutePath();
    while (!QFileInfo::exists(folder) && QFileInfo(folder).absolutePath() != folder) {
        folder = QFileInfo(folder).absolutePath();
    }
    struct statvfs disk {};
    const bool noRoom = (file && file->error() == QFileDevice::ResourceError) ||
                        (::statvfs(QFile::encodeName(folder).constData(), &disk) == 0 && disk.f_bavail == 0);
    if (noRoom) return "there is no room left on the disk where it goes (" + folder.toStdString() + ")";
    const QString reason = file ? file->errorString() : QString();
    if (!file || file->error() == QFileDevice::NoError || reason.isEmpty()) return "it could not be saved";
    return reason.toStdString();
}

// A body streamed to a file. `file` is touched only on the writer thread; the UI thread reads
// the flags, and the error text once `failed` is seen.
struct FileBody {
    explicit FileBody(QString path) : path(std::move(path)) {}
    const QString path;
    std::unique_ptr<QSaveFile> file;
    std::atomic<qint64> pending{0};
    std::atomic<bool> failed{false};

    void setFailed() {
        error = fileFailureWords(file.get(), path);
        failed = true;
    }
    std::string errorText() const { return error; }

private:
    std::string error;
};

bool accepts(StatusRule rule, int status) {
    return rule == StatusRule::exactly200 ? status == 200 : status >= 200 && status <= 299;
}

bool isLoopbackHost(const QString& host) {
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0) return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

QString originOfUrl(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    const int defaultPort = scheme == QLatin1String("https")  ? 443
                            : scheme == QLatin1String("http") ? 80
                                                              : -1;
    if (!url.isValid() || defaultPort < 0 || url.host().isEmpty()) return {};
    QString host = url.host().toLower();
    if (host.contains(u':')) host = u'[' + host + u']';
    return scheme + QLatin1String("://") + host + u':' + QString::number(url.port(defaultPort));
}

std::string text(const QUrl& url) {
    return url.toString(QUrl::RemoveUserInfo).toStdString();
}

// "Name: value" header lines of one answer, names as sent.
using HeaderLines = std::vector<std::pair<QByteArray, QByteArray>>;

// The members of the field's list, in lower case: HTTP joins the values of all its lines with
// commas, so a second line adds to the first and is judged with it.
QByteArrayList headerList(const HeaderLines& headers, const char* name) {
    QByteArrayList members;
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) != 0) continue;
        for (const QByteArray& member : value.split(',')) {
            if (const QByteArray trimmed = member.trimmed().toLower(); !trimmed.isEmpty()) members.push_back(trimmed);
        }
    }
    return members;
}
bool hasHeader(const HeaderLines& headers, const char* name) {
    return std::any_of(headers.begin(), headers.end(), [name](const auto& header) {
        return header.first.compare(name, Qt::CaseInsensitive) == 0;
    });
}

// A request that the layer will send: its URL checked, and the header lines that go with it.
struct PreparedRequest {
    QUrl url;
    std::vector<std::string> headerLines;
};

// The request as it goes on the wire, or HttpError(refused) when the layer will not send it.
PreparedRequest prepareRequest(const HttpOptions& options, const std::string& urlText) {
    const QUrl url(QString::fromStdString(urlText), QUrl::StrictMode);
    const QString origin = originOfUrl(url);
    if (origin.isEmpty()) {
        throw HttpError(HttpError::Kind::refused, "not an absolute http(s) URL: \"" + urlText + "\"");
    }
    // A segment of dots, even percent-encoded, would reach another resource than the one asked
    // for once a server or proxy on the way normalises the path.
    if (url.adjusted(QUrl::NormalizePathSegments).path() != url.path()) {
        throw HttpError(HttpError::Kind::refused,
                        "the path of " + urlText +
                            " has a segment made of dots alone, which would change the path; "
                            "it is not sent");
    }
    const bool secretOrigin = std::find(options.apiKeyOrigins.begin(), options.apiKeyOrigins.end(),
                                        origin.toStdString()) != options.apiKeyOrigins.end();
    if (secretOrigin && url.scheme().toLower() == QLatin1String("http") &&
        !isLoopbackHost(url.host())) {
        throw HttpError(HttpError::Kind::refused,
                        "refusing plain http to " + origin.toStdString() +
                            ": the content server's addresses must use https (plain http only "
                            "to a loopback address)");
    }
    PreparedRequest request{url, {}};
    for (const auto& [name, value] : options.headers) request.headerLines.push_back(name + ": " + value);
    if (secretOrigin && options.apiKey) request.headerLines.push_back("x-api-key: " + *options.apiKey);
    // Asked for by name, so no coded body comes from a server that follows HTTP: the end of a
    // coded stream is one more thing to check, and a body is taken only when its end is proved.
    request.headerLines.push_back("Accept-Encoding: identity");
    return request;
}

class Exchange;

// The UI thread's one curl multi handle, driven by Qt's event loop: curl names the sockets to
// watch and when to call it back, and each transfer's end comes back to its exchange. curl's
// callbacks only record what arrives; everything that can end a task happens after curl returns,
// since curl must not be called again from inside its own callbacks.
class CurlDriver : public QObject {
public:
    static CurlDriver& instance() {
        static QPointer<CurlDriver> driver;
        if (!driver) driver = new CurlDriver(QCoreApplication::instance());
        return *driver;
    }

    explicit CurlDriver(QObject* parent) : QObject(parent) {
        static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
        if (!initialised) throw std::runtime_error("curl cannot start");
        timer_.setSingleShot(true);
        connect(&timer_, &QTimer::timeout, this, [this] { act(CURL_SOCKET_TIMEOUT, 0); });
        makeMulti();
    }
    ~CurlDriver() override;

    CURLMcode add(CURL* easy, std::shared_ptr<Exchange> exchange) {
        const CURLMcode code = curl_multi_add_handle(multi_, easy);
        if (code == CURLM_OK) transfers_.emplace(easy, std::move(exchange));
        return code;
    }

    // Takes the transfer out of curl; the caller keeps the exchange alive while it finishes.
    std::shared_ptr<Exchange> take(CURL* easy) {
        const auto found = transfers_.find(easy);
        if (found == transfers_.end()) return nullptr;
        if (const CURLMcode code = curl_multi_remove_handle(multi_, easy); code != CURLM_OK) {
            qWarning("curl did not let go of a transfer: %s", curl_multi_strerror(code));
        }
        auto exchange = std::move(found->second);
        transfers_.erase(found);
        return exchange;
    }

    // Idle connections kept for reuse go; none goes while a transfer may need it.
    void closeIdleConnections() {
        if (!transfers_.empty()) return;
        closeMulti();
        makeMulti();
    }

private:
    struct Watched {
        QPointer<QSocketNotifier> read;
        QPointer<QSocketNotifier> write;
        CURL* easy = nullptr;  // the transfer the socket serves now
    };

    // Without its socket and timer callbacks nothing would ever drive a transfer.
    void makeMulti() {
        multi_ = curl_multi_init();
        const bool ready = multi_ &&
                           curl_multi_setopt(multi_, CURLMOPT_SOCKETFUNCTION, &CurlDriver::onSocket) == CURLM_OK &&
                           curl_multi_setopt(multi_, CURLMOPT_SOCKETDATA, this) == CURLM_OK &&
                           curl_multi_setopt(multi_, CURLMOPT_TIMERFUNCTION, &CurlDriver::onTimer) == CURLM_OK &&
                           curl_multi_setopt(multi_, CURLMOPT_TIMERDATA, this) == CURLM_OK;
        if (!ready) throw std::runtime_error("curl cannot drive transfers on the event loop");
    }
    void closeMulti() {
        curl_multi_cleanup(multi_);
        multi_ = nullptr;
        timer_.stop();
        for (auto& [socket, watched] : watched_) {
            drop(watched.read);
            drop(watched.write);
        }
        watched_.clear();
    }

    static int onSocket(CURL* easy, curl_socket_t socket, int what, void* driver, void*) {
        static_cast<CurlDriver*>(driver)->watch(easy, socket, what);
        return 0;
    }
    static int onTimer(CURLM*, long milliseconds, void* driver) {
        auto& timer = static_cast<CurlDriver*>(driver)->timer_;
        if (milliseconds < 0) {
            timer.stop();
        } else {
            timer.start(static_cast<int>(std::min<long>(milliseconds, 24L * 3600 * 1000)));
        }
        return 0;
    }

    // Called inside curl: a notifier that goes is only switched off here, and deleted later.
    static void drop(QPointer<QSocketNotifier>& notifier) {
        if (!notifier) return;
        notifier->setEnabled(false);
        notifier->deleteLater();
        notifier = nullptr;
    }
    void watch(CURL* easy, curl_socket_t socket, int what) {
        Watched& watched = watched_[socket];
        watched.easy = easy;
        if (what == CURL_POLL_REMOVE) {
            drop(watched.read);
            drop(watched.write);
            watched_.erase(socket);
            return;
        }
        const auto need = [&](QPointer<QSocketNotifier>& notifier, QSocketNotifier::Type type, bool wanted,
                              int action) {
            if (!wanted) {
                drop(notifier);
            } else if (!notifier) {
                notifier = new QSocketNotifier(socket, type, this);
                connect(notifier, &QSocketNotifier::activated, this,
                        [this, socket, action] { act(socket, action); });
            }
        };
        need(watched.read, QSocketNotifier::Read, what == CURL_POLL_IN || what == CURL_POLL_INOUT,
             CURL_CSELECT_IN);
        need(watched.write, QSocketNotifier::Write, what == CURL_POLL_OUT || what == CURL_POLL_INOUT,
             CURL_CSELECT_OUT);
    }

    void act(curl_socket_t socket, int action);

    void finishEnded();

    CURLM* multi_ = nullptr;
    QTimer timer_;
    std::map<curl_socket_t, Watched> watched_;
    std::map<CURL*, std::shared_ptr<Exchange>> transfers_;
};

// The urls of the exchanges alive, for requestsUnderWay().
std::multiset<std::string>& liveExchanges() {
    static std::multiset<std::string> urls;
    return urls;
}

// One request from start to end. The curl driver owns it while its transfer runs; it completes
// its task once.
class Exchange : public std::enable_shared_from_this<Exchange> {
public:
    struct Sink {
        std::optional<std::int64_t> bodyLimit;  // memory: the cap
        QString filePath;                       // non-empty: stream into this file
    };

    Exchange(std::shared_ptr<const HttpOptions> options, std::string url, Sink sink,
             CancellationToken token)
        : options_(std::move(options)), url_(std::move(url)), sink_(std::move(sink)),
          token_(std::move(token)) {
        liveExchanges().insert(url_);
    }
    ~Exchange() {
        if (easy_) curl_easy_cleanup(easy_);
        if (headerList_) curl_slist_free_all(headerList_);
        liveExchanges().erase(liveExchanges().find(url_));
    }
    Exchange(const Exchange&) = delete;
    Exchange& operator=(const Exchange&) = delete;

    Task<HttpResponse> start() {
        auto task = completer_.task();
        if (token_.isCancelled()) {
            completer_.fail(Cancelled());
            return task;
        }
        PreparedRequest request;
        try {
            request = prepareRequest(*options_, url_);
        } catch (const HttpError&) {
            completer_.fail(std::current_exception());
            return task;
        }
        requestUrl_ = request.url;
        for (const auto& line : request.headerLines) {
            headerList_ = curl_slist_append(headerList_, line.c_str());
        }
        const QByteArray encoded = requestUrl_.toEncoded();
        easy_ = curl_easy_init();
        // An option the installed curl refuses would silently change what is sent or checked.
        std::string refusedOption;
        const auto set = [&](CURLoption option, const char* name, auto value) {
            if (refusedOption.empty() && curl_easy_setopt(easy_, option, value) != CURLE_OK) refusedOption = name;
        };
        set(CURLOPT_URL, "URL", encoded.constData());
        set(CURLOPT_PROTOCOLS_STR, "PROTOCOLS_STR", "http,https");
        set(CURLOPT_HTTPHEADER, "HTTPHEADER", headerList_);
        // A redirect is not followed: it would carry the headers, the secret among them, to
        // whatever host it names. Its 3xx is refused by the status rule instead.
        set(CURLOPT_FOLLOWLOCATION, "FOLLOWLOCATION", 0L);
        set(CURLOPT_PROXY, "PROXY", "");  // no proxy from the environment
        set(CURLOPT_NOSIGNAL, "NOSIGNAL", 1L);
        // A transfer let go while its name is still being resolved does not wait for the resolver.
        set(CURLOPT_QUICK_EXIT, "QUICK_EXIT", 1L);
        set(CURLOPT_ERRORBUFFER, "ERRORBUFFER", curlError_);
        set(CURLOPT_PRIVATE, "PRIVATE", static_cast<void*>(this));
        set(CURLOPT_HEADERFUNCTION, "HEADERFUNCTION", &Exchange::onHeaderLine);
        set(CURLOPT_HEADERDATA, "HEADERDATA", static_cast<void*>(this));
        set(CURLOPT_WRITEFUNCTION, "WRITEFUNCTION", &Exchange::onBodyData);
        set(CURLOPT_WRITEDATA, "WRITEDATA", static_cast<void*>(this));
        set(CURLOPT_PREREQFUNCTION, "PREREQFUNCTION", &Exchange::onConnected);
        set(CURLOPT_PREREQDATA, "PREREQDATA", static_cast<void*>(this));
        if (!easy_ || !refusedOption.empty()) {
            completer_.fail(HttpError(HttpError::Kind::refused,
                                      (easy_ ? "the installed libcurl refuses the option " + refusedOption
                                             : std::string("curl cannot start a transfer")) +
                                          "; " + text(requestUrl_) + " is not sent"));
            return task;
        }

        lastActivity_ = now();
        armTimeout();
        std::weak_ptr<Exchange> weak = shared_from_this();
        cancellation_ = token_.onCancel([weak] {
            engine::postToMainThread([weak] {
                if (auto exchange = weak.lock()) exchange->fail(std::make_exception_ptr(Cancelled()));
            });
        });
        inCurl_ = true;
        if (const CURLMcode code = CurlDriver::instance().add(easy_, shared_from_this()); code != CURLM_OK) {
            inCurl_ = false;
            fail(std::make_exception_ptr(HttpError(
                HttpError::Kind::connection,
                std::string("curl did not take the request: ") + curl_multi_strerror(code) + " (" +
                    text(requestUrl_) + ")")));
        }
        return task;
    }

    // Bytes came in on the transfer's socket, whole lines or not.
    void wireActive() {
        if (!paused_) noteActivity();
    }

    // The transfer ended in curl (taken out of it already): whole, broken, or stopped by a
    // refusal one of the callbacks recorded.
    void transferEnded(CURLcode code) {
        inCurl_ = false;
        if (done_) return;
        if (refusal_) {
            fail(refusal_);
            return;
        }
        if (code != CURLE_OK || !status_) {
            const std::string reason = curlError_[0] ? curlError_ : curl_easy_strerror(code);
            const auto kind = code == CURLE_OPERATION_TIMEDOUT ? HttpError::Kind::timeout
                                                                : HttpError::Kind::connection;
            fail(std::make_exception_ptr(HttpError(kind, reason + " (" + text(requestUrl_) + ")")));
            return;
        }
        if (failIfCutShort()) return;
        if (file_) {
            commitFile();
        } else {
            succeed();
        }
    }

private:
    // curl's callbacks. They record and refuse; they never end the task (see CurlDriver).
    static int onConnected(void* exchange, char*, char*, int, int) {
        auto* self = static_cast<Exchange*>(exchange);
        self->requestWritten_ = true;  // connected, TLS done: the request goes now
        self->noteActivity();
        return CURL_PREREQFUNC_OK;
    }
    static size_t onHeaderLine(char* data, size_t size, size_t count, void* exchange) {
        return static_cast<Exchange*>(exchange)->readHeaderLine(QByteArray(data, qsizetype(size * count)))
                   ? size * count
                   : 0;
    }
    static size_t onBodyData(char* data, size_t size, size_t count, void* exchange) {
        return static_cast<Exchange*>(exchange)->readBody(data, size * count);
    }

    bool readHeaderLine(const QByteArray& raw) {
        if (done_ || refusal_) return false;
        noteActivity();
        if (status_) return true;  // trailers after a chunked body: nothing of ours reads them
        const QByteArray line = raw.trimmed();
        if (line.startsWith("HTTP/")) {
            headers_.clear();  // a new answer's head (after an interim 1xx)
        } else if (!line.isEmpty()) {
            const qsizetype colon = line.indexOf(':');
            if (colon > 0) headers_.emplace_back(line.left(colon).trimmed(), line.mid(colon + 1).trimmed());
        } else {
            long status = 0;
            curl_easy_getinfo(easy_, CURLINFO_RESPONSE_CODE, &status);
            if (status >= 200) readHead(static_cast<int>(status));
        }
        return !refusal_;
    }

    size_t readBody(const char* data, size_t size) {
        if (done_ || refusal_ || !status_) return CURL_WRITEFUNC_ERROR;
        noteActivity();
        if (file_) {
            if (file_->failed) {
                refusal_ = fileError();
                return CURL_WRITEFUNC_ERROR;
            }
            // Past kMaxPendingWrite bytes in the writer's queue the transfer pauses (curl keeps
            // this piece and the socket holds back the rest) until the writer catches up.
            if (file_->pending > kMaxPendingWrite) {
                pause();
                return CURL_WRITEFUNC_PAUSE;
            }
            writeToFile(QByteArray(data, qsizetype(size)));
        } else {
            if (sink_.bodyLimit && body_.size() + qint64(size) > *sink_.bodyLimit) {
                refusal_ = tooLarge();
                return CURL_WRITEFUNC_ERROR;
            }
            body_.append(data, qsizetype(size));
        }
        received_ += qint64(size);
        return size;
    }

    std::optional<HttpDuration> currentLimit() const {
        return requestWritten_ ? options_->receiveTimeout : options_->connectTimeout;
    }

    void noteActivity() {
        lastActivity_ = now();
        armTimeout();
    }

    // While paused the wire is not read, so its silence says nothing: the time-out then measures
    // the file writer, which all downloads share, and ends the download only when the writer has
    // taken up no job for a whole receive time-out.
    void pause() {
        paused_ = true;
        writerSeen_ = writerProgress();
        lastActivity_ = now();
        armTimeout();
    }

    // At most one check waits on the clock, unless a shorter limit needs an earlier one; a check
    // that finds activity since it was set sets the next.
    void armTimeout() {
        const auto limit = currentLimit();
        if (done_ || committing_ || !limit) return;
        const auto due = lastActivity_ + *limit;
        if (armedDue_ && *armedDue_ <= due) return;
        armedDue_ = due;
        std::weak_ptr<Exchange> weak = shared_from_this();
        scheduler()->scheduleAfter(due - now(), [weak, due] {
            if (auto exchange = weak.lock()) exchange->checkTimeout(due);
        });
    }

    void checkTimeout(Clock::time_point due) {
        if (armedDue_ == due) armedDue_.reset();
        const auto limit = currentLimit();
        if (done_ || committing_ || !limit) return;
        if (paused_ && writerProgress() != writerSeen_) {
            writerSeen_ = writerProgress();
            lastActivity_ = now();
        }
        if (now() - lastActivity_ < *limit) {
            armTimeout();
            return;
        }
        if (paused_) {
            fail(std::make_exception_ptr(HttpError(
                HttpError::Kind::file, "cannot write " + sink_.filePath.toStdString() + ": the disk took nothing for " +
                                           std::to_string(limit->count()) + " ms, while " +
                                           std::to_string(file_->pending) + " bytes waited to be written")));
            return;
        }
        const std::string phase = requestWritten_ ? "no answer from " : "could not send to ";
        fail(std::make_exception_ptr(
            HttpError(HttpError::Kind::timeout, phase + originOfUrl(requestUrl_).toStdString() + " within " +
                                                    std::to_string(limit->count()) + " ms (" +
                                                    text(requestUrl_) + ")")));
    }

    void readHead(int status) {
        status_ = status;
        if (!accepts(options_->statusRule, status)) {
            refusal_ = std::make_exception_ptr(HttpError(
                HttpError::Kind::status, "HTTP status " + std::to_string(status) + " from " + text(requestUrl_),
                status));
            return;
        }
        if (refuseIfUncheckable()) return;
        if (sink_.bodyLimit && length_ && *length_ > *sink_.bodyLimit) {
            refusal_ = tooLarge();
            return;
        }
        if (!sink_.filePath.isEmpty()) openFile();
    }

    // Opening, writing and committing happen on the writer thread: under heavy writing the
    // kernel holds a writer for tens of milliseconds, and committing syncs the file to disk.
    // Unbuffered, so a write the disk refuses fails at once with its reason: a buffered one
    // fails only at the commit, and then without it.
    void openFile() {
        file_ = std::make_shared<FileBody>(sink_.filePath);
        std::weak_ptr<Exchange> weak = shared_from_this();
        onFileWriter([file = file_, weak] {
            QDir().mkpath(QFileInfo(file->path).absolutePath());
            file->file = std::make_unique<QSaveFile>(file->path);
            if (!file->file->open(QIODevice::WriteOnly | QIODevice::Unbuffered)) writerFailed(*file, weak);
        });
    }

    // The download ends at the writer's failure, whether or not the transfer is paused.
    static void writerFailed(FileBody& file, std::weak_ptr<Exchange> weak) {
        file.setFailed();
        engine::postToMainThread([weak = std::move(weak)] {
            if (auto exchange = weak.lock(); exchange && !exchange->committing_) exchange->fail(exchange->fileError());
        });
    }

    void writeToFile(QByteArray chunk) {
        const qint64 size = chunk.size();
        file_->pending += size;
        std::weak_ptr<Exchange> weak = shared_from_this();
        onFileWriter([file = file_, chunk = std::move(chunk), size, weak] {
            if (file->file && !file->failed && file->file->write(chunk) != size) writerFailed(*file, weak);
            const qint64 left = file->pending -= size;
            if (left + size > kMaxPendingWrite && left <= kMaxPendingWrite) {
                engine::postToMainThread([weak] {
                    if (auto exchange = weak.lock()) exchange->resumeWriting();
                });
            }
        });
    }

    // Hands the kept piece back to readBody. Called outside curl, so a refusal from that call
    // (a writer that has failed meanwhile) ends the download here: curl would not call back.
    void resumeWriting() {
        if (done_ || !paused_ || !inCurl_) return;
        paused_ = false;
        noteActivity();
        if (const CURLcode code = curl_easy_pause(easy_, CURLPAUSE_CONT); code != CURLE_OK && !done_) {
            fail(refusal_ ? refusal_
                 : file_ && file_->failed
                     ? fileError()
                     : std::make_exception_ptr(HttpError(
                           HttpError::Kind::connection,
                           std::string(curlError_[0] ? curlError_ : curl_easy_strerror(code)) + " (" +
                               text(requestUrl_) + ")")));
        }
    }

    // A body whose end the layer cannot check is refused before any of it is used: one in a
    // content coding, which only a server that ignores our "identity" sends (a coded stream's own
    // end is not checked), and one with both a transfer coding and a Content-Length, which
    // HTTP/1.1 tells a client to treat as an error (the two framings disagree about where the
    // body ends).
    bool refuseIfUncheckable() {
        if (*status_ == 204 || *status_ == 304) return false;  // no body
        const QByteArrayList codings = headerList(headers_, "Content-Encoding");
        const QByteArrayList transfers = headerList(headers_, "Transfer-Encoding");
        const QByteArrayList lengths = headerList(headers_, "Content-Length");
        const auto named = [](const QByteArrayList& list) { return list.join(", ").toStdString(); };
        std::string why;
        if (std::any_of(codings.begin(), codings.end(), [](const QByteArray& c) { return c != "identity"; })) {
            why = "in the content coding \"" + named(codings) + "\", which was not asked for";
        } else if (!transfers.isEmpty() && transfers != QByteArrayList{"chunked"}) {
            why = "in the transfer coding \"" + named(transfers) + "\", which was not asked for";
        } else if (!transfers.isEmpty() && hasHeader(headers_, "Content-Length")) {
            why = "with both a Transfer-Encoding and a Content-Length";
        } else if (!lengths.isEmpty() && !readLength(lengths)) {
            why = "with the Content-Length \"" + named(lengths) + "\", which is not one length";
        } else {
            return false;
        }
        refusal_ = std::make_exception_ptr(HttpError(
            HttpError::Kind::framing,
            "the answer from " + text(requestUrl_) + " came " + why + ", so it cannot be checked whole; it is not used"));
        return true;
    }

    // A list of lengths that all say the same ("100, 100", or the line sent twice) is that length.
    bool readLength(const QByteArrayList& lengths) {
        std::optional<qint64> length;
        for (const QByteArray& member : lengths) {
            const bool digits = std::all_of(member.begin(), member.end(), [](char c) { return c >= '0' && c <= '9'; });
            bool number = false;
            const qint64 value = member.toLongLong(&number);
            if (!digits || !number || (length && *length != value)) return false;
            length = value;
        }
        length_ = length;
        return true;
    }

    // curl checks each framing's end itself; this is the layer's own word on the one every
    // server of ours uses, so a cut file never replaces a whole one whatever the transport says.
    bool failIfCutShort() {
        if (!length_ || *status_ == 204 || *status_ == 304) return false;
        const qint64 expected = *length_;
        if (received_ == expected) return false;
        fail(std::make_exception_ptr(HttpError(
            HttpError::Kind::connection, "the connection closed after " + std::to_string(received_) +
                                             " of " + std::to_string(expected) + " bytes (" +
                                             text(requestUrl_) + ")")));
        return true;
    }

    // Queued behind the body's writes. The body has fully arrived by then, so a cancel or a
    // time-out during the commit comes too late and is not honoured.
    void commitFile() {
        if (committing_ || done_) return;
        committing_ = true;
        onFileWriter([file = file_, self = shared_from_this()]() mutable {
            const bool committed = file->file && !file->failed && file->file->commit();
            if (!committed && file->file && !file->failed) file->setFailed();
            file->file.reset();
            // The exchange goes back with the answer: it is released on the thread that made it.
            engine::postToMainThread([self = std::move(self), committed] {
                self->committing_ = false;
                if (committed) {
                    self->succeed();
                } else {
                    self->fail(self->fileError());
                }
            });
        });
    }

    void succeed() {
        if (done_) return;
        done_ = true;
        file_.reset();
        completer_.complete(HttpResponse{*status_, std::move(body_)});
    }

    std::exception_ptr tooLarge() const {
        return std::make_exception_ptr(HttpError(
            HttpError::Kind::bodyTooLarge,
            "the body from " + text(requestUrl_) + " is larger than " + std::to_string(*sink_.bodyLimit) + " bytes"));
    }

    std::exception_ptr fileError() const {
        const std::string reason = file_ && file_->failed ? file_->errorText() : "not written";
        return std::make_exception_ptr(
            HttpError(HttpError::Kind::file, "cannot write " + sink_.filePath.toStdString() + ": " + reason));
    }

    // Never called from inside curl: it takes the transfer out of curl at once.
    void fail(std::exception_ptr error) {
        if (done_ || committing_) return;
        done_ = true;
        auto self = shared_from_this();  // the driver may hold the last reference
        if (inCurl_) {
            inCurl_ = false;
            CurlDriver::instance().take(easy_);
        }
        if (file_) {
            // Not committed: the target stays as it was. The file goes on the writer's thread,
            // after the writes still queued there.
            onFileWriter([file = std::move(file_)] { file->file.reset(); });
        }
        body_.clear();
        completer_.fail(std::move(error));
    }

    std::shared_ptr<const HttpOptions> options_;
    std::string url_;
    QUrl requestUrl_;
    Sink sink_;
    CancellationToken token_;
    Completer<HttpResponse> completer_;
    CURL* easy_ = nullptr;
    curl_slist* headerList_ = nullptr;
    char curlError_[CURL_ERROR_SIZE] = {};
    HeaderLines headers_;
    std::exception_ptr refusal_;  // what a callback refused, given when curl hands the end back
    reactive::Subscription cancellation_;
    std::shared_ptr<FileBody> file_;
    qint64 received_ = 0;  // body bytes read
    QByteArray body_;
    std::optional<int> status_;
    bool inCurl_ = false;
    bool paused_ = false;
    bool done_ = false;
    bool committing_ = false;
    bool requestWritten_ = false;
    std::optional<qint64> length_;  // the Content-Length, once the head is read
    std::uint64_t writerSeen_ = 0;  // the writer's progress when last looked at, while paused
    Clock::time_point lastActivity_{};
    std::optional<Clock::time_point> armedDue_;
};

// Whatever comes in on a socket is the wire's activity, also a byte of a head line not yet whole.
void CurlDriver::act(curl_socket_t socket, int action) {
    if (!multi_) return;
    if (action & CURL_CSELECT_IN) {
        if (const auto watched = watched_.find(socket); watched != watched_.end()) {
            if (const auto transfer = transfers_.find(watched->second.easy); transfer != transfers_.end()) {
                transfer->second->wireActive();
            }
        }
    }
    int running = 0;
    if (const CURLMcode code = curl_multi_socket_action(multi_, socket, action, &running); code != CURLM_OK) {
        qWarning("curl could not go on with its transfers: %s", curl_multi_strerror(code));
    }
    finishEnded();
}

CurlDriver::~CurlDriver() {
    // Transfers still running when the application goes end unanswered, their tasks abandoned.
    auto transfers = std::move(transfers_);
    for (const auto& [easy, exchange] : transfers) curl_multi_remove_handle(multi_, easy);
    transfers.clear();
    closeMulti();
}

void CurlDriver::finishEnded() {
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(multi_, &left)) {
        if (message->msg != CURLMSG_DONE) continue;
        CURL* easy = message->easy_handle;
        const CURLcode code = message->data.result;
        if (auto exchange = take(easy)) exchange->transferEnded(code);
        if (!multi_) return;
    }
}

Task<model::Json> parseJson(Task<HttpResponse> reply) {
    const HttpResponse response = co_await reply;
    try {
        co_return model::Json::parse(response.body.constBegin(), response.body.constEnd());
    } catch (const model::Json::parse_error& e) {
        throw BadReply(std::string("the reply is not JSON: ") + e.what());
    }
}

Task<int> statusOf(Task<HttpResponse> reply) {
    co_return (co_await reply).status;
}

}  // namespace

std::vector<std::string> requestsUnderWay() {
    return {liveExchanges().begin(), liveExchanges().end()};
}

HttpClient::HttpClient(HttpOptions options)
    : options_(std::make_shared<const HttpOptions>(std::move(options))) {}

Task<HttpResponse> HttpClient::get(std::string url, CancellationToken token,
                                   std::optional<std::int64_t> bodyLimit) const {
    auto exchange = std::make_shared<Exchange>(options_, std::move(url),
                                               Exchange::Sink{bodyLimit, {}}, std::move(token));
    return exchange->start();
}

Task<model::Json> HttpClient::getJson(std::string url, CancellationToken token) const {
    return parseJson(get(std::move(url), std::move(token), options_->jsonBodyLimit));
}

Task<int> HttpClient::download(std::string url, std::string filePath,
                               CancellationToken token) const {
    auto exchange = std::make_shared<Exchange>(
        options_, std::move(url), Exchange::Sink{std::nullopt, QString::fromStdString(filePath)},
        std::move(token));
    return statusOf(exchange->start());
}

void closeIdleConnections() {
    CurlDriver::instance().closeIdleConnections();
}

void testing::runOnFileWriter(std::function<void()> job) {
    onFileWriter(std::move(job));
}

std::string encodePathSegment(std::string_view segment) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    static constexpr std::string_view kSubDelimiters = "!$&'()*+,;=";
    const bool dotsAlone = !segment.empty() && segment.find_first_not_of('.') == std::string_view::npos;
    std::string encoded;
    encoded.reserve(segment.size());
    for (const char c : segment) {
        const auto byte = static_cast<unsigned char>(c);
        const bool kept = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
                          (byte >= '0' && byte <= '9') || c == '-' || c == '_' || c == '~' ||
                          (c == '.' && !dotsAlone) || kSubDelimiters.find(c) != std::string_view::npos;
        if (kept) {
            encoded += c;
        } else {
            encoded += '%';
            encoded += kHex[byte >> 4];
            encoded += kHex[byte & 0x0F];
        }
    }
    return encoded;
}

std::string originOf(std::string_view url) {
    return originOfUrl(QUrl(QString::fromUtf8(url.data(), static_cast<qsizetype>(url.size())),
                            QUrl::StrictMode))
        .toStdString();
}

}  // namespace app::services
