/*
 * Checks what callers get from HttpClient, FileDownloader and encodePathSegment, and, for the
 * first two, what reaches a server on loopback. A typical test writes settings, builds a client
 * from options(), starts a task, then waits with await for its result or with awaitError for its
 * exception. Many time-outs run on a virtual clock, so scripts and settings come before the
 * request, and the request is under way before the clock moves. ScriptedHttpServer supplies
 * replies that need exact bytes, cuts or pacing. The download tests also fill a SmallDisk or block
 * the shared writer with WriterHold, then look in the target folder for the earlier copy and
 * leftovers.
 */
#include "app/services/http_client.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <curl/curl.h>
#include <arpa/inet.h>
#include <fcntl.h>
#include <linux/sockios.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <limits>
#include <mutex>
#include <thread>

#include "app/services/content_api.h"
#include "app/services/contents_downloader.h"
#include "app/services/testing/content_server_test.h"

namespace app::services {
namespace {

using namespace std::chrono_literals;
using testing::httpErrorOf;
using testing::messageOf;
using tools::PathBehaviour;
using tools::Calls;
using Kind = HttpError::Kind;

// Adds request options, URLs and file checks to the base fixture, which brings the content server,
// the settings, the user folders and the clock that the tests below share.
class HttpClientTest : public testing::ContentServerTest {
protected:
    // Reads the settings anew at each call, so a test calls setSetting() before options(); a
    // client built earlier would hold options taken from the old values.
    HttpOptions options(StatusRule rule = StatusRule::any2xx) const {
        return ContentApiSettings::read().httpOptions(rule, kContentServerTimeout);
    }
    std::string url(const std::string& path) const { return server.origin() + path; }

    // A file of this test's user folders, with text in it.
    std::string existingFile(const std::string& text) const {
        // The path is fixed, so a second call in one test overwrites the first file. The folder
        // holds nothing else, which lets the download tests expect exactly "model.bin" in it
        // afterwards.
        const QString path = folders.cacheHome() + "/downloads/model.bin";
        QDir().mkpath(folders.cacheHome() + "/downloads");
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray::fromStdString(text));
        return path.toStdString();
    }
    static std::string contentOf(const std::string& path) {
        QFile file(QString::fromStdString(path));
        // The marker keeps a file that cannot be opened apart from an empty one, which gives "".
        return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : "<missing>";
    }
    // Takes the path of a file and lists the folder around it. Hidden files are asked for too, so
    // a temporary file whose name starts with a dot would also show up.
    static QStringList filesIn(const std::string& path) {
        return QDir(QFileInfo(QString::fromStdString(path)).absolutePath())
            .entryList(QDir::Files | QDir::Hidden);
    }
};

TEST_F(HttpClientTest, ReadsAJsonReplyWithTheClientsHeaders) {
    auto opts = options();
    opts.headers.emplace_back("Content-Type", "application/json");
    const auto body = await(HttpClient(opts).getJson(url("/listtags/song")));

    // Compares parsed values, so spacing in the served text does not matter.
    EXPECT_EQ(body, model::Json::parse(R"({"country": ["France", "Spain"]})"));
    const auto request = server.requests().at(0);
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.path, "/listtags/song");
    EXPECT_EQ(request.header("content-type"), "application/json");
    EXPECT_EQ(request.header("x-api-key"), kApiKey);
}

// The key goes to the content API's origin and the download host, and to no other host.
TEST_F(HttpClientTest, TheApiKeyReachesTheApiOriginAndTheDownloadHostOnly) {
    // Both servers are on loopback like the fixture's own, so the three origins differ in their
    // ports alone: the key must be tied to the whole origin, not just to the host's address.
    tools::LocalContentServer downloadHost;
    tools::LocalContentServer foreignHost;
    ASSERT_TRUE(downloadHost.start());
    ASSERT_TRUE(foreignHost.start());
    // Set before the client is built, because options() reads the settings. The value ends in a
    // slash, which an origin does not have, and the host must still be recognised.
    setSetting("download_host", downloadHost.origin() + "/");
    const HttpClient client(options());

    const struct {
        tools::LocalContentServer* host;
        std::optional<std::string> key;
    } cases[] = {{&server, kApiKey}, {&downloadHost, kApiKey}, {&foreignHost, std::nullopt}};
    // For the foreign host the expected value is nullopt: the header has to be absent, not merely
    // empty.
    for (const auto& [host, key] : cases) {
        SCOPED_TRACE(host->origin());
        await(client.get(host->origin() + "/harmlet/style_embeddings_corvane2.jsonl"));
        ASSERT_EQ(host->requests().size(), 1u);
        EXPECT_EQ(host->requests().front().header("x-api-key"), key);
    }
}

// The name becomes part of the test's name in GoogleTest, so it has to be unique within the table
// and made of letters, digits and underscores.
struct RefusedCase {
    const char* name;
    std::string baseUrl;  // "{port}" stands for the content server's port
    std::string requestUrl;
    const char* message;  // part of the error's message
};

// Inherits the fixture, so each row gets a content server whose request list shows whether
// anything was sent.
class RefusedRequestTest : public HttpClientTest,
                           public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedRequestTest, FailsWithAClearErrorAndSendsNothing) {
    const auto port = std::to_string(server.port());
    auto withPort = [&](std::string text) {
        if (const auto at = text.find("{port}"); at != std::string::npos) text.replace(at, 6, port);
        return text;
    };
    setSetting("content_api_base_url", withPort(GetParam().baseUrl));

    const auto error = awaitError(HttpClient(options()).get(withPort(GetParam().requestUrl)));

    // The kind alone would not tell the refusals apart, so the message is checked for the reason
    // as well. The empty request list shows that the refusal came before any traffic to the
    // server.
    EXPECT_EQ(httpErrorOf(error).first, Kind::refused);
    EXPECT_NE(messageOf(error).find(GetParam().message), std::string::npos) << messageOf(error);
    EXPECT_EQ(server.requests().size(), 0u);
}

// The first two rows make the remote host the configured API itself, so being configured does not
// excuse plain HTTP there. The dot rows use the encoded forms: "%2E%2E" stands for "..", and
// encoding it does not get it past the check.
INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedRequestTest,
    ::testing::Values(
        RefusedCase{"PlainHttpApiOnAnotherHost", "http://content.example", "http://content.example/listtags/style",
                    "must use https"},
        RefusedCase{"PlainHttpApiOnAnotherHostWithPort", "http://content.example:8080",
                    "http://content.example:8080/listall/style/*/0", "must use https"},
        RefusedCase{"NotAnAbsoluteUrl", "http://127.0.0.1:{port}", "/listtags/style", "not an absolute"},
        RefusedCase{"NotHttp", "http://127.0.0.1:{port}", "ftp://127.0.0.1:{port}/listtags/style",
                    "not an absolute"},
        RefusedCase{"DotSegment", "http://127.0.0.1:{port}", "http://127.0.0.1:{port}/getinfo/%2E%2E",
                    "segment made of dots"},
        RefusedCase{"SingleDotSegment", "http://127.0.0.1:{port}",
                    "http://127.0.0.1:{port}/v2/search/style/%2E/0", "segment made of dots"}),
    [](const auto& info) { return info.param.name; });

// The counterpart of the "must use https" rows above: plain HTTP is accepted for "localhost" as
// well as for 127.0.0.1. Setting and request name the host alike, so the key goes along.
TEST_F(HttpClientTest, PlainHttpGoesToALoopbackApiByName) {
    setSetting("content_api_base_url", "http://localhost:" + std::to_string(server.port()));
    await(HttpClient(options()).get("http://localhost:" + std::to_string(server.port()) + "/listtags/song"));
    EXPECT_EQ(server.requests().at(0).header("x-api-key"), kApiKey);
}

struct StatusCase {
    StatusRule rule;
    int status;
    bool accepted;
};

// Needs the fixture's server, which is scripted to answer with the row's status code.
class StatusRuleTest : public HttpClientTest, public ::testing::WithParamInterface<StatusCase> {};

TEST_P(StatusRuleTest, DecidesWhetherTheAnswerCounts) {
    const auto [rule, status, accepted] = GetParam();
    server.script("/listtags/song", PathBehaviour::answering(status));

    // The task is kept in a variable because its result is read after awaitError() has waited for
    // it; a null error means that it succeeded.
    const auto task = HttpClient(options(rule)).get(url("/listtags/song"));
    const auto error = awaitError(task);

    if (accepted) {
        EXPECT_EQ(error, nullptr) << messageOf(error);
        EXPECT_EQ(task.result().status, status);
    } else {
        // A status error carries the code the server sent. The connection and time-out errors
        // checked further down carry nullopt in that place.
        EXPECT_EQ(httpErrorOf(error), std::pair(Kind::status, std::optional(status)));
    }
}

// 203 and 204 separate the two rules: exactly200 turns them down, any2xx takes them. The codes
// outside 2xx fail under either rule and are reported with their own number.
INSTANTIATE_TEST_SUITE_P(
    Rules, StatusRuleTest,
    ::testing::Values(StatusCase{StatusRule::exactly200, 200, true},
                      StatusCase{StatusRule::exactly200, 203, false},
                      StatusCase{StatusRule::exactly200, 204, false},
                      StatusCase{StatusRule::exactly200, 304, false},
                      StatusCase{StatusRule::exactly200, 500, false},
                      StatusCase{StatusRule::any2xx, 203, true},
                      StatusCase{StatusRule::any2xx, 204, true},
                      StatusCase{StatusRule::any2xx, 302, false},
                      StatusCase{StatusRule::any2xx, 404, false},
                      StatusCase{StatusRule::any2xx, 503, false}));

TEST_F(HttpClientTest, AJsonBodyAboveTheCapFails) {
    const std::string body = std::string(90, ' ') + R"({"a": 1})";  // 98 bytes
    // The loop below makes two requests, so the script has to hold for every call and not just for
    // the first.
    server.script("/listtags/song", PathBehaviour::withBody(body), Calls::Every);

    // The limit is inclusive: 98 bytes fit a limit of 98, and a limit of 97 is one byte too small.
    // The leading spaces count towards it although they add nothing to the JSON value.
    for (const auto& [limit, fits] : {std::pair{98, true}, std::pair{97, false}}) {
        SCOPED_TRACE(limit);
        // The client is built inside the loop, after this line, so that each round reads its own
        // limit.
        setSetting("http_json_body_limit", std::to_string(limit));
        const auto task = HttpClient(options()).getJson(url("/listtags/song"));
        const auto error = awaitError(task);
        if (fits) {
            EXPECT_EQ(task.result(), model::Json::parse(body));
        } else {
            EXPECT_EQ(httpErrorOf(error).first, Kind::bodyTooLarge);
        }
    }
}

TEST_F(HttpClientTest, ABodyThatIsNotJsonFailsAsABadReply) {
    server.script("/listtags/song", PathBehaviour::malformed());
    const auto error = awaitError(HttpClient(options()).getJson(url("/listtags/song")));
    EXPECT_NE(messageOf(error).find("not JSON"), std::string::npos) << messageOf(error);
}

TEST_F(HttpClientTest, ATransferBrokenOffFailsAsAConnectionError) {
    server.script("/listtags/style", PathBehaviour::brokenOffAfter(20));
    const auto error = awaitError(HttpClient(options()).getJson(url("/listtags/style")));
    // The pair's second half is empty: a broken transfer is reported without a status.
    EXPECT_EQ(httpErrorOf(error), std::pair(Kind::connection, std::optional<int>()));
}

TEST_F(HttpClientTest, ARefusedConnectionFailsAsAConnectionError) {
    // Listening and closing again gives a port number that the system had free a moment ago, so
    // the connection attempt finds no listener there.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const auto port = closed.serverPort();
    closed.close();
    const auto error = awaitError(
        HttpClient(options()).get("http://127.0.0.1:" + std::to_string(port) + "/listtags/style"));
    EXPECT_EQ(httpErrorOf(error), std::pair(Kind::connection, std::optional<int>()));
}

// The points at which the server can fall silent; each of them has to end in the same time-out
// error.
enum class Silence { beforeTheAnswer, midBody, inTheTlsHandshake };

class TimeoutTest : public HttpClientTest, public ::testing::WithParamInterface<Silence> {};

// Waited for in virtual time: nothing ends before 5 s, and the request ends with a time-out.
TEST_P(TimeoutTest, ASilentServerFailsWithATimeOut) {
    std::string target = url("/listtags/style");
    switch (GetParam()) {
        case Silence::beforeTheAnswer:
            server.script("/listtags/style", PathBehaviour::stalled());
            break;
        case Silence::midBody:
            server.script("/listtags/style", PathBehaviour::stalledAfter(20));
            break;
        case Silence::inTheTlsHandshake:  // the server reads the handshake and never answers
            // Speaks TLS to a server that expects plain HTTP. The handshake bytes do not make a
            // request, so server.requests() stays empty in this case.
            target = "https://127.0.0.1:" + std::to_string(server.port()) + "/listtags/style";
            break;
    }
    const auto task = HttpClient(options()).get(target);
    // The clock may move only once the request is with the server. No request can be seen during
    // the TLS handshake, so that case passes the wait at once.
    ASSERT_TRUE(engine::testing::waitUntil([&] { return !server.requests().empty() || GetParam() == Silence::inTheTlsHandshake; }));
    // Lets the events already queued be handled before virtual time moves, so that the steps below
    // start from a settled state.
    engine::testing::drainEvents();

    // One millisecond short of the 5 s time-out the task must still be running; only then is the
    // clock taken on until it ends.
    advance(4999ms);
    EXPECT_FALSE(task.isDone());
    advanceUntilDone(task);

    // The status is empty even in the midBody case, where part of the answer had already come.
    EXPECT_EQ(httpErrorOf(awaitError(task)), std::pair(Kind::timeout, std::optional<int>()));
}

INSTANTIATE_TEST_SUITE_P(Silences, TimeoutTest,
                         ::testing::Values(Silence::beforeTheAnswer, Silence::midBody,
                                           Silence::inTheTlsHandshake));

TEST_F(HttpClientTest, WithoutATimeOutASilentServerIsWaitedFor) {
    server.script("/listtags/song", PathBehaviour::heldUntilReleased());
    // nullopt in place of a duration switches the time-out off. The options are read directly here
    // because options() passes the content server's time-out.
    const auto task = HttpClient(ContentApiSettings::read().httpOptions(StatusRule::any2xx, std::nullopt))
                          .getJson(url("/listtags/song"));
    ASSERT_TRUE(waitForRequests("/listtags/song"));

    // An hour of virtual time, far beyond the 5 s of the tests above, must leave the task waiting.
    // Releasing the path then lets the ordinary reply through, with its two countries.
    advance(1h);
    EXPECT_FALSE(task.isDone());
    server.release("/listtags/song");
    EXPECT_EQ(await(task)["country"].size(), 2u);
}

// The program's own clock (the UI thread's timers), with the time-outs cut short by the setting.
TEST_F(HttpClientTest, TheTimeoutSettingShortensTimeOutsOnTheProgramsClock) {
    // Takes the virtual clock out, so this test waits in real time; that is why the limit is set
    // as low as 50 ms.
    setScheduler(nullptr);
    setSetting("http_timeout_limit_ms", "50");
    server.script("/listtags/style", PathBehaviour::stalled());

    const auto error = awaitError(HttpClient(options()).get(url("/listtags/style")));

    EXPECT_EQ(httpErrorOf(error).first, Kind::timeout);
    // The message names 50 ms, which shows that the setting's limit was applied and not the longer
    // time-out passed in by options().
    EXPECT_NE(messageOf(error).find("within 50 ms"), std::string::npos) << messageOf(error);
}

TEST_F(HttpClientTest, CancellingFromAnotherThreadEndsTheRequest) {
    server.script("/listtags/style", PathBehaviour::stalled());
    CancellationToken token;
    const auto task = HttpClient(options()).get(url("/listtags/style"), token);
    ASSERT_TRUE(waitForRequests("/listtags/style"));

    // The thread cancels a copy of the token, and the request holding the other copy has to
    // notice: copies share one state. join() makes sure that cancel() has returned before the test
    // waits for the task.
    std::thread([token] { token.cancel(); }).join();

    const auto error = awaitError(task);
    // Cancellation arrives as the type Cancelled rather than as an HttpError, so the exception is
    // rethrown to check its type.
    EXPECT_THROW(std::rethrow_exception(error), Cancelled);
}

TEST_F(HttpClientTest, ARequestWithACancelledTokenIsNotSent) {
    CancellationToken token;
    // Cancelled before get() is called, unlike the test above. The task still ends with Cancelled,
    // and the server sees no request at all.
    token.cancel();
    const auto error = awaitError(HttpClient(options()).get(url("/listtags/style"), token));
    EXPECT_THROW(std::rethrow_exception(error), Cancelled);
    EXPECT_EQ(server.requests().size(), 0u);
}

// Without a behaviour the server is left unscripted and serves its own copy of the path.
struct DownloadCase {
    const char* name;
    std::optional<PathBehaviour> behaviour;
    std::optional<int> status;  // the download's status; none when it fails
    bool replaced;              // the file holds the new body
};

// Each row starts with an earlier file in place, so a download that fails has something it could
// damage.
class DownloadTest : public HttpClientTest, public ::testing::WithParamInterface<DownloadCase> {};

// An existing file is replaced only by a whole body; nothing partial or temporary stays.
TEST_P(DownloadTest, StreamsTheBodyIntoTheFile) {
    const std::string path = existingFile("earlier copy");
    const std::string target = "/harmlet/style_embeddings_corvane2.jsonl";
    if (GetParam().behaviour) server.script(target, *GetParam().behaviour);

    const auto task = HttpClient(options()).download(url(target), path);
    // A silent server ends the task only through the time-out, so the clock has to be moved.
    // Waiting for the request first makes sure that time passes while the download is under way,
    // not before it.
    if (GetParam().behaviour && GetParam().behaviour->silent) {
        ASSERT_TRUE(waitForRequests(target));
        advanceUntilDone(task);
    }
    const auto error = awaitError(task);

    if (GetParam().status) {
        EXPECT_EQ(error, nullptr) << messageOf(error);
        EXPECT_EQ(task.result(), *GetParam().status);
    } else {
        EXPECT_NE(error, nullptr);
    }
    // The replaced text is the whole body the server has for this path. In the failing rows the
    // earlier text must be there unchanged, also for BrokenOff, where some of the body had
    // arrived.
    EXPECT_EQ(contentOf(path), GetParam().replaced
                                   ? "{\"styleId\": \"S100\", \"embedding\": [0.0, 0.0]}\n"
                                   : "earlier copy");
    EXPECT_EQ(filesIn(path), QStringList{"model.bin"});
}

// Other2xx shows that options() with its default rule lets any 2xx answer replace the file. The
// last three rows fail at the status, in the middle of the body and by time-out.
INSTANTIATE_TEST_SUITE_P(
    Cases, DownloadTest,
    ::testing::Values(DownloadCase{"Ok", std::nullopt, 200, true},
                      DownloadCase{"Other2xx", PathBehaviour::answering(203), 203, true},
                      DownloadCase{"NotFound", PathBehaviour::answering(404), std::nullopt, false},
                      DownloadCase{"BrokenOff", PathBehaviour::brokenOffAfter(10), std::nullopt, false},
                      DownloadCase{"Silent", PathBehaviour::stalled(), std::nullopt, false}),
    [](const auto& info) { return info.param.name; });

namespace framings {

// Answers every request with the same bytes, head and all, and then ends the connection with a
// close or a reset: the framings and cuts that the content server does not make. One connection
// at a time, on a thread of its own. A paced server sends only as many bytes as the test allows.
class ScriptedHttpServer {
public:
    // close ends the stream in the regular way; reset breaks the connection off, which the client
    // sees as an error rather than as an end.
    enum class End { close, reset };
    enum class Pace { free, paced };

    // Port 0 lets the system choose a free port, which getsockname() then reads back into the same
    // address. The thread starts last, because run() uses the listening socket. A free server's
    // allowance is the largest size_t, so the wait in serve() never holds it back.
    ScriptedHttpServer(std::string reply, End end, Pace pace = Pace::free)
        : reply_(std::move(reply)), end_(end),
          allowed_(pace == Pace::paced ? 0 : std::numeric_limits<std::size_t>::max()) {
        listening_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(listening_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
            ::listen(listening_, 4) != 0 ||
            ::getsockname(listening_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            ADD_FAILURE() << "the scripted server cannot listen";
        }
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { run(); });
    }
    // The order matters. stopping_ is set first, and allow() then takes the mutex and notifies, so
    // a paced wait cannot miss it. The two shutdowns end a blocked accept() or recv(). Only after
    // the join is the listening socket closed, when no thread uses it any more.
    ~ScriptedHttpServer() {
        stopping_ = true;
        allow(std::numeric_limits<std::size_t>::max());
        ::shutdown(listening_, SHUT_RDWR);  // wakes accept()
        {
            // The lock keeps run() from closing the connection in between, so the shutdown cannot
            // hit a descriptor number that has since been given to something else.
            std::lock_guard lock(mutex_);
            if (serving_ >= 0) ::shutdown(serving_, SHUT_RDWR);
        }
        thread_.join();
        ::close(listening_);
    }
    ScriptedHttpServer(const ScriptedHttpServer&) = delete;
    ScriptedHttpServer& operator=(const ScriptedHttpServer&) = delete;

    std::string origin() const { return "http://127.0.0.1:" + std::to_string(port_); }
    // The heads of the requests read so far, as sent.
    std::vector<std::string> requests() const {
        // Returns a copy taken under the lock, because the server's thread may be adding a request
        // at the same moment.
        std::lock_guard lock(mutex_);
        return requests_;
    }
    // Lets a paced server send the first `bytes` of its reply in all.
    void allow(std::size_t bytes) {
        {
            std::lock_guard lock(mutex_);
            // A total, not an increment: allow(3) followed by allow(5) lets two more bytes go.
            allowed_ = bytes;
        }
        paced_.notify_all();
    }
    // The bytes of the connection being served that the client has taken off its socket: those
    // sent, less those still on their way or unread in the client's socket (ours, this process's).
    std::size_t readByClient() const {
        // Held throughout, so that the connection is not closed and sent_ does not move while the
        // queues are measured. For example, 1000 bytes sent, 200 of them unacknowledged and 300
        // unread, give 500. With no connection being served, the whole of sent_ counts as read.
        std::lock_guard lock(mutex_);
        if (serving_ < 0) return sent_;
        // On Linux, SIOCOUTQ gives the bytes in the send queue that the other side has not
        // acknowledged yet.
        int onTheWay = 0;
        ::ioctl(serving_, SIOCOUTQ, &onTheWay);
        sockaddr_in peer{};
        socklen_t length = sizeof peer;
        ::getpeername(serving_, reinterpret_cast<sockaddr*>(&peer), &length);
        int unread = 0;
        // The client lives in this process, so its socket is among the process's own descriptors:
        // it is the one whose local port equals the peer port of the served connection. Socket
        // entries are links that do not lead to a regular file, hence QDir::System.
        for (const QString& entry : QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System)) {
            sockaddr_in local{};
            socklen_t size = sizeof local;
            const int fd = entry.toInt();
            // getsockname() fails on descriptors that are not sockets, which skips them. Both
            // ports are in network byte order and can be compared as they are.
            if (fd != serving_ && ::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &size) == 0 &&
                local.sin_family == AF_INET && local.sin_port == peer.sin_port) {
                ::ioctl(fd, FIONREAD, &unread);
                break;
            }
        }
        // The two queues are read one after the other and not in one instant, so their sum is
        // capped at sent_; otherwise the unsigned subtraction could wrap round to a huge number.
        return sent_ - std::min<std::size_t>(sent_, std::size_t(onTheWay) + std::size_t(unread));
    }

private:
    void run() {
        while (!stopping_) {
            const int connection = ::accept(listening_, nullptr, nullptr);
            if (connection < 0) {
                // An interrupted accept() is tried again; any other failure ends the thread. That
                // includes the one caused when the destructor shuts the listening socket down.
                if (errno == EINTR) continue;
                return;
            }
            {
                // sent_ starts again at 0 for each connection, so readByClient() speaks of the
                // current one alone.
                std::lock_guard lock(mutex_);
                serving_ = connection;
                sent_ = 0;
            }
            serve(connection);
            // serving_ is cleared and the descriptor closed under one lock, so whoever finds
            // serving_ set under the mutex has a descriptor that is still open.
            std::lock_guard lock(mutex_);
            serving_ = -1;
            ::close(connection);
        }
    }

    // Reads one request head, records it, sends the reply as far as the allowance goes and then
    // prepares the chosen end. The connection itself is closed by run(). Each early return leaves
    // out the chosen end.
    void serve(int connection) {
        std::string head;
        char buffer[4096];
        // The blank line may come split over two reads, so the search runs over everything
        // gathered so far. A client that leaves before it is not recorded as a request.
        while (head.find("\r\n\r\n") == std::string::npos) {
            const auto read = ::recv(connection, buffer, sizeof buffer, 0);
            if (read <= 0) return;
            head.append(buffer, static_cast<std::size_t>(read));
        }
        {
            std::lock_guard lock(mutex_);
            requests_.push_back(head);
        }
        for (std::size_t sent = 0; sent < reply_.size();) {
            std::size_t upTo = 0;
            {
                std::unique_lock lock(mutex_);
                // Sleeps until more than the bytes already sent is allowed, or until the server is
                // being destroyed. In the second case, with nothing more allowed, the next line
                // gives up.
                paced_.wait(lock, [&] { return allowed_ > sent || stopping_; });
                if (allowed_ <= sent) return;
                // Copied out while the lock is held, so that the send itself runs without the
                // mutex and readByClient() is not kept waiting.
                upTo = std::min(allowed_, reply_.size());
            }
            // Without blocking, so that what has gone is known while the client holds back.
            const auto written = ::send(connection, reply_.data() + sent, upTo - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
            // The socket's buffer is full because the client is not reading. Waiting at most 100
            // ms for room and going round again lets the loop notice stopping_, after which a full
            // buffer ends the reply.
            if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && !stopping_) {
                pollfd room{connection, POLLOUT, 0};
                ::poll(&room, 1, 100);
                continue;
            }
            if (written <= 0) return;
            // The local count drives the loop; sent_ is its published copy, updated under the lock
            // after each send because the test's thread reads it.
            sent += static_cast<std::size_t>(written);
            std::lock_guard lock(mutex_);
            sent_ = sent;
        }
        // Both ends are prepared here and completed by the close in run(). The shutdown tells the
        // client at once that no more bytes will come.
        if (end_ == End::reset) {
            const linger abortive{1, 0};  // closing sends a reset instead of the end of the stream
            ::setsockopt(connection, SOL_SOCKET, SO_LINGER, &abortive, sizeof abortive);
        } else {
            ::shutdown(connection, SHUT_WR);
        }
    }

    const std::string reply_;
    const End end_;
    int listening_ = -1;
    quint16 port_ = 0;
    // Atomic because the server's thread also reads it without holding the mutex.
    std::atomic<bool> stopping_{false};
    // Guards allowed_, sent_, serving_ and requests_, which the test's thread and the server's
    // thread share. It is mutable so that the const readers can lock it.
    mutable std::mutex mutex_;
    std::condition_variable paced_;
    std::size_t allowed_;
    std::size_t sent_ = 0;
    int serving_ = -1;
    std::vector<std::string> requests_;
    std::thread thread_;
};

// 2,000 bytes of text, as the style embeddings are.
const std::string& wholeBody() {
    static const std::string body = [] {
        std::string text;
        for (int line = 0; text.size() < 2000; ++line) {
            text += "{\"styleId\": \"S" + std::to_string(100 + line) + "\", \"embedding\": [" +
                    std::to_string(line * 37 % 101) + ".5, " + std::to_string(line * 53 % 97) + ".25]}\n";
        }
        return text.substr(0, 2000);
    }();
    return body;
}

// The body in the "deflate" content coding (a zlib stream) and in "gzip".
std::string deflated(const std::string& body) {
    const QByteArray zlib = qCompress(QByteArray::fromStdString(body)).mid(4);  // no length prefix
    return zlib.toStdString();
}
// Builds the gzip form out of the zlib one: a ten-byte header, the same raw deflate stream, then
// the CRC-32 and the size of the uncompressed body.
std::string gzipped(const std::string& body) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (const unsigned char byte : body) {
        crc ^= byte;
        // Computes the CRC bit by bit. 0u - (crc & 1u) is all ones when the lowest bit is set and
        // 0 otherwise, so the polynomial is mixed in only for a set bit, without a branch.
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    crc = ~crc;
    const std::string zlib = deflated(body);
    // The length is given explicitly because the header contains zero bytes, at which a plain C
    // string would end.
    std::string gzip("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\xff", 10);
    // Drops zlib's two-byte header and its four-byte checksum at the end: a stream of 100 bytes
    // leaves 94.
    gzip += zlib.substr(2, zlib.size() - 6);  // the raw deflate stream
    const auto size = static_cast<std::uint32_t>(body.size());
    // Both words go out with the lowest byte first: a size of 2000, 0x7D0, becomes D0 07 00 00.
    for (const std::uint32_t word : {crc, size}) {
        for (int shift = 0; shift < 32; shift += 8) gzip += static_cast<char>((word >> shift) & 0xFF);
    }
    return gzip;
}

// Each field passed in has to bring its own line end; the "\r\n" added here is the blank line that
// closes the head.
std::string head(const std::string& fields) { return "HTTP/1.1 200 OK\r\n" + fields + "\r\n"; }
std::string lengthOf(const std::string& body) { return "Content-Length: " + std::to_string(body.size()) + "\r\n"; }
// The size line is hexadecimal: 700 bytes start with "2bc". Empty data would give "0\r\n\r\n",
// which ends a chunked body, so this is for real pieces only.
std::string chunk(const std::string& data) {
    return QByteArray::number(qsizetype(data.size()), 16).toStdString() + "\r\n" + data + "\r\n";
}
// Splits 2000 bytes into chunks of 700, 700 and 600. It needs at least 1400 bytes, as substr()
// throws beyond the end. The closing zero chunk is left to the caller, so that a case can go
// without it.
std::string chunked(const std::string& body) {
    return chunk(body.substr(0, 700)) + chunk(body.substr(700, 700)) + chunk(body.substr(1400));
}

// In the two optional texts, none means failure while "" means success with an empty body. They
// are separate because the downloader and the client can judge one reply differently: a 204 fails
// as a download and gives "" in memory.
struct FramingCase {
    std::string name;
    std::string reply;  // head and body as sent
    ScriptedHttpServer::End end;
    std::optional<std::string> downloaded;  // the file after a download that gives true
    std::optional<std::string> kept;        // the body a request kept in memory gives
    std::optional<Kind> failsAs = std::nullopt;
};

std::vector<FramingCase> framingCases() {
    using End = ScriptedHttpServer::End;
    const std::string& body = wholeBody();
    const std::string gzip = gzipped(body);
    const std::string zlib = deflated(body);
    // Runs parallel to codings: index 0 is gzip and index 1 deflate, and the loop at the end uses
    // one index for both.
    const std::string coded[] = {gzip, zlib};
    const char* codings[] = {"gzip", "deflate"};
    std::vector<FramingCase> cases = {
        {"PlainWhole", head(lengthOf(body)) + body, End::close, body, body},
        {"PlainClosedEarly", head(lengthOf(body)) + body.substr(0, 600), End::close, {}, {}, Kind::connection},
        {"PlainReset", head(lengthOf(body)) + body.substr(0, 600), End::reset, {}, {}, Kind::connection},
        {"PlainUntilTheCloseWhole", head("Connection: close\r\n") + body, End::close, body, body},
        {"PlainUntilTheCloseReset", head("Connection: close\r\n") + body.substr(0, 600), End::reset, {}, {},
         Kind::connection},
        {"ChunkedWhole", head("Transfer-Encoding: chunked\r\n") + chunked(body) + "0\r\n\r\n", End::close, body,
         body},
        {"ChunkedWithATrailer", head("Transfer-Encoding: chunked\r\n") + chunked(body) +
                                    "0\r\nX-Checksum: 1f2e\r\n\r\n", End::close, body, body},
        {"ChunkedClosedInAChunk", head("Transfer-Encoding: chunked\r\n") + chunked(body).substr(0, 1000),
         End::close, {}, {}, Kind::connection},
        {"ChunkedReset", head("Transfer-Encoding: chunked\r\n") + chunked(body).substr(0, 1000), End::reset, {},
         {}, Kind::connection},
        {"ChunkedWithoutTheLastChunk", head("Transfer-Encoding: chunked\r\n") + chunked(body), End::close, {},
         {}, Kind::connection},
        {"ChunkedMalformedSize", head("Transfer-Encoding: chunked\r\n") + "zz\r\n" + body + "\r\n0\r\n\r\n",
         End::close, {}, {}, Kind::connection},
        {"ChunkedWithALength", head("Transfer-Encoding: chunked\r\n" + lengthOf(body)) + chunked(body) +
                                   "0\r\n\r\n", End::close, {}, {}, Kind::framing},
        {"ChunkedGzip", head("Transfer-Encoding: gzip, chunked\r\n") + chunk(gzip) + "0\r\n\r\n", End::close,
         {}, {}, Kind::framing},
        {"NoContent", "HTTP/1.1 204 No Content\r\n\r\n", End::close, {}, ""},
        {"NotModified", "HTTP/1.1 304 Not Modified\r\n\r\n", End::close, {}, {}, Kind::status},
        {"EmptyWithLengthZero", head("Content-Length: 0\r\n"), End::close, "", ""},
        // A field sent on several lines is one list (RFC 9110, 5.3): each line is judged with the others.
        {"IdentityThenGzipLines", head("Content-Encoding: identity\r\nContent-Encoding: gzip\r\n" + lengthOf(gzip)) + gzip,
         End::close, {}, {}, Kind::framing},
        {"GzipThenIdentityLines", head("Content-Encoding: gzip\r\nContent-Encoding: identity\r\n" + lengthOf(gzip)) + gzip,
         End::close, {}, {}, Kind::framing},
        {"IdentityAndGzipInOneLine", head("Content-Encoding: identity, gzip\r\n" + lengthOf(gzip)) + gzip, End::close, {},
         {}, Kind::framing},
        {"IdentityOnTwoLines", head("Content-Encoding: identity\r\nContent-Encoding: identity\r\n" + lengthOf(body)) + body,
         End::close, body, body},
        {"ChunkedThenGzipLines", head("Transfer-Encoding: chunked\r\nTransfer-Encoding: gzip\r\n") + chunk(gzip) +
                                     "0\r\n\r\n", End::close, {}, {}, Kind::framing},
        {"GzipThenChunkedLines", head("Transfer-Encoding: gzip\r\nTransfer-Encoding: chunked\r\n") + chunk(gzip) +
                                     "0\r\n\r\n", End::close, {}, {}, Kind::framing},
        {"LengthRepeatedInOneLine", head("Content-Length: 2000, 2000\r\n") + body, End::close, body, body},
        {"LengthsThatDisagree", head("Content-Length: 2000, 1500\r\n") + body, End::close, {}, {}, Kind::framing},
    };
    // A coded body is refused whole or cut: only a server that ignores "identity" sends one.
    for (int i = 0; i < 2; ++i) {
        const std::string& stream = coded[i];
        const std::string coding = std::string("Content-Encoding: ") + codings[i] + "\r\n";
        // This row's Content-Length matches the shortened stream, so the wire is complete and only
        // the compressed data lacks its last 30 bytes.
        const std::string cutStream = stream.substr(0, stream.size() - 30);
        const std::string prefix = i == 0 ? "Gzip" : "Deflate";
        // Whatever the cut or the end, the expected result is the same framing error, because the
        // coding named in the head is enough to refuse the reply. Names are built from both parts,
        // such as "GzipClosedEarly".
        const auto add = [&](const std::string& what, std::string reply, End end) {
            cases.push_back({prefix + what, std::move(reply), end, {}, {}, Kind::framing});
        };
        add("Whole", head(coding + lengthOf(stream)) + stream, End::close);
        const std::string half = stream.substr(0, stream.size() / 2);
        add("ClosedEarly", head(coding + lengthOf(stream)) + half, End::close);
        add("Reset", head(coding + lengthOf(stream)) + half, End::reset);
        add("StreamCutInsideItsLength", head(coding + lengthOf(cutStream)) + cutStream, End::close);
        add("UntilTheCloseCut", head(coding + "Connection: close\r\n") + half, End::close);
    }
    return cases;
}

}  // namespace framings

using framings::FramingCase;
using framings::ScriptedHttpServer;

// Runs each row twice against one scripted server, first as a download to a file and then as a
// request kept in memory.
class FramingTest : public HttpClientTest, public ::testing::WithParamInterface<FramingCase> {};

// Only a body the wire proves whole counts, in a file or in memory; a failed download leaves the
// earlier copy, and nothing temporary stays beside it.
TEST_P(FramingTest, OnlyABodyProvedWholeCounts) {
    const auto& row = GetParam();
    // Answers every connection with the same bytes, so the download and the request after it see
    // an identical reply.
    ScriptedHttpServer scripted(row.reply, row.end);
    const std::string path = existingFile("earlier copy");

    // FileDownloader reports failure as false instead of an exception, so the reason for a failure
    // is checked only on the request kept in memory below.
    const bool downloaded = await(FileDownloader().downloadFile(scripted.origin() + "/harmlet/db.jsonl", path));

    EXPECT_EQ(downloaded, row.downloaded.has_value());
    EXPECT_EQ(contentOf(path), row.downloaded.value_or("earlier copy"));
    EXPECT_EQ(filesIn(path), QStringList{"model.bin"});

    const auto kept = HttpClient(options()).get(scripted.origin() + "/harmlet/db.jsonl");
    const auto error = awaitError(kept);
    if (row.kept) {
        ASSERT_EQ(error, nullptr) << messageOf(error);
        EXPECT_EQ(kept.result().body.toStdString(), *row.kept);
    } else {
        // The streamed text is evaluated only when the assertion fails, that is when there is no
        // error and a result can be read.
        ASSERT_NE(error, nullptr) << "taken whole: " << kept.result().body.size() << " bytes";
        if (row.failsAs) {
            EXPECT_EQ(httpErrorOf(error).first, *row.failsAs) << messageOf(error);
        }
    }
    const auto requests = scripted.requests();
    ASSERT_FALSE(requests.empty());
    // Checked on the recorded heads of both ways of fetching. Lower-casing is needed because field
    // names ignore case, and the line ends on both sides make sure that the whole field matches,
    // not a part of a longer one.
    for (const auto& request : requests) {
        EXPECT_NE(QString::fromStdString(request).toLower().indexOf("\r\naccept-encoding: identity\r\n"), -1)
            << request;
    }
}

INSTANTIATE_TEST_SUITE_P(Framings, FramingTest, ::testing::ValuesIn(framings::framingCases()),
                         [](const auto& info) { return info.param.name; });

// Every byte that comes is the wire's activity, also one of a head line not yet whole: a head
// trickled in byte by byte, each within the time-out of the one before, is taken however long it
// takes in all (here three minutes of virtual time against a five-second time-out).
TEST_F(HttpClientTest, AHeadTrickledByteByByteWithinTheTimeOutIsTaken) {
    // The reply is 76 bytes long: 71 of head and 5 of body. The loop below advances 3 s after each
    // byte but the last, so 75 times, which makes 225 s.
    const std::string reply = framings::head("X-Padding: " + std::string(20, 'p') + "\r\nContent-Length: 5\r\n") + "whole";
    ScriptedHttpServer scripted(reply, ScriptedHttpServer::End::close, ScriptedHttpServer::Pace::paced);
    const auto task = HttpClient(options()).get(scripted.origin() + "/harmlet/db.jsonl");
    // Time must not move before the server has the request, or the steps would count against
    // connecting instead of against the head.
    ASSERT_TRUE(engine::testing::waitUntil([&] { return !scripted.requests().empty(); }));

    for (std::size_t sent = 1; sent <= reply.size() && !task.isDone(); ++sent) {
        scripted.allow(sent);
        // The clock moves only after the client has taken this byte off its socket. Otherwise 3 s
        // could pass with the byte still on its way, and two such steps would exceed the 5 s
        // time-out.
        ASSERT_TRUE(engine::testing::waitUntil([&] { return scripted.readByClient() == sent || task.isDone(); }));
        if (sent < reply.size()) advance(3s);
    }

    const auto error = awaitError(task);
    ASSERT_EQ(error, nullptr) << messageOf(error);
    EXPECT_EQ(task.result().body.toStdString(), "whole");
}

TEST_F(HttpClientTest, ADownloadMakesTheMissingFolders) {
    // None of a, b and c is made by the test, so the download has to create the whole chain.
    const std::string path = (folders.cacheHome() + "/a/b/c/model.onnx").toStdString();
    const auto status = await(HttpClient(options()).download(url("/harmlet/20240508_vggish.onnx"), path));
    EXPECT_EQ(status, 200);
    EXPECT_EQ(contentOf(path), "stand-in for the embedding model\n");
}

// Far more than the file writer may hold unwritten at once: reading pauses and resumes, and
// every byte lands in order.
TEST_F(HttpClientTest, ALargeBodyArrivesWholeInTheFile) {
    const QString fixtures = folders.root() + "/fixtures";
    QDir().mkpath(fixtures + "/harmlet");
    // The odd 17 bytes keep the size from being a multiple of a power-of-two block, so a short
    // last piece is covered too.
    QByteArray body(24 * 1024 * 1024 + 17, Qt::Uninitialized);
    // The value depends on the position, so a piece that is lost, repeated or out of place changes
    // the comparison below.
    for (qsizetype i = 0; i < body.size(); ++i) body[i] = static_cast<char>((i * 7919) >> 5);
    {
        QFile file(fixtures + "/harmlet/large.bin");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(body), body.size());
    }
    // A second content server with the fresh folder as its root, since the large file is not among
    // the fixture's own contents.
    tools::LocalContentServer large({fixtures.toStdString()});
    ASSERT_TRUE(large.start()) << large.errorString();
    const std::string path = existingFile("earlier copy");

    const auto status = await(HttpClient(options()).download(large.origin() + "/harmlet/large.bin", path));

    EXPECT_EQ(status, 200);
    QFile written(QString::fromStdString(path));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    // Compared inside EXPECT_TRUE, so that a failure does not print 24 MiB.
    EXPECT_TRUE(written.readAll() == body);
    EXPECT_EQ(filesIn(path), QStringList{"model.bin"});
}

// The folder cannot be made (a file stands where it should be): a file error, nothing written.
TEST_F(HttpClientTest, ADownloadThatCannotBeWrittenFailsAsAFileError) {
    const std::string blocker = existingFile("not a folder");
    // The path goes through a regular file, so the folder "inside" cannot be created, whatever
    // rights the tests run with.
    const std::string path = blocker + "/inside/model.onnx";

    const auto error = awaitError(HttpClient(options()).download(url("/harmlet/20240508_vggish.onnx"), path));

    EXPECT_EQ(httpErrorOf(error).first, Kind::file) << messageOf(error);
    EXPECT_EQ(contentOf(blocker), "not a folder");
}

namespace ends {

// A disk of its own, a small tmpfs, that a test fills. It is mounted in a mount namespace of a
// helper process (with a user namespace of its own where the tests do not run as root), and
// reached through that process's root: the namespace, and the disk with it, goes when the helper
// ends, which it does when its input closes, so a run killed midway leaves nothing mounted.
class SmallDisk {
public:
    SmallDisk(const QString& folder, const std::string& size) {
        QDir().mkpath(folder);
        QStringList namespaces{"--mount"};
        // Mounting needs root's rights. Another user gets them inside a user namespace that maps
        // the user to root.
        if (::geteuid() != 0) namespaces = QStringList{"--user", "--map-root-user", "--mount"};
        helper_.setProgram("unshare");
        // Size and folder are passed as $1 and $2, with the second "sh" as $0, so they need no
        // quoting in the script. "mounted" is printed only if the mount worked. exec then turns
        // the same process into cat, which stays until its input closes and keeps the namespace
        // alive.
        helper_.setArguments(namespaces + QStringList{
            "sh", "-c", R"(mount -t tmpfs -o size="$1" tmpfs "$2" && echo mounted && exec cat >/dev/null)", "sh",
            QString::fromStdString(size), folder});
        helper_.start();
        // A line may arrive in pieces, so this waits until it is complete. It gives up when
        // nothing comes for 10 s or the helper has ended, and the next check turns that into the
        // reason in unavailable_.
        while (helper_.waitForReadyRead(10000) && !helper_.canReadLine()) {
        }
        if (!helper_.canReadLine() || helper_.readLine().trimmed() != "mounted") {
            unavailable_ = "cannot mount a small disk in a namespace of its own (" +
                           (helper_.readAllStandardError().trimmed() + helper_.errorString().toUtf8()).toStdString() +
                           "): it needs root, or user namespaces";
            return;
        }
        // For a helper with process number 4711 and the folder /tmp/t/disk this gives
        // /proc/4711/root/tmp/t/disk. Under the plain path this process would see the empty folder
        // beneath the mount, not the disk.
        folder_ = QString("/proc/%1/root%2").arg(helper_.processId()).arg(folder);
    }
    ~SmallDisk() {
        // Closing its input ends cat, and the mount goes with its process. A helper that has not
        // ended within 10 s is killed, and the last wait collects it.
        helper_.closeWriteChannel();
        if (!helper_.waitForFinished(10000)) helper_.kill();
        helper_.waitForFinished();
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    // Why there is no disk; empty when it is there.
    const std::string& unavailable() const { return unavailable_; }
    const QString& folder() const { return folder_; }

    // Takes every byte left.
    void fill() const {
        QFile filler(folder_ + "/filler");
        // Unbuffered, so that each write goes straight to the disk and its return value shows when
        // there is no room left.
        if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) return;
        const QByteArray block(64 * 1024, 'f');
        while (filler.write(block) > 0) {
        }
    }

private:
    QProcess helper_;
    QString folder_;
    std::string unavailable_;
};

// Holds the one file writer that all downloads share, as a slow or stuck disk does: jobs on it
// that each wait for the test's word; every download's writes queue behind them.
class WriterHold {
public:
    // Queues the jobs, numbered from 1. Each reports that it has started and then blocks the
    // writer until allowed_ reaches its number; allowed_ is 0 at first, so job 1 blocks at once.
    // The jobs use this object, which therefore has to outlive them, as the destructor sees to.
    explicit WriterHold(int jobs) {
        for (int job = 1; job <= jobs; ++job) {
            testing::runOnFileWriter([this, job] {
                std::unique_lock lock(mutex_);
                started_ = job;
                changed_.notify_all();
                changed_.wait(lock, [&] { return allowed_ >= job; });
                finished_ = job;
                // Notified with the lock still held: the destructor needs the mutex to see
                // finished_, so it cannot go on to destroy changed_ while this call is running.
                changed_.notify_all();
            });
        }
        jobs_ = jobs;
    }
    ~WriterHold() {
        // Lets all jobs go first, as the wait that follows would otherwise not end. Calling it
        // again after an earlier letGo() changes nothing.
        letGo();
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return finished_ == jobs_; });
    }
    WriterHold(const WriterHold&) = delete;
    WriterHold& operator=(const WriterHold&) = delete;

    // Lets one more job end, and waits until the writer has taken up the next.
    void step() {
        // The first step raises allowed_ to 1 and waits for started_ to reach 2, which also means
        // that job 1 has ended. There has to be a next job, or the wait would not end: seven jobs
        // allow six steps.
        std::unique_lock lock(mutex_);
        ++allowed_;
        changed_.notify_all();
        changed_.wait(lock, [&] { return started_ > allowed_; });
    }
    void letGo() {
        std::lock_guard lock(mutex_);
        allowed_ = jobs_;
        changed_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    int jobs_ = 0;
    int allowed_ = 0;
    int started_ = 0;
    int finished_ = 0;
};

// Gives bytes that depend on their position, so that a misplaced or missing piece shows when the
// file is compared.
std::string patterned(std::size_t size) {
    std::string body(size, '\0');
    for (std::size_t i = 0; i < size; ++i) body[i] = static_cast<char>((i * 7919) >> 5);
    return body;
}

enum class Cause {
    serverCut,
    reset,
    bodyWhole,
    fileCannotBeOpened,
    diskFullAtOpen,
    diskFullMidway,
    writerFailsWhilePaused,  // the shared writer held until the download paused, then the disk full
    writerSlow,              // the writer held for three receive time-outs, a little progress in each
    writerStuck,             // the writer held for good
    cancelWhilePaused,
};

// The words are compared only in rows that have a kind; rows that succeed or are cancelled leave
// them empty.
struct EndCase {
    const char* name;
    Cause cause;
    std::optional<Kind> kind;  // none: succeeds; Cancelled when `cancelled`
    bool cancelled;
    const char* words;         // what the message says
};

class DownloadEndTest : public HttpClientTest, public ::testing::WithParamInterface<EndCase> {};

// Every way a download ends is told as what it is, and only a whole body replaces the file: a
// failed one leaves the earlier copy and nothing of its own beside it, and nothing is left under
// way.
TEST_P(DownloadEndTest, EndsAsWhatHappened) {
    using End = ScriptedHttpServer::End;
    const EndCase& row = GetParam();
    const QString diskFolder = folders.root() + "/disk";
    std::optional<SmallDisk> disk;
    std::string path = existingFile("earlier copy");
    std::string body = framings::wholeBody();
    std::optional<std::string> cutTo;
    End end = End::close;
    const bool heldWriter = row.cause == Cause::writerFailsWhilePaused || row.cause == Cause::writerSlow ||
                            row.cause == Cause::writerStuck || row.cause == Cause::cancelWhilePaused;
    // Moves the download's target onto a small disk and puts the earlier copy there. Without a
    // disk it leaves the path alone; the test is then skipped further down, since GTEST_SKIP here
    // would leave only this lambda.
    const auto onSmallDisk = [&](const std::string& size) {
        disk.emplace(diskFolder, size);
        if (!disk->unavailable().empty()) return;
        path = (disk->folder() + "/model.bin").toStdString();
        QFile earlier(QString::fromStdString(path));
        EXPECT_TRUE(earlier.open(QIODevice::WriteOnly));
        earlier.write("earlier copy");
    };
    switch (row.cause) {
        case Cause::serverCut:
            cutTo = body.substr(0, 600);
            break;
        case Cause::reset:
            cutTo = body.substr(0, 600);
            end = End::reset;
            break;
        case Cause::bodyWhole:
            break;
        case Cause::fileCannotBeOpened:
            // Goes through the existing file, as in ADownloadThatCannotBeWrittenFailsAsAFileError;
            // the check at the end cuts the path back to that file.
            path += "/inside/model.onnx";  // a file stands where its folder should be
            break;
        case Cause::diskFullAtOpen:
            onSmallDisk("1m");
            // Filled after the earlier copy was written and its file closed, so the copy itself
            // has its room.
            if (disk->unavailable().empty()) disk->fill();
            break;
        case Cause::diskFullMidway:
            onSmallDisk("1m");
            // 3 MiB for a disk of 1 MiB: opening and the first writes can succeed before the room
            // runs out.
            body = patterned(3 * 1024 * 1024);
            break;
        case Cause::writerFailsWhilePaused:
            onSmallDisk("1m");
            body = patterned(24 * 1024 * 1024);
            break;
        case Cause::writerSlow:
        case Cause::writerStuck:
        case Cause::cancelWhilePaused:
            body = patterned(24 * 1024 * 1024);
            break;
    }
    if (disk && !disk->unavailable().empty()) GTEST_SKIP() << disk->unavailable();
    // The length is taken from the whole body even when less is sent: the cut cases announce 2000
    // bytes and send 600.
    const std::string head = framings::head(framings::lengthOf(body));

    // Takes hold of the writer before the download starts, so that all of its writes queue behind
    // the held jobs. Seven jobs are what six steps need.
    std::optional<WriterHold> hold;
    if (heldWriter) {
        hold.emplace(7);
        // Virtual time moves while the writer is held on purpose: no rest to wait for.
        clock->setRestGate({});
    }

    ScriptedHttpServer scripted(head + cutTo.value_or(body), end);
    CancellationToken token;
    const auto task = HttpClient(options()).download(scripted.origin() + "/harmlet/db.jsonl", path, token);
    // The 24 MiB body is far larger than the amount waited for, 8 MiB plus one curl write beyond
    // the head, so the server still has plenty to send when the pause sets in.
    if (heldWriter) {
        // More taken than may wait unwritten (beyond the one piece curl keeps while paused), none
        // of it written: the download has paused.
        ASSERT_TRUE(engine::testing::waitUntil(
            [&] { return scripted.readByClient() > head.size() + 8 * 1024 * 1024 + CURL_MAX_WRITE_SIZE; }))
            << scripted.readByClient();
    }
    switch (row.cause) {
        case Cause::writerFailsWhilePaused:
            // Only now do the queued writes reach the 1 MiB disk, so the failure has to get
            // through to a download that is paused.
            hold->letGo();
            break;
        case Cause::writerSlow:  // 15 s of virtual time paused, the writer finishing a job in each 2.5 s
            // Six steps of 2.5 s make 15 s, three times the 5 s time-out, yet a job ends within
            // every 2.5 s. The download must therefore take the writer as slow and not as stuck.
            for (int step = 1; step <= 6; ++step) {
                hold->step();
                advance(2500ms);
            }
            hold->letGo();
            break;
        case Cause::writerStuck:
            // No job is let go, so the clock runs on until the download gives up by itself.
            advanceUntilDone(task);
            break;
        case Cause::cancelWhilePaused:
            token.cancel();
            break;
        default:
            break;
    }
    // Waited for before the hold is released: in the writerStuck and cancelWhilePaused rows the
    // download has to end while the writer is still blocked. The reset then waits for the held
    // jobs before the folder is looked at.
    const auto error = awaitError(task);
    hold.reset();

    if (row.cancelled) {
        EXPECT_THROW(std::rethrow_exception(error), Cancelled);
    } else if (row.kind) {
        ASSERT_NE(error, nullptr) << "the download succeeded";
        EXPECT_EQ(httpErrorOf(error).first, *row.kind) << messageOf(error);
        EXPECT_NE(messageOf(error).find(row.words), std::string::npos) << messageOf(error);
    } else {
        EXPECT_EQ(error, nullptr) << messageOf(error);
    }
    // For fileCannotBeOpened this cuts the path back to the regular file that stood in the way,
    // which must still hold the earlier copy.
    const std::string kept = row.cause == Cause::fileCannotBeOpened ? path.substr(0, path.find("/inside")) : path;
    const bool replaced = !row.kind && !row.cancelled;
    // The contents are compared as a bool and only 40 characters are printed on failure, because
    // the body can be 24 MiB.
    EXPECT_TRUE(contentOf(kept) == (replaced ? body : "earlier copy")) << contentOf(kept).substr(0, 40);
    QStringList files = filesIn(kept);
    // The filler is the test's own file from SmallDisk::fill(), not something the download left
    // behind.
    files.removeAll("filler");
    EXPECT_EQ(files, QStringList{"model.bin"});
    // Polled instead of checked once, since a request may leave the list slightly after its task
    // has ended.
    EXPECT_TRUE(engine::testing::waitUntil([] { return requestsUnderWay().empty(); }));
}

// ServerCut and Reset share a kind, so only the words tell them apart. WriterStuck counts as a
// file error and not as a time-out: the disk held things up, not the server.
INSTANTIATE_TEST_SUITE_P(
    Causes, DownloadEndTest,
    ::testing::Values(
        EndCase{"ServerCut", Cause::serverCut, Kind::connection, false, "closed"},
        EndCase{"Reset", Cause::reset, Kind::connection, false, "reset"},
        EndCase{"BodyWhole", Cause::bodyWhole, std::nullopt, false, ""},
        EndCase{"FileCannotBeOpened", Cause::fileCannotBeOpened, Kind::file, false, "cannot write"},
        EndCase{"DiskFullAtOpen", Cause::diskFullAtOpen, Kind::file, false, "there is no room left on the disk"},
        EndCase{"DiskFullMidway", Cause::diskFullMidway, Kind::file, false, "there is no room left on the disk"},
        EndCase{"WriterFailsWhilePaused", Cause::writerFailsWhilePaused, Kind::file, false,
                "there is no room left on the disk"},
        EndCase{"WriterSlowerThanTheTimeOut", Cause::writerSlow, std::nullopt, false, ""},
        EndCase{"WriterStuck", Cause::writerStuck, Kind::file, false, "the disk took nothing for 5000 ms"},
        EndCase{"CancelWhilePaused", Cause::cancelWhilePaused, std::nullopt, true, ""}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace ends

TEST(PathSegmentTest, EncodesEverythingButUnreservedCharactersAndSubDelimiters) {
    // A segment is encoded as plain text: "/" cannot split it, and a "%" becomes "%25" even if it
    // looks like an escape. "é" gives one escape for each of its two UTF-8 bytes. Dots are encoded
    // only in a segment made of nothing else, so "..." changes and "a..b" stays.
    const std::pair<std::string, std::string> cases[] = {
        {"*", "*"},
        {"ZRD-QT52|Corvane2", "ZRD-QT52%7CCorvane2"},
        {"rock/pop", "rock%2Fpop"},
        {"a b?c#d%e", "a%20b%3Fc%23d%25e"},
        {"!$&'()*+,;=-._~", "!$&'()*+,;=-._~"},
        {":@", "%3A%40"},
        {"Café", "Caf%C3%A9"},
        {"..", "%2E%2E"},
        {".", "%2E"},
        {"...", "%2E%2E%2E"},
        {"a..b", "a..b"},
        {"", ""},
    };
    for (const auto& [text, encoded] : cases) EXPECT_EQ(encodePathSegment(text), encoded) << text;
}

}  // namespace
}  // namespace app::services
