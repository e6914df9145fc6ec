#include "app/services/http_client.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSaveFile>
#include <QUrl>
#include <algorithm>
#include <atomic>
#include <memory>
#include <set>

#include "app/services/clock.h"
#include "engine/dispatch.h"
#include "engine/main_thread.h"

namespace app::services {
namespace {

using Clock = engine::SteadyClock;

// QNetworkAccessManager holds what it reads in a buffer of its own; this much is enough to keep
// a transfer going while the layer writes or appends it.
constexpr qint64 kReadBufferSize = 1024 * 1024;

// What the writer thread may hold unwritten of one body before reading pauses.
constexpr qint64 kMaxPendingWrite = 8 * 1024 * 1024;

engine::SerialQueue& fileWriter() {
    static engine::SerialQueue queue("http-file-writer");
    return queue;
}

// A body streamed to a file. `file` is touched only on the writer thread; the UI thread reads
// the flags, and the error text once `failed` is seen.
struct FileBody {
    std::unique_ptr<QSaveFile> file;
    std::atomic<qint64> pending{0};
    std::atomic<bool> failed{false};

    void setFailed() {
        error = file ? file->errorString().toStdString() : std::string("cannot open");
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

// The request as it goes on the wire, or HttpError(refused) when the layer will not send it.
QNetworkRequest prepareRequest(const HttpOptions& options, const std::string& urlText) {
    const QUrl url(QString::fromStdString(urlText), QUrl::StrictMode);
    const QString origin = originOfUrl(url);
    if (origin.isEmpty()) {
        throw HttpError(HttpError::Kind::refused, "not an absolute http(s) URL: \"" + urlText + "\"");
    }
    // Qt drops segments of dots from the path it sends, even percent-encoded ones, so such a
    // request would reach another resource than the one asked for.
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

    QNetworkRequest request(url);
    for (const auto& [name, value] : options.headers) {
        request.setRawHeader(QByteArray::fromStdString(name), QByteArray::fromStdString(value));
    }
    if (secretOrigin && options.apiKey) {
        request.setRawHeader("x-api-key", QByteArray::fromStdString(*options.apiKey));
    }
    // Asked for by name, so Qt neither offers nor decodes compressed bodies: it decodes them
    // without their Content-Length and ends a cut stream as if whole, while the length of an
    // uncoded body is what proves it whole (failIfCutShort).
    request.setRawHeader("Accept-Encoding", "identity");
    // A redirect would carry the headers, the secret among them, to whatever host it names; a
    // 3xx answer is refused by the status rule instead.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    request.setTransferTimeout(0);  // time-outs are the layer's own, on the services' clock
    return request;
}

// The urls of the exchanges alive, for requestsUnderWay().
std::multiset<std::string>& liveExchanges() {
    static std::multiset<std::string> urls;
    return urls;
}

// One request from start to end. The reply's connections own it; it completes its task once
// and lets the reply go.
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
    ~Exchange() { liveExchanges().erase(liveExchanges().find(url_)); }
    Exchange(const Exchange&) = delete;
    Exchange& operator=(const Exchange&) = delete;

    Task<HttpResponse> start() {
        auto task = completer_.task();
        if (token_.isCancelled()) {
            completer_.fail(Cancelled());
            return task;
        }
        QNetworkRequest request;
        try {
            request = prepareRequest(*options_, url_);
        } catch (const HttpError&) {
            completer_.fail(std::current_exception());
            return task;
        }
        reply_ = networkAccessManager().get(request);
        reply_->setReadBufferSize(kReadBufferSize);
        auto self = shared_from_this();
        connections_ = {
            QObject::connect(reply_, &QNetworkReply::requestSent, reply_,
                             [self] {
                                 self->requestWritten_ = true;
                                 self->noteActivity();
                             }),
            QObject::connect(reply_, &QNetworkReply::metaDataChanged, reply_,
                             [self] {
                                 self->noteActivity();
                                 self->readHead();
                             }),
            QObject::connect(reply_, &QNetworkReply::readyRead, reply_,
                             [self] {
                                 self->noteActivity();
                                 self->readBody();
                             }),
            QObject::connect(reply_, &QNetworkReply::finished, reply_, [self] { self->finish(); }),
        };

        lastActivity_ = now();
        armTimeout();
        std::weak_ptr<Exchange> weak = self;
        cancellation_ = token_.onCancel([weak] {
            engine::postToMainThread([weak] {
                if (auto exchange = weak.lock()) exchange->fail(std::make_exception_ptr(Cancelled()));
            });
        });
        return task;
    }

private:
    std::optional<HttpDuration> currentLimit() const {
        return requestWritten_ ? options_->receiveTimeout : options_->connectTimeout;
    }

    void noteActivity() {
        lastActivity_ = now();
        armTimeout();
    }

    // At most one check waits on the clock, unless a shorter limit needs an earlier one; a check
    // that finds activity since it was set sets the next.
    void armTimeout() {
        const auto limit = currentLimit();
        if (done_ || !limit) return;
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
        if (done_ || !limit) return;
        if (now() - lastActivity_ < *limit) {
            armTimeout();
            return;
        }
        const std::string phase = requestWritten_ ? "no answer from " : "could not send to ";
        fail(std::make_exception_ptr(
            HttpError(HttpError::Kind::timeout, phase + originOfUrl(reply_->url()).toStdString() +
                                                    " within " + std::to_string(limit->count()) +
                                                    " ms (" + text(reply_->url()) + ")")));
    }

    void readHead() {
        if (done_ || status_) return;
        const QVariant status = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (!status.isValid()) return;
        status_ = status.toInt();
        if (!accepts(options_->statusRule, *status_)) {
            fail(std::make_exception_ptr(HttpError(
                HttpError::Kind::status,
                "HTTP status " + std::to_string(*status_) + " from " + text(reply_->url()), status_)));
            return;
        }
        if (failIfUncheckable()) return;
        const QVariant length = reply_->header(QNetworkRequest::ContentLengthHeader);
        if (sink_.bodyLimit && length.isValid() && length.toLongLong() > *sink_.bodyLimit) {
            failTooLarge();
            return;
        }
        if (!sink_.filePath.isEmpty()) openFile();
    }

    // Opening, writing and committing happen on the writer thread: under heavy writing the
    // kernel holds a writer for tens of milliseconds, and committing syncs the file to disk.
    void openFile() {
        file_ = std::make_shared<FileBody>();
        fileWriter().schedule([file = file_, path = sink_.filePath] {
            QDir().mkpath(QFileInfo(path).absolutePath());
            file->file = std::make_unique<QSaveFile>(path);
            if (!file->file->open(QIODevice::WriteOnly)) file->setFailed();
        });
    }

    void readBody() {
        readHead();
        if (done_ || !status_) return;
        if (file_) {
            writeAvailable();
            return;
        }
        const QByteArray chunk = reply_->readAll();
        if (sink_.bodyLimit && body_.size() + chunk.size() > *sink_.bodyLimit) {
            failTooLarge();
            return;
        }
        body_.append(chunk);
        received_ += chunk.size();
    }

    // Hands what has arrived to the writer. Past kMaxPendingWrite bytes in its queue reading
    // pauses (the reply's own buffer then holds the socket back) until the writer catches up.
    void writeAvailable() {
        if (file_->failed) {
            failFile();
            return;
        }
        while (reply_->bytesAvailable() > 0 && file_->pending <= kMaxPendingWrite) {
            QByteArray chunk = reply_->readAll();
            const qint64 size = chunk.size();
            file_->pending += size;
            received_ += size;
            std::weak_ptr<Exchange> weak = shared_from_this();
            fileWriter().schedule([file = file_, chunk = std::move(chunk), size, weak] {
                if (file->file && !file->failed && file->file->write(chunk) != size) file->setFailed();
                const qint64 left = file->pending -= size;
                if (left + size > kMaxPendingWrite && left <= kMaxPendingWrite) {
                    engine::postToMainThread([weak] {
                        if (auto exchange = weak.lock()) exchange->resumeWriting();
                    });
                }
            });
        }
        if (bodyComplete_ && reply_->bytesAvailable() == 0) {
            if (failIfCutShort()) return;
            commitFile();
        }
    }

    // A body whose end the layer cannot check is refused before any of it is used: one in a
    // content coding, which only a server that ignores our "identity" sends (Qt hands it over
    // undecoded, and a coded stream's own end is not checked), and one with both a transfer
    // coding and a Content-Length, which HTTP/1.1 tells a client to treat as an error (the two
    // framings disagree about where the body ends).
    bool failIfUncheckable() {
        if (*status_ == 204 || *status_ == 304) return false;  // no body
        const QByteArray coding = reply_->rawHeader("Content-Encoding").trimmed().toLower();
        const QByteArray transfer = reply_->rawHeader("Transfer-Encoding").trimmed().toLower();
        std::string why;
        if (!coding.isEmpty() && coding != "identity") {
            why = "in the content coding \"" + coding.toStdString() + "\", which was not asked for";
        } else if (!transfer.isEmpty() && transfer != "chunked") {
            why = "in the transfer coding \"" + transfer.toStdString() + "\", which was not asked for";
        } else if (!transfer.isEmpty() && reply_->hasRawHeader("Content-Length")) {
            why = "with both a Transfer-Encoding and a Content-Length";
        } else {
            return false;
        }
        fail(std::make_exception_ptr(HttpError(
            HttpError::Kind::framing,
            "the answer from " + text(reply_->url()) + " came " + why +
                ", so it cannot be checked whole; it is not used")));
        return true;
    }

    // Qt at times ends a reply whose connection closed in the middle of the body as if it were
    // whole. A body shorter than its Content-Length is a broken answer: it fails as the break
    // would have, so a cut file never replaces a whole one.
    bool failIfCutShort() {
        const QVariant length = reply_->header(QNetworkRequest::ContentLengthHeader);
        if (!length.isValid() || *status_ == 204 || *status_ == 304) return false;
        const qint64 expected = length.toLongLong();
        if (received_ == expected) return false;
        fail(std::make_exception_ptr(HttpError(
            HttpError::Kind::connection, "the connection closed after " + std::to_string(received_) +
                                             " of " + std::to_string(expected) + " bytes (" +
                                             text(reply_->url()) + ")")));
        return true;
    }

    void resumeWriting() {
        if (done_ || committing_ || !file_ || !reply_) return;
        noteActivity();
        writeAvailable();
    }

    void finish() {
        readBody();
        if (done_) return;
        if (reply_->error() != QNetworkReply::NoError || !status_) {
            fail(std::make_exception_ptr(HttpError(
                HttpError::Kind::connection,
                reply_->errorString().toStdString() + " (" + text(reply_->url()) + ")")));
            return;
        }
        if (file_) {
            bodyComplete_ = true;
            writeAvailable();
            return;
        }
        if (failIfCutShort()) return;
        succeed();
    }

    // Queued behind the body's writes. The body has fully arrived by then, so a cancel or a
    // time-out during the commit comes too late and is not honoured.
    void commitFile() {
        if (committing_ || done_) return;
        committing_ = true;
        fileWriter().schedule([file = file_, self = shared_from_this()]() mutable {
            const bool committed = file->file && !file->failed && file->file->commit();
            if (!committed && file->file && !file->failed) file->setFailed();
            file->file.reset();
            // The exchange goes back with the answer: it is released on the thread that made it.
            engine::postToMainThread([self = std::move(self), committed] {
                self->committing_ = false;
                if (committed) {
                    self->succeed();
                } else {
                    self->failFile();
                }
            });
        });
    }

    void succeed() {
        if (done_) return;
        done_ = true;
        file_.reset();
        completer_.complete(HttpResponse{*status_, std::move(body_)});
        if (reply_) reply_->deleteLater();
    }

    void failTooLarge() {
        fail(std::make_exception_ptr(HttpError(
            HttpError::Kind::bodyTooLarge, "the body from " + text(reply_->url()) +
                                               " is larger than " +
                                               std::to_string(*sink_.bodyLimit) + " bytes")));
    }

    void failFile() {
        const std::string reason = file_ && file_->failed ? file_->errorText() : "not written";
        fail(std::make_exception_ptr(
            HttpError(HttpError::Kind::file, "cannot write " + sink_.filePath.toStdString() + ": " + reason)));
    }

    void fail(std::exception_ptr error) {
        if (done_ || committing_) return;
        done_ = true;
        auto self = shared_from_this();  // the reply's connections may go inside abort()
        if (file_) {
            // Not committed: the target stays as it was. The file goes on the writer's thread,
            // after the writes still queued there.
            fileWriter().schedule([file = std::move(file_)] { file->file.reset(); });
        }
        body_.clear();
        if (QNetworkReply* reply = reply_) {
            for (const auto& connection : connections_) QObject::disconnect(connection);
            // Aborting inside one of the reply's own signals (a refused status) makes Qt report
            // its error twice; the abort waits for the event loop.
            QMetaObject::invokeMethod(
                reply, [reply] { reply->abort(); reply->deleteLater(); }, Qt::QueuedConnection);
        }
        completer_.fail(std::move(error));
    }

    std::shared_ptr<const HttpOptions> options_;
    std::string url_;
    Sink sink_;
    CancellationToken token_;
    Completer<HttpResponse> completer_;
    QPointer<QNetworkReply> reply_;
    std::vector<QMetaObject::Connection> connections_;
    reactive::Subscription cancellation_;
    std::shared_ptr<FileBody> file_;
    bool bodyComplete_ = false;
    qint64 received_ = 0;  // body bytes read from the reply
    QByteArray body_;
    std::optional<int> status_;
    bool done_ = false;
    bool committing_ = false;
    bool requestWritten_ = false;
    Clock::time_point lastActivity_{};
    std::optional<Clock::time_point> armedDue_;
};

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

QNetworkAccessManager& networkAccessManager() {
    static QPointer<QNetworkAccessManager> manager;
    if (!manager) manager = new QNetworkAccessManager(QCoreApplication::instance());
    return *manager;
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
