#include "app/services/http_client.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTcpServer>
#include <thread>

#include "app/services/content_api.h"
#include "app/services/testing/content_server_test.h"

namespace app::services {
namespace {

using namespace std::chrono_literals;
using testing::httpErrorOf;
using testing::messageOf;
using tools::PathBehaviour;
using tools::Calls;
using Kind = HttpError::Kind;

class HttpClientTest : public testing::ContentServerTest {
protected:
    HttpOptions options(StatusRule rule = StatusRule::any2xx) const {
        return ContentApiSettings::read().httpOptions(rule, kContentServerTimeout);
    }
    std::string url(const std::string& path) const { return server.origin() + path; }

    // A file of this test's user folders, with text in it.
    std::string existingFile(const std::string& text) const {
        const QString path = folders.cacheHome() + "/downloads/model.bin";
        QDir().mkpath(folders.cacheHome() + "/downloads");
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray::fromStdString(text));
        return path.toStdString();
    }
    static std::string contentOf(const std::string& path) {
        QFile file(QString::fromStdString(path));
        return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : "<missing>";
    }
    static QStringList filesIn(const std::string& path) {
        return QDir(QFileInfo(QString::fromStdString(path)).absolutePath())
            .entryList(QDir::Files | QDir::Hidden);
    }
};

TEST_F(HttpClientTest, ReadsAJsonReplyWithTheClientsHeaders) {
    auto opts = options();
    opts.headers.emplace_back("Content-Type", "application/json");
    const auto body = await(HttpClient(opts).getJson(url("/listtags/song")));

    EXPECT_EQ(body, model::Json::parse(R"({"country": ["France", "Spain"]})"));
    const auto request = server.requests().at(0);
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.path, "/listtags/song");
    EXPECT_EQ(request.header("content-type"), "application/json");
    EXPECT_EQ(request.header("x-api-key"), kApiKey);
}

// The key goes to the content API's origin and the download host, and to no other host.
TEST_F(HttpClientTest, TheApiKeyReachesTheApiOriginAndTheDownloadHostOnly) {
    tools::LocalContentServer downloadHost;
    tools::LocalContentServer foreignHost;
    ASSERT_TRUE(downloadHost.start());
    ASSERT_TRUE(foreignHost.start());
    setSetting("download_host", downloadHost.origin() + "/");
    const HttpClient client(options());

    const struct {
        tools::LocalContentServer* host;
        std::optional<std::string> key;
    } cases[] = {{&server, kApiKey}, {&downloadHost, kApiKey}, {&foreignHost, std::nullopt}};
    for (const auto& [host, key] : cases) {
        SCOPED_TRACE(host->origin());
        await(client.get(host->origin() + "/harmlet/style_embeddings_corvane2.jsonl"));
        ASSERT_EQ(host->requests().size(), 1u);
        EXPECT_EQ(host->requests().front().header("x-api-key"), key);
    }
}

struct RefusedCase {
    const char* name;
    std::string baseUrl;  // "{port}" stands for the content server's port
    std::string requestUrl;
    const char* message;  // part of the error's message
};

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

    EXPECT_EQ(httpErrorOf(error).first, Kind::refused);
    EXPECT_NE(messageOf(error).find(GetParam().message), std::string::npos) << messageOf(error);
    EXPECT_EQ(server.requests().size(), 0u);
}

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

class StatusRuleTest : public HttpClientTest, public ::testing::WithParamInterface<StatusCase> {};

TEST_P(StatusRuleTest, DecidesWhetherTheAnswerCounts) {
    const auto [rule, status, accepted] = GetParam();
    server.script("/listtags/song", PathBehaviour::answering(status));

    const auto task = HttpClient(options(rule)).get(url("/listtags/song"));
    const auto error = awaitError(task);

    if (accepted) {
        EXPECT_EQ(error, nullptr) << messageOf(error);
        EXPECT_EQ(task.result().status, status);
    } else {
        EXPECT_EQ(httpErrorOf(error), std::pair(Kind::status, std::optional(status)));
    }
}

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
    server.script("/listtags/song", PathBehaviour::withBody(body), Calls::Every);

    for (const auto& [limit, fits] : {std::pair{98, true}, std::pair{97, false}}) {
        SCOPED_TRACE(limit);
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
    EXPECT_EQ(httpErrorOf(error), std::pair(Kind::connection, std::optional<int>()));
}

TEST_F(HttpClientTest, ARefusedConnectionFailsAsAConnectionError) {
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const auto port = closed.serverPort();
    closed.close();
    const auto error = awaitError(
        HttpClient(options()).get("http://127.0.0.1:" + std::to_string(port) + "/listtags/style"));
    EXPECT_EQ(httpErrorOf(error), std::pair(Kind::connection, std::optional<int>()));
}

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
            target = "https://127.0.0.1:" + std::to_string(server.port()) + "/listtags/style";
            break;
    }
    const auto task = HttpClient(options()).get(target);
    ASSERT_TRUE(engine::testing::waitUntil([&] { return !server.requests().empty() || GetParam() == Silence::inTheTlsHandshake; }));
    engine::testing::drainEvents();

    advance(4999ms);
    EXPECT_FALSE(task.isDone());
    advanceUntilDone(task);

    EXPECT_EQ(httpErrorOf(awaitError(task)), std::pair(Kind::timeout, std::optional<int>()));
}

INSTANTIATE_TEST_SUITE_P(Silences, TimeoutTest,
                         ::testing::Values(Silence::beforeTheAnswer, Silence::midBody,
                                           Silence::inTheTlsHandshake));

TEST_F(HttpClientTest, WithoutATimeOutASilentServerIsWaitedFor) {
    server.script("/listtags/song", PathBehaviour::heldUntilReleased());
    const auto task = HttpClient(ContentApiSettings::read().httpOptions(StatusRule::any2xx, std::nullopt))
                          .getJson(url("/listtags/song"));
    ASSERT_TRUE(waitForRequests("/listtags/song"));

    advance(1h);
    EXPECT_FALSE(task.isDone());
    server.release("/listtags/song");
    EXPECT_EQ(await(task)["country"].size(), 2u);
}

// The program's own clock (the UI thread's timers), with the time-outs cut short by the setting.
TEST_F(HttpClientTest, TheTimeoutSettingShortensTimeOutsOnTheProgramsClock) {
    setScheduler(nullptr);
    setSetting("http_timeout_limit_ms", "50");
    server.script("/listtags/style", PathBehaviour::stalled());

    const auto error = awaitError(HttpClient(options()).get(url("/listtags/style")));

    EXPECT_EQ(httpErrorOf(error).first, Kind::timeout);
    EXPECT_NE(messageOf(error).find("within 50 ms"), std::string::npos) << messageOf(error);
}

TEST_F(HttpClientTest, CancellingFromAnotherThreadEndsTheRequest) {
    server.script("/listtags/style", PathBehaviour::stalled());
    CancellationToken token;
    const auto task = HttpClient(options()).get(url("/listtags/style"), token);
    ASSERT_TRUE(waitForRequests("/listtags/style"));

    std::thread([token] { token.cancel(); }).join();

    const auto error = awaitError(task);
    EXPECT_THROW(std::rethrow_exception(error), Cancelled);
}

TEST_F(HttpClientTest, ARequestWithACancelledTokenIsNotSent) {
    CancellationToken token;
    token.cancel();
    const auto error = awaitError(HttpClient(options()).get(url("/listtags/style"), token));
    EXPECT_THROW(std::rethrow_exception(error), Cancelled);
    EXPECT_EQ(server.requests().size(), 0u);
}

struct DownloadCase {
    const char* name;
    std::optional<PathBehaviour> behaviour;
    std::optional<int> status;  // the download's status; none when it fails
    bool replaced;              // the file holds the new body
};

class DownloadTest : public HttpClientTest, public ::testing::WithParamInterface<DownloadCase> {};

// An existing file is replaced only by a whole body; nothing partial or temporary stays.
TEST_P(DownloadTest, StreamsTheBodyIntoTheFile) {
    const std::string path = existingFile("earlier copy");
    const std::string target = "/harmlet/style_embeddings_corvane2.jsonl";
    if (GetParam().behaviour) server.script(target, *GetParam().behaviour);

    const auto task = HttpClient(options()).download(url(target), path);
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
    EXPECT_EQ(contentOf(path), GetParam().replaced
                                   ? "{\"styleId\": \"S100\", \"embedding\": [0.0, 0.0]}\n"
                                   : "earlier copy");
    EXPECT_EQ(filesIn(path), QStringList{"model.bin"});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DownloadTest,
    ::testing::Values(DownloadCase{"Ok", std::nullopt, 200, true},
                      DownloadCase{"Other2xx", PathBehaviour::answering(203), 203, true},
                      DownloadCase{"NotFound", PathBehaviour::answering(404), std::nullopt, false},
                      DownloadCase{"BrokenOff", PathBehaviour::brokenOffAfter(10), std::nullopt, false},
                      DownloadCase{"Silent", PathBehaviour::stalled(), std::nullopt, false}),
    [](const auto& info) { return info.param.name; });

TEST_F(HttpClientTest, ADownloadMakesTheMissingFolders) {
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
    QByteArray body(24 * 1024 * 1024 + 17, Qt::Uninitialized);
    for (qsizetype i = 0; i < body.size(); ++i) body[i] = static_cast<char>((i * 7919) >> 5);
    {
        QFile file(fixtures + "/harmlet/large.bin");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(body), body.size());
    }
    tools::LocalContentServer large({fixtures.toStdString()});
    ASSERT_TRUE(large.start()) << large.errorString();
    const std::string path = existingFile("earlier copy");

    const auto status = await(HttpClient(options()).download(large.origin() + "/harmlet/large.bin", path));

    EXPECT_EQ(status, 200);
    QFile written(QString::fromStdString(path));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_TRUE(written.readAll() == body);
    EXPECT_EQ(filesIn(path), QStringList{"model.bin"});
}

// The folder cannot be made (a file stands where it should be): a file error, nothing written.
TEST_F(HttpClientTest, ADownloadThatCannotBeWrittenFailsAsAFileError) {
    const std::string blocker = existingFile("not a folder");
    const std::string path = blocker + "/inside/model.onnx";

    const auto error = awaitError(HttpClient(options()).download(url("/harmlet/20240508_vggish.onnx"), path));

    EXPECT_EQ(httpErrorOf(error).first, Kind::file) << messageOf(error);
    EXPECT_EQ(contentOf(blocker), "not a folder");
}

TEST(PathSegmentTest, EncodesEverythingButUnreservedCharactersAndSubDelimiters) {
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
