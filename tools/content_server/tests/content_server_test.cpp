// The local content server from outside: its answers over a plain socket (the search filters,
// paging, archives, download answers, what it refuses) and the program with its stdin commands.

#include <gtest/gtest.h>
#include <zip.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>
#include <QTcpSocket>
#include <algorithm>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tools/content_server/content_server.h"

namespace crateloom::tools {
namespace {

using nlohmann::json;

// Bounds the blocking socket and process waits below; each ends as soon as its data is there.
constexpr int kWaitMs = 30000;

// The server's thread runs an event loop, which needs the application object.
QCoreApplication& application() {
    // Qt allows one application object per process, and another test file linked into the same
    // program may have made it already.
    if (auto* existing = QCoreApplication::instance()) return *existing;
    // QCoreApplication keeps a reference to argc and uses argv later, so these must live as long
    // as it does. The object itself is never deleted and serves all later tests.
    static int argc = 1;
    static char name[] = "content-server-tests";
    static char* argv[] = {name, nullptr};
    static auto* app = new QCoreApplication(argc, argv);
    return *app;
}

// A status of 0 means that no complete head arrived: the connection failed or the wait ran out. It
// equals no status the tests expect, so their status checks then fail.
struct Answer {
    int status = 0;
    std::string head;
    QByteArray body;
};

// One request on its own connection ("Connection: close"), read to the end.
Answer httpGet(quint16 port, const std::string& target, const std::string& extraHeaders = {}) {
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), port);
    if (!socket.waitForConnected(kWaitMs)) return {};
    // Extra headers are placed before the Connection line as they are, so each must end with its
    // own "\r\n".
    socket.write(QByteArray::fromStdString("GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" +
                                           extraHeaders + "Connection: close\r\n\r\n"));
    QByteArray received;
    // The wait ends with false when the server closes the connection, which marks the end of the
    // answer, or when the bound passes without data.
    while (socket.state() == QAbstractSocket::ConnectedState && socket.waitForReadyRead(kWaitMs)) {
        received += socket.readAll();
    }
    // Bytes that came together with the close are still in the socket's buffer when the loop ends.
    received += socket.readAll();
    const auto end = received.indexOf("\r\n\r\n");
    if (end < 0) return {};
    Answer answer;
    answer.head = received.left(end).toStdString();
    answer.body = received.mid(end + 4);
    // "HTTP/1.1 " is nine characters long, so in "HTTP/1.1 200 OK" the three from index 9 are
    // "200".
    answer.status = received.mid(9, 3).toInt();
    return answer;
}

// Whether `done` comes to hold within the bound; the server records on its own thread.
bool eventually(const std::function<bool()>& done) {
    QElapsedTimer clock;
    clock.start();
    // The condition is tried before the clock is looked at, so one that already holds returns
    // without sleeping.
    while (!done()) {
        if (clock.elapsed() > kWaitMs) return false;
        QThread::msleep(1);
    }
    return true;
}

// Keeps the order of the page, so comparing the result with a list checks the order of the records
// too.
std::vector<std::string> idsIn(const QByteArray& page) {
    std::vector<std::string> ids;
    const json answer = json::parse(page.toStdString());
    for (const auto& item : answer.at("results")) {
        ids.push_back(item.at("productid").get<std::string>());
    }
    return ids;
}

// GoogleTest builds a new fixture object for each test, so scripts, page size and recorded
// requests do not carry over, and each server takes a free port of its own.
class ContentServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        application();
        // A fatal failure in SetUp keeps the test body from running against a server that does not
        // listen.
        ASSERT_TRUE(server.start()) << server.errorString();
    }

    LocalContentServer server;
};

// The name becomes part of the test's name, where GoogleTest accepts only letters, digits and
// underscores. The ids are given in the order the server must answer them.
struct FilterCase {
    const char* name;
    std::string target;
    std::vector<std::string> ids;
};

class SearchFilterTest : public ContentServerTest,
                         public ::testing::WithParamInterface<FilterCase> {};

TEST_P(SearchFilterTest, AnswersTheMatchingRecords) {
    const auto answer = httpGet(server.port(), GetParam().target);
    ASSERT_EQ(answer.status, 200) << answer.body.toStdString();
    EXPECT_EQ(idsIn(answer.body), GetParam().ids);
}

// After the kind, a search target has nine filters and the page: model, country, category, type,
// tag, subcategory, tempo, beat, keywords. "*" leaves a filter open. Characters that would disturb
// the path are encoded: %2F keeps the slash of "3/4" from starting a new segment, %7C is the "|"
// between several values and %20 a space.
INSTANTIATE_TEST_SUITE_P(
    Targets, SearchFilterTest,
    ::testing::Values(
        FilterCase{"EveryModel", "/listall/style/*/0", {"S100", "S101", "S102", "S103", "S104"}},
        FilterCase{"OneModel", "/listall/style/Corvane2/0", {"S100", "S102", "S104"}},
        FilterCase{"TwoModels", "/listall/voice/Corvane2%7CZRD-QT52/0", {"V1", "V2", "V3"}},
        FilterCase{"Area", "/v2/search/style/*/Brazil/*/*/*/*/*/*/*/0", {"S100", "S103"}},
        FilterCase{"CategoryAndType", "/v2/search/style/*/*/Latin/Session/*/*/*/*/*/0", {"S103"}},
        FilterCase{"TagWithASpace", "/v2/search/style/*/*/*/*/big%20band/*/*/*/*/0", {"S101"}},
        FilterCase{"Tempo", "/v2/search/style/*/*/*/*/*/*/95-130/*/*/0", {"S100", "S103"}},
        FilterCase{"BeatWithASlash", "/v2/search/style/*/*/*/*/*/*/*/3%2F4/*/0", {"S102"}},
        FilterCase{"KeywordWords", "/v2/search/style/*/*/*/*/*/*/*/*/big%7Cswing/0", {"S101"}},
        FilterCase{"VoiceSubcategory", "/v2/search/voice/*/*/*/*/*/Grand/*/*/*/0", {"V2"}},
        FilterCase{"ModelAndKeyword", "/v2/search/song/ZRD-QT52/*/*/*/*/*/*/*/song/0", {"G1"}},
        FilterCase{"NothingMatches", "/v2/search/multipad/*/Japan/*/*/*/*/*/*/*/0", {}}),
    [](const auto& info) { return info.param.name; });

TEST_F(ContentServerTest, PagesTheCatalogue) {
    // Five styles at two a page make the pages S100 and S101, S102 and S103, then S104. Pages
    // count from 0, so the last is 2, while item_total stays 5 whatever the page holds.
    server.setPageSize(2);
    const auto answer = httpGet(server.port(), "/listall/style/*/2");
    ASSERT_EQ(answer.status, 200);
    const auto page = json::parse(answer.body.toStdString());
    EXPECT_EQ(page["item_total"], 5);
    EXPECT_EQ(page["num_per_page"], 2);
    EXPECT_EQ(page["last_page"], 2);
    EXPECT_EQ(page["current_page"], 2);
    EXPECT_EQ(idsIn(answer.body), std::vector<std::string>{"S104"});
}

TEST_F(ContentServerTest, ServesAFolderAsAZipArchive) {
    const auto answer = httpGet(server.port(), "/archives/S100.zip");
    ASSERT_EQ(answer.status, 200);
    EXPECT_NE(answer.head.find("Content-Type: application/zip"), std::string::npos);

    zip_error_t error;
    zip_error_init(&error);
    // The 0 tells libzip not to free the buffer. The source reads straight from answer.body, which
    // must therefore stay unchanged until the archive is closed.
    zip_source_t* source = zip_source_buffer_create(answer.body.constData(),
                                                    static_cast<zip_uint64_t>(answer.body.size()), 0, &error);
    ASSERT_NE(source, nullptr);
    zip_t* archive = zip_open_from_source(source, ZIP_RDONLY, &error);
    ASSERT_NE(archive, nullptr);
    std::vector<std::string> names;
    for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
        // Copies the name, because libzip's pointer is valid only while the archive is open.
        names.emplace_back(zip_get_name(archive, static_cast<zip_uint64_t>(i), 0));
    }
    // Also releases the source, which the archive took over when it was opened.
    zip_close(archive);
    // The empty folder is kept; its placeholder file is not.
    EXPECT_EQ(names, (std::vector<std::string>{"PACK/", "PACK/Empty/", "PACK/Style/",
                                               "PACK/Style/Bossa Breeze.sty"}));
}

TEST_F(ContentServerTest, DownloadAnswersNameItsOwnArchives) {
    const auto answer = httpGet(server.port(), "/download/V1");
    ASSERT_EQ(answer.status, 200);
    const auto body = json::parse(answer.body.toStdString());
    // The port is chosen at start, so the address in the answer has to be made from the running
    // server's origin.
    EXPECT_EQ(body["uvf_downloadurl"], server.origin() + "/archives/V1_uvf.zip");
    EXPECT_EQ(httpGet(server.port(), "/archives/V1_uvf.zip").status, 200);
}

TEST_F(ContentServerTest, RecordsEachRequestWithItsHeaders) {
    httpGet(server.port(), "/listtags/style", "X-Api-Key: abc\r\n");
    const auto requests = server.requests();
    // Stops the test here if the count is wrong, since the lines below index into the list.
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].path, "/listtags/style");
    EXPECT_EQ(requests[0].header("x-api-key"), "abc");
    EXPECT_TRUE(requests[0].answered);
}

// A client that closes its connection while its answer is held: the request is counted dropped,
// not answered, and a release afterwards has nothing to send.
TEST_F(ContentServerTest, ARequestWhoseClientLeavesBeforeItsAnswerIsCountedDropped) {
    server.script("/listtags/style", PathBehaviour::heldUntilReleased());
    {
        // The block's end destroys the socket and so closes the connection while the answer is
        // still held.
        QTcpSocket socket;
        socket.connectToHost(QStringLiteral("127.0.0.1"), server.port());
        ASSERT_TRUE(socket.waitForConnected(kWaitMs));
        socket.write("GET /listtags/style HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
        // No event loop runs on this thread, so the request leaves the socket's buffer only during
        // a blocking wait like this.
        ASSERT_TRUE(socket.waitForBytesWritten(kWaitMs));
        // The request must be recorded before the socket goes, or there would be no held request
        // to count as dropped.
        ASSERT_TRUE(eventually([&] { return server.requestCount("/listtags/style") == 1; }));
        EXPECT_EQ(server.droppedCount("/listtags/style"), 0u);
    }
    ASSERT_TRUE(eventually([&] { return server.droppedCount("/listtags/style") == 1; }));
    server.release("/listtags/style");
    EXPECT_EQ(server.answeredCount("/listtags/style"), 0u);
    EXPECT_EQ(httpGet(server.port(), "/listtags/voice").status, 200);  // the server goes on
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_TRUE(requests[0].dropped);
    EXPECT_FALSE(requests[1].dropped);
}

// Fixture files are named by plain names only: nothing outside the fixture folders is served.
TEST_F(ContentServerTest, UnknownPathsAndFileNamesThatLeaveTheirFolderAreNotFound) {
    // The encoded slashes keep "..%2F..%2Fcatalogue%2Fstyle" one path segment as sent, which
    // decodes to "../../catalogue/style". The others try a hidden name, a bare "..", an empty
    // name, an unknown route and an archive without its ".zip".
    for (const char* target : {"/getinfo/..%2F..%2Fcatalogue%2Fstyle", "/getinfo/.hidden",
                               "/listtags/..", "/harmlet/", "/nothing/here", "/archives/S100",
                               "/media/.hidden", "/media/..%2Fcatalogue%2Fstyle.json"}) {
        EXPECT_EQ(httpGet(server.port(), target).status, 404) << target;
    }
}

TEST_F(ContentServerTest, ARequestWithABodyIsRefused) {
    // Announces three bytes but sends none, so the refusal has to come from the header alone. A
    // server waiting for the body would leave httpGet to time out with status 0.
    EXPECT_EQ(httpGet(server.port(), "/listtags/style", "Content-Length: 3\r\n").status, 400);
}

TEST_F(ContentServerTest, ScriptsAnswerInOrderThenFromTheFixtures) {
    // Both scripts have the same pattern and serve one request each, so they are used up in the
    // order given, whichever matching target is asked for: first song gets 503, then voice gets
    // "null", and the third request reaches the fixtures.
    server.script("/listtags/*", PathBehaviour::answering(503));
    server.script("/listtags/*", PathBehaviour::withBody("null"));
    EXPECT_EQ(httpGet(server.port(), "/listtags/song").status, 503);
    const auto scripted = httpGet(server.port(), "/listtags/voice");
    EXPECT_EQ(scripted.status, 200);
    EXPECT_EQ(scripted.body, "null");
    EXPECT_EQ(json::parse(httpGet(server.port(), "/listtags/song").body.toStdString())["country"],
              json({"France", "Spain"}));
}

// The program as the README runs it: it prints its address and takes commands on stdin.
TEST(ContentServerProgramTest, ServesAndTakesCommands) {
    application();
    QProcess program;
    // The page size of 2 is what makes last_page 2 for the five styles further down.
    program.start(QStringLiteral(CONTENT_SERVER), {QStringLiteral("--page-size"), QStringLiteral("2")});
    ASSERT_TRUE(program.waitForStarted(kWaitMs));
    // Waits for a whole line, as output may arrive in pieces. Trimming takes off the line end and
    // also the indentation of listed headers. If the program ends or stays silent, the result can
    // be empty.
    auto readLine = [&] {
        while (!program.canReadLine() && program.waitForReadyRead(kWaitMs)) {
        }
        return program.readLine().trimmed().toStdString();
    };
    // Returns just the first line of the reply. After "requests" the caller must read on to END,
    // or the next command would get a leftover line as its answer.
    auto command = [&](const std::string& line) {
        program.write(QByteArray::fromStdString(line + "\n"));
        return readLine();
    };

    const std::string ready = readLine();
    ASSERT_EQ(ready.rfind("READY ", 0), 0u) << ready;
    const auto port = static_cast<quint16>(std::stoi(ready.substr(6)));
    EXPECT_EQ(ready.substr(ready.rfind(' ') + 1), "http://127.0.0.1:" + std::to_string(port));

    // Without "every" the script serves a single request, so the first GET below gets 503 and the
    // second the fixture's page.
    EXPECT_EQ(command("script /listall/style/*/0 status=503"), "OK");
    EXPECT_EQ(command("script /x volume=11"), "ERROR unknown word volume=11");
    EXPECT_EQ(httpGet(port, "/listall/style/*/0").status, 503);
    const auto page = httpGet(port, "/listall/style/*/0");
    EXPECT_EQ(json::parse(page.body.toStdString())["last_page"], 2);

    // The first request counts as answered although its status was 503: the word tells that the
    // answer was written, not that it succeeded.
    EXPECT_EQ(command("requests"), "REQUEST GET /listall/style/*/0 answered");
    std::vector<std::string> rest;
    // Ends at END, or at the empty line that readLine gives when nothing more comes, so a program
    // that has died cannot keep the loop going.
    for (std::string line = readLine(); !line.empty() && line.rfind("END", 0) != 0; line = readLine()) {
        rest.push_back(line);
    }
    EXPECT_NE(std::find(rest.begin(), rest.end(), "host: 127.0.0.1"), rest.end());

    // Closes the program's stdin, which ends its command loop and lets it return 0.
    program.closeWriteChannel();
    ASSERT_TRUE(program.waitForFinished(kWaitMs));
    EXPECT_EQ(program.exitCode(), 0);
}

}  // namespace
}  // namespace crateloom::tools
