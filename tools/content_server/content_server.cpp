/*
 * Runs a small HTTP server on its own thread for tests, answering from ContentFixtures and bending
 * answers as scripted. Worker owns the sockets: readFrom() cuts request heads from a connection's
 * buffer, handle() records each and picks its behaviour, and send() writes the answer now, after a
 * delay or on release. Shared holds the fixtures, scripts and records that both threads use, under
 * one mutex. LocalContentServer either locks that mutex or runs a call on the server thread and
 * waits for it, so those calls must come from another thread.
 */
#include "tools/content_server/content_server.h"

#include <QHostAddress>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <deque>
#include <mutex>

namespace crateloom::tools {
namespace {

// A request head longer than this is refused.
constexpr qsizetype kMaxHeadSize = 64 * 1024;

const char* reasonPhrase(int status) {
    switch (status) {
        case 200: return "OK";
        case 203: return "Non-Authoritative Information";
        case 204: return "No Content";
        case 302: return "Found";
        case 304: return "Not Modified";
        case 400: return "Bad Request";
        case 403: return "Forbidden";
        case 404: return "Not Found";
        case 405: return "Method Not Allowed";
        case 431: return "Request Header Fields Too Large";
        case 500: return "Internal Server Error";
        case 503: return "Service Unavailable";
        default: return "Status";
    }
}

// HTTP gives these statuses no body. Bytes sent after such a head would be read by the client as
// the start of the next answer on the connection.
bool hasNoBody(int status) {
    return status == 204 || status == 304 || (status >= 100 && status < 200);
}

// The answer as the behaviour changes it.
ContentAnswer scripted(ContentAnswer answer, const PathBehaviour& behaviour) {
    // A scripted body replaces the fixture's answer entirely, with status 200 unless one is
    // scripted too.
    if (behaviour.body) {
        return {behaviour.status.value_or(200), "application/json",
                QByteArray::fromStdString(*behaviour.body)};
    }
    if (!behaviour.status) return answer;
    const int status = *behaviour.status;
    if (hasNoBody(status)) return {status, {}, {}};
    // A scripted 203 keeps the fixture's body and type; a scripted 503 replaces them with a short
    // JSON message.
    if (status >= 200 && status <= 299) return {status, answer.contentType, answer.body};
    return {status, "application/json",
            QByteArray::fromStdString(R"({"message": "scripted status )" + std::to_string(status) +
                                      "\"}")};
}

}  // namespace

bool pathMatches(std::string_view pattern, std::string_view target) {
    if (!pattern.empty() && pattern.back() == '*') {
        return target.starts_with(pattern.substr(0, pattern.size() - 1));
    }
    return pattern == target;
}

// Created once with the server object, not per start, so scripts, records and catalogues outlast a
// stop() and can be set before start().
struct LocalContentServer::Shared {
    Shared(const std::string& fixtures, int pageSize) : fixtures(fixtures, pageSize) {}

    struct Script {
        std::string path;
        std::deque<PathBehaviour> next;
        std::optional<PathBehaviour> every;
    };

    // The behaviour for the next request of the target; consumes a single script.
    PathBehaviour take(const std::string& target) {
        // Scripts are tried in the order their paths were first scripted. Single behaviours go
        // before the standing one, and a script with neither left lets a later matching script
        // decide. The caller holds the mutex.
        for (auto& script : scripts) {
            if (!pathMatches(script.path, target)) continue;
            if (!script.next.empty()) {
                PathBehaviour behaviour = script.next.front();
                script.next.pop_front();
                return behaviour;
            }
            if (script.every) return *script.every;
        }
        return {};
    }

    // Those of the path; with `flag`, only those that have it.
    std::size_t count(const std::string& path, bool RecordedRequest::*flag = nullptr) const {
        return static_cast<std::size_t>(
            std::count_if(requests.begin(), requests.end(), [&](const RecordedRequest& r) {
                return pathMatches(path, r.path) && (!flag || r.*flag);
            }));
    }

    // Guards all the members below, which the server thread and the threads of the callers both
    // use.
    mutable std::mutex mutex;
    ContentFixtures fixtures;
    std::vector<Script> scripts;
    // Grows but is not shortened, so the index a connection keeps stays right; a pointer would
    // break when the vector reallocates.
    std::vector<RecordedRequest> requests;
    std::size_t inFlight = 0;
    std::size_t maxInFlight = 0;
    std::string origin;
    std::string error;  // why the last start failed
};

// The sockets, on the server's thread.
class LocalContentServer::Worker : public QObject {
public:
    // The QTcpServer is a child of the worker, so moveToThread() takes it along to the server's
    // thread.
    explicit Worker(std::shared_ptr<Shared> shared)
        : shared_(std::move(shared)), server_(new QTcpServer(this)) {
        connect(server_, &QTcpServer::newConnection, this, [this] { accept(); });
    }

    // Port 0 lets the system choose a free port; `bound` reports the one in use and is set only on
    // success.
    bool listen(const QString& address, quint16 port, QString* error, quint16* bound) {
        if (!server_->listen(QHostAddress(address), port)) {
            *error = server_->errorString();
            return false;
        }
        *bound = server_->serverPort();
        return true;
    }

    void shutDown() {
        server_->close();
        held_.clear();
        releasedEarly_.clear();
        for (auto& [socket, connection] : connections_) {
            // Signals are cut first: abort() emits disconnected, and drop() would then erase from
            // the map that this loop walks.
            socket->disconnect(this);
            socket->abort();
            socket->deleteLater();
        }
        connections_.clear();
    }

    void release(const std::string& path) {
        std::vector<Held> released;
        // Moves the matching requests behind the others while keeping arrival order in both
        // groups, so they are answered in the order they came.
        auto kept = std::stable_partition(held_.begin(), held_.end(),
                                          [&](const Held& h) { return !pathMatches(path, h.path); });
        std::move(kept, held_.end(), std::back_inserter(released));
        held_.erase(kept, held_.end());
        // The request may still be on its way: the first one held for the path after this is
        // answered at once instead of waiting for a release already given.
        if (released.empty()) releasedEarly_.push_back(path);
        // They have been moved out of held_ already, because send() may close a connection and
        // drop() then changes held_.
        for (auto& held : released) {
            if (auto* connection = find(held.socket)) send(connection, held.answer, held.behaviour);
        }
    }

private:
    struct Connection {
        QTcpSocket* socket = nullptr;
        QByteArray buffer;
        // While this is set, readFrom() takes nothing more from the buffer, which keeps answers in
        // request order.
        std::optional<std::size_t> request;  // the one being answered (index in requests)
        bool closeAfterAnswer = false;
    };
    struct Held {
        // Becomes null when the socket is deleted, and find() then returns nullptr.
        QPointer<QTcpSocket> socket;
        std::string path;
        ContentAnswer answer;
        PathBehaviour behaviour;
    };

    Connection* find(QTcpSocket* socket) {
        const auto it = connections_.find(socket);
        return it == connections_.end() ? nullptr : it->second.get();
    }

    void accept() {
        // Several connections may be waiting when the signal is handled, so it takes them until
        // none is left.
        while (QTcpSocket* socket = server_->nextPendingConnection()) {
            auto connection = std::make_unique<Connection>();
            connection->socket = socket;
            connections_[socket] = std::move(connection);
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
                // The slot looks the connection up by socket instead of capturing it, since drop()
                // may have destroyed it.
                if (auto* connection = find(socket)) readFrom(connection);
            });
            connect(socket, &QTcpSocket::disconnected, this, [this, socket] { drop(socket); });
        }
    }

    void drop(QTcpSocket* socket) {
        const auto it = connections_.find(socket);
        if (it == connections_.end()) return;
        // A request still set here was not answered whole: it was silent, held, delayed or cut. It
        // counts as dropped and leaves the requests in flight.
        if (it->second->request) {
            std::lock_guard lock(shared_->mutex);
            shared_->requests[*it->second->request].dropped = true;
            --shared_->inFlight;
        }
        // A held request left behind would use up a later release() of its path, which then would
        // not be remembered for the next request.
        std::erase_if(held_, [&](const Held& h) { return h.socket == socket; });
        connections_.erase(it);
        // Deletion is deferred because this runs inside a signal of the socket itself.
        socket->deleteLater();
    }

    // Takes the requests in the buffer one at a time; the next waits until this one is answered.
    void readFrom(Connection* connection) {
        connection->buffer += connection->socket->readAll();
        while (!connection->request) {
            // The blank line ends a head. Until it arrives the bytes stay in the buffer, and an
            // unfinished head over 64 KiB is refused.
            const qsizetype end = connection->buffer.indexOf("\r\n\r\n");
            if (end < 0) {
                if (connection->buffer.size() > kMaxHeadSize) refuse(connection, 431);
                return;
            }
            const QByteArray head = connection->buffer.left(end);
            // Also removes the four bytes of the blank line, so the buffer starts at the next
            // request, which a client may have sent early.
            connection->buffer.remove(0, end + 4);
            if (!handle(connection, head)) return;
        }
    }

    // False when the connection was refused and closed.
    bool handle(Connection* connection, const QByteArray& head) {
        const QList<QByteArray> lines = head.split('\n');
        // Splitting at '\n' leaves a '\r' on each line, which trimmed() removes. "GET
        // /listtags/style HTTP/1.1" gives the three parts wanted.
        const QList<QByteArray> requestLine = lines.front().trimmed().split(' ');
        if (requestLine.size() != 3 || !requestLine[2].startsWith("HTTP/1.")) {
            refuse(connection, 400);
            return false;
        }
        RecordedRequest request{requestLine[0].toStdString(), requestLine[1].toStdString(), {}, false, false};
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines[i].indexOf(':');
            if (colon <= 0) continue;
            const std::string name = lines[i].left(colon).trimmed().toLower().toStdString();
            const std::string value = lines[i].mid(colon + 1).trimmed().toStdString();
            // Names are in lower case, so "Accept: a" and "accept: b" end up in one entry, "a, b".
            auto& stored = request.headers[name];
            stored = stored.empty() ? value : stored + ", " + value;
        }
        const auto bodyLength = request.header("content-length");
        // A body would be taken for the head of the next request, as nothing here skips it.
        // "Content-Length: 0" announces none and passes.
        if ((bodyLength && *bodyLength != "0") || request.header("transfer-encoding")) {
            refuse(connection, 400);  // no request of this API has a body
            return false;
        }
        connection->closeAfterAnswer = request.header("connection") == "close";

        PathBehaviour behaviour;
        ContentAnswer answer;
        {
            std::lock_guard lock(shared_->mutex);
            // Taken before the push_back, so the size is the index the new record gets.
            connection->request = shared_->requests.size();
            shared_->requests.push_back(request);
            shared_->maxInFlight = std::max(shared_->maxInFlight, ++shared_->inFlight);
            // Recording and taking the script share one lock, so scripts are used up in the order
            // of the records. Requests other than GET take one too.
            behaviour = shared_->take(request.path);
            // The answer is made on arrival: one held or delayed keeps the catalogue and page size
            // of that moment, whatever is set before it goes out.
            answer = request.method == "GET" ? shared_->fixtures.answer(request.path, shared_->origin)
                                             : ContentAnswer{405, "application/json", "{}"};
        }
        // Goes before held and delay. The request stays set, so the connection reads no further
        // request and this one counts as in flight until the client goes away.
        if (behaviour.silent) return true;
        const auto early = std::find_if(releasedEarly_.begin(), releasedEarly_.end(),
                                        [&](const std::string& path) { return pathMatches(path, request.path); });
        if (behaviour.held && early != releasedEarly_.end()) {
            // One early release lets one request through; the next one held for the path waits
            // again.
            releasedEarly_.erase(early);
            send(connection, answer, behaviour);
        } else if (behaviour.held) {
            held_.push_back({connection->socket, request.path, answer, behaviour});
        } else if (behaviour.delay.count() > 0) {
            // The client may leave before the timer fires. A QPointer is null by then, while a raw
            // pointer could equal the address of a newer socket.
            QPointer<QTcpSocket> socket = connection->socket;
            QTimer::singleShot(behaviour.delay, this, [this, socket, answer, behaviour] {
                if (auto* c = find(socket)) send(c, answer, behaviour);
            });
        } else {
            send(connection, answer, behaviour);
        }
        return true;
    }

    void send(Connection* connection, const ContentAnswer& fixtureAnswer, const PathBehaviour& behaviour) {
        const ContentAnswer answer = scripted(fixtureAnswer, behaviour);
        QByteArray head = "HTTP/1.1 " + QByteArray::number(answer.status) + ' ' +
                          reasonPhrase(answer.status) + "\r\n";
        if (!hasNoBody(answer.status)) {
            head += "Content-Type: " + QByteArray::fromStdString(answer.contentType) + "\r\n";
            head += "Content-Length: " + QByteArray::number(answer.body.size()) + "\r\n";
        }
        head += connection->closeAfterAnswer ? "Connection: close\r\n\r\n"
                                             : "Connection: keep-alive\r\n\r\n";
        QTcpSocket* socket = connection->socket;
        // The head still announces the full length: with a body of 100 bytes and cutAfter 10, the
        // client is promised 100 and gets 10. Then the connection closes or, with stallAfterCut,
        // stays open without more data.
        if (behaviour.cutAfter) {
            socket->write(head + answer.body.left(static_cast<qsizetype>(*behaviour.cutAfter)));
            if (!behaviour.stallAfterCut) socket->disconnectFromHost();
            return;  // never answered whole: it stays in flight until the connection goes
        }
        socket->write(head);
        if (!hasNoBody(answer.status)) socket->write(answer.body);
        {
            std::lock_guard lock(shared_->mutex);
            // Answered means handed to the socket, not that the client has read it.
            shared_->requests[*connection->request].answered = true;
            --shared_->inFlight;
        }
        // Has to come before the disconnect below: drop() would otherwise count the answered
        // request as dropped and lower inFlight a second time.
        connection->request.reset();
        if (connection->closeAfterAnswer) {
            socket->disconnectFromHost();
            return;
        }
        if (!connection->buffer.isEmpty()) {
            // Bytes already in the buffer cause no new readyRead, so after a held or delayed
            // answer nothing else would take up the next request. The timer starts it from the
            // event loop instead of nesting calls.
            QTimer::singleShot(0, this, [this, socket] {
                if (auto* c = find(socket)) readFrom(c);
            });
        }
    }

    // Requests refused here have not been recorded, so they appear in no count. The disconnect
    // waits until the written answer has been sent.
    void refuse(Connection* connection, int status) {
        connection->socket->write("HTTP/1.1 " + QByteArray::number(status) + ' ' +
                                  reasonPhrase(status) +
                                  "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        connection->socket->disconnectFromHost();
    }

    std::shared_ptr<Shared> shared_;
    QTcpServer* server_;
    std::map<QTcpSocket*, std::unique_ptr<Connection>> connections_;
    std::vector<Held> held_;
    std::vector<std::string> releasedEarly_;  // released before their request was held
};

LocalContentServer::LocalContentServer() : LocalContentServer(Options{}) {}

LocalContentServer::LocalContentServer(Options options)
    : options_(std::move(options)),
      shared_(std::make_shared<Shared>(options_.fixtures, options_.pageSize)) {}

// The thread must have ended before its QThread is destroyed, which Qt treats as a fatal error
// otherwise.
LocalContentServer::~LocalContentServer() {
    stop();
}

bool LocalContentServer::start() {
    // Starting a running server changes nothing and reports success.
    if (thread_) return true;
    thread_ = std::make_unique<QThread>();
    thread_->setObjectName(QStringLiteral("content-server"));
    thread_->start();
    // Has no parent, because Qt does not move an object with one to another thread. It is deleted
    // when the thread finishes.
    worker_ = new Worker(shared_);
    worker_->moveToThread(thread_.get());
    QObject::connect(thread_.get(), &QThread::finished, worker_, &QObject::deleteLater);
    bool listening = false;
    QString error;
    // Blocking lets the lambda write to local variables by reference, and the listening socket is
    // opened on the thread that will serve it.
    QMetaObject::invokeMethod(
        worker_, [&] { listening = worker_->listen(options_.bind, options_.port, &error, &port_); },
        Qt::BlockingQueuedConnection);
    if (!listening) {
        // Ends the thread again, so that a later start() tries afresh instead of returning at its
        // first line.
        stop();
        std::lock_guard lock(shared_->mutex);
        shared_->error = error.toStdString();
        return false;
    }
    std::lock_guard lock(shared_->mutex);
    shared_->error.clear();
    // Built from the port actually bound, since the one in the options may be 0.
    shared_->origin = "http://" + options_.bind.toStdString() + ':' + std::to_string(port_);
    return true;
}

void LocalContentServer::stop() {
    if (!thread_) return;
    // Sockets have to be closed on their own thread and while its event loop still runs, so this
    // goes before quit().
    QMetaObject::invokeMethod(worker_, [worker = worker_] { worker->shutDown(); },
                              Qt::BlockingQueuedConnection);
    thread_->quit();
    thread_->wait();
    thread_.reset();
    // Just forgets the pointer: the worker was deleted as the thread finished.
    worker_ = nullptr;
    port_ = 0;
}

std::string LocalContentServer::errorString() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->error;
}

quint16 LocalContentServer::port() const {
    return port_;
}

std::string LocalContentServer::origin() const {
    std::lock_guard lock(shared_->mutex);
    // The stored origin outlives a stop(), so the port decides whether there is one to report.
    return port_ == 0 ? std::string() : shared_->origin;
}

void LocalContentServer::script(const std::string& path, PathBehaviour behaviour, Calls calls) {
    std::lock_guard lock(shared_->mutex);
    auto script = std::find_if(shared_->scripts.begin(), shared_->scripts.end(),
                               [&](const Shared::Script& s) { return s.path == path; });
    if (script == shared_->scripts.end()) {
        shared_->scripts.push_back({path, {}, {}});
        script = shared_->scripts.end() - 1;
    }
    if (calls == Calls::Next) {
        // Single behaviours queue up, one for each coming request; a standing one replaces the
        // previous.
        script->next.push_back(std::move(behaviour));
    } else {
        script->every = std::move(behaviour);
    }
}

void LocalContentServer::clearScripts() {
    std::lock_guard lock(shared_->mutex);
    // Affects later requests. One already held or delayed has its own copy of the behaviour and
    // still needs its release.
    shared_->scripts.clear();
}

void LocalContentServer::release(const std::string& path) {
    if (!worker_) return;
    // Called without the mutex, because send() locks it on the server thread and both would wait
    // forever. On return the answers are written or the release is remembered.
    QMetaObject::invokeMethod(worker_, [worker = worker_, path] { worker->release(path); },
                              Qt::BlockingQueuedConnection);
}

void LocalContentServer::setPageSize(int pageSize) {
    std::lock_guard lock(shared_->mutex);
    shared_->fixtures.setPageSize(pageSize);
}

void LocalContentServer::setCatalogue(const std::string& kind, nlohmann::json items) {
    std::lock_guard lock(shared_->mutex);
    // Runs under the mutex because it invalidates the stored matches that a request on the server
    // thread could be reading.
    shared_->fixtures.setCatalogue(kind, std::move(items));
}

std::vector<RecordedRequest> LocalContentServer::requests() const {
    std::lock_guard lock(shared_->mutex);
    // Returns a copy, a snapshot of a list that the server thread goes on extending.
    return shared_->requests;
}

std::size_t LocalContentServer::requestCount(const std::string& path) const {
    std::lock_guard lock(shared_->mutex);
    return shared_->count(path);
}

std::size_t LocalContentServer::answeredCount(const std::string& path) const {
    std::lock_guard lock(shared_->mutex);
    // Silent, cut and still waiting requests are in requestCount() but not in this one.
    return shared_->count(path, &RecordedRequest::answered);
}

std::size_t LocalContentServer::droppedCount(const std::string& path) const {
    std::lock_guard lock(shared_->mutex);
    return shared_->count(path, &RecordedRequest::dropped);
}

std::size_t LocalContentServer::maxRequestsInFlight() const {
    std::lock_guard lock(shared_->mutex);
    // The peak since the object was created; a stop() and start() do not reset it.
    return shared_->maxInFlight;
}

}  // namespace crateloom::tools
