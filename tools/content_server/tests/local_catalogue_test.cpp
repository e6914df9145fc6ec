// The local catalogue as the content server serves it: for each keyboard model, every item of
// every kind answers its detail, download answer, archives of the kind's folder and previews;
// packs, articles and vocabularies speak of these items; each keyboard's style database holds
// its catalogue's styles. That the items install, play and are recommended is tested through the
// App (app/desktop/tests/local_catalogue_*_test.cpp).

#include <gtest/gtest.h>
#include <zip.h>

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QEventLoop>
#include <algorithm>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tools/content_server/content_server.h"

namespace crateloom::tools {
namespace {

using nlohmann::json;

// The program's one application object, which the server's own tests may have made first.
QCoreApplication& catalogueApplication() {
    if (auto* existing = QCoreApplication::instance()) return *existing;
    static int argc = 1;
    static char name[] = "local-catalogue-tests";
    static char* argv[] = {name, nullptr};
    static auto* app = new QCoreApplication(argc, argv);
    return *app;
}

struct Reply {
    int status = 0;
    std::string type;
    QByteArray body;
};

// The server's model names: the ZRD-QT32 lists the ZRD-QT52's catalogue.
const char* const kModels[] = {"ZRD-QT52", "Corvane2"};
// The databases of the program's three models, and the catalogue model each ranks.
const std::pair<const char*, const char*> kDatabases[] = {
    {"style_embeddings_zrd-qt32.jsonl", "ZRD-QT52"},
    {"style_embeddings_zrd-qt52.jsonl", "ZRD-QT52"},
    {"style_embeddings_corvane2.jsonl", "Corvane2"},
};

// Each kind's download keys, the archive folder they fill and the items' file extension there.
struct Kind {
    const char* name;
    std::vector<std::pair<const char*, const char*>> archives;  // download key, folder
    const char* extension;
    std::vector<const char*> previews;
};
const Kind kKinds[] = {
    {"style", {{"style_downloadurl", "UVF-Style"}}, ".sty", {"preview_a", "preview_b", "preview_c", "preview_d"}},
    {"voice", {{"uvf_downloadurl", "UVF-Voice"}, {"wave_downloadurl", "UVF-Waves"}}, ".uvf", {"preview_downloadfile"}},
    {"multipad", {{"multipad_downloadurl", "MultiPad"}}, ".pad", {"preview_a", "preview_b", "preview_c", "preview_d"}},
    {"song", {{"song_downloadurl", "Song"}}, ".mid", {"preview_downloadfile"}},
};

class LocalCatalogueTest : public ::testing::Test {
protected:
    void SetUp() override {
        catalogueApplication();
        ASSERT_TRUE(server.start()) << server.errorString();
    }

    // A GET of an address the server handed out, by a Qt client as the App's.
    Reply get(const std::string& url) {
        QNetworkReply* reply = network.get(QNetworkRequest(QUrl(QString::fromStdString(url))));
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
        Reply answer{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
                     reply->header(QNetworkRequest::ContentTypeHeader).toString().toStdString(), reply->readAll()};
        reply->deleteLater();
        return answer;
    }
    json getJson(const std::string& path) {
        const Reply reply = get(server.origin() + path);
        EXPECT_EQ(reply.status, 200) << path;
        return json::parse(reply.body.toStdString(), nullptr, false);
    }
    std::vector<json> catalogue(const std::string& kind, const std::string& model) {
        return getJson("/listall/" + kind + "/" + model + "/0").at("results").get<std::vector<json>>();
    }

    // The names of the files in a zip archive.
    static std::vector<std::string> filesIn(const QByteArray& bytes) {
        zip_error_t error;
        zip_error_init(&error);
        zip_source_t* source =
            zip_source_buffer_create(bytes.constData(), static_cast<zip_uint64_t>(bytes.size()), 0, &error);
        zip_t* archive = source ? zip_open_from_source(source, ZIP_RDONLY, &error) : nullptr;
        std::vector<std::string> names;
        if (!archive) {
            if (source) zip_source_free(source);
            return names;
        }
        for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
            const std::string name = zip_get_name(archive, static_cast<zip_uint64_t>(i), 0);
            if (!name.ends_with('/')) names.push_back(name);
        }
        zip_close(archive);
        return names;
    }

    LocalContentServer server{{.fixtures = localCatalogue()}};
    QNetworkAccessManager network;
};

TEST_F(LocalCatalogueTest, EveryItemOfEveryModelAnswersItsDetailArchivesAndPreviews) {
    for (const char* model : kModels) {
        for (const auto& kind : kKinds) {
            const auto items = catalogue(kind.name, model);
            EXPECT_GE(items.size(), 2u) << model << " " << kind.name;
            for (const auto& item : items) {
                const std::string id = item.at("productid");
                const std::string name = item.at("productname");
                SCOPED_TRACE(std::string(model) + " " + id);
                EXPECT_EQ(getJson("/getinfo/" + id).at("results").at(0).at("productid"), id);
                const json download = getJson("/download/" + id);
                for (const auto& [key, folder] : kind.archives) {
                    const Reply archive = get(download.at(key).get<std::string>());
                    ASSERT_EQ(archive.status, 200) << key;
                    const auto files = filesIn(archive.body);
                    ASSERT_EQ(files.size(), 1u) << key;
                    EXPECT_EQ(files[0].rfind("PACK/" + std::string(folder) + "/", 0), 0u) << files[0];
                    if (std::string(folder) != "UVF-Waves") {
                        EXPECT_EQ(files[0], "PACK/" + std::string(folder) + "/" + name + kind.extension);
                    }
                }
                for (const char* key : kind.previews) {
                    const Reply preview = get(item.at(key).get<std::string>());
                    EXPECT_EQ(preview.status, 200) << key;
                    EXPECT_EQ(preview.type, "audio/wav") << key;
                    EXPECT_TRUE(preview.body.startsWith("RIFF")) << key;
                }
            }
        }
    }
}

// Each item's detail names the packs that hold it, and each pack's items are in its models'
// catalogues; the articles' packs, pictures and links answer.
TEST_F(LocalCatalogueTest, PacksAndArticlesSpeakOfTheCataloguesItems) {
    std::set<std::string> packs;
    for (const char* model : kModels) {
        std::set<std::string> ids;
        for (const auto& kind : kKinds) {
            for (const auto& item : catalogue(kind.name, model)) ids.insert(item.at("productid").get<std::string>());
        }
        for (const std::string& id : ids) {
            const json item = getJson("/getinfo/" + id);
            for (const auto& pack : item.at("pack_info")) {
                const std::string packId = pack.at("pack_id");
                const json detail = getJson("/getinfo/" + packId);
                const std::string packModels = detail.at("results").at(0).at("model");
                if (packModels.find(model) == std::string::npos) continue;
                packs.insert(packId);
                std::vector<std::string> items;
                for (const auto& packItem : detail.at("pack_items")) items.push_back(packItem.at("item_id"));
                EXPECT_NE(std::find(items.begin(), items.end(), id), items.end()) << packId << " " << id;
                for (const auto& packItem : items) EXPECT_TRUE(ids.contains(packItem)) << model << " " << packItem;
                EXPECT_EQ(get(pack.at("image_downloadfile").get<std::string>()).type, "image/png") << packId;
            }
        }
    }
    EXPECT_GE(packs.size(), 4u);
    const json titles = getJson("/notification/titlelist");
    for (const auto& title : titles.at("results")) {
        const json article = getJson("/notification/" + std::to_string(title.at("seq").get<int>())).at("results").at(0);
        if (!article.at("pack_id").is_null()) {
            std::istringstream ids(article.at("pack_id").get<std::string>());
            for (std::string packId; std::getline(ids, packId, '|');) EXPECT_TRUE(packs.contains(packId)) << packId;
        }
        EXPECT_EQ(get(article.at("image_downloadfile").get<std::string>()).type, "image/png");
        EXPECT_EQ(get(article.at("url_en").get<std::string>()).status, 200);
    }
}

// The manual, the licence agreement and the privacy policy that the program opens under scripts/run.
TEST_F(LocalCatalogueTest, TheMenusPagesAreServed) {
    for (const char* page : {"/media/manual.html", "/media/licence.html", "/media/privacy.html"}) {
        const Reply reply = get(server.origin() + page);
        EXPECT_EQ(reply.status, 200) << page;
        EXPECT_EQ(reply.type.rfind("text/html", 0), 0u) << page << " " << reply.type;
        EXPECT_TRUE(reply.body.contains("<h1>")) << page;
    }
}

// Every value a record uses in a filter is in its kind's vocabulary, so every item can be found
// by the advanced search.
TEST_F(LocalCatalogueTest, TheVocabulariesHoldEveryValueTheRecordsUse) {
    const std::pair<const char*, std::vector<std::pair<const char*, const char*>>> keys[] = {
        {"style", {{"country", "country"}, {"tag", "tags"}, {"beat", "beat"}, {"category", "style_category"}}},
        {"voice", {{"country", "country"}, {"category", "voice_category"}, {"subcategory", "voice_subcategory"},
                   {"type", "voice_prefix"}}},
        {"multipad", {{"country", "country"}, {"beat", "beat"}, {"category", "multipad_category"},
                      {"type", "multipad_type"}}},
        {"song", {{"country", "country"}}},
    };
    for (const auto& [kind, pairs] : keys) {
        const json vocabulary = getJson(std::string("/listtags/") + kind);
        for (const auto& item : catalogue(kind, "*")) {
            for (const auto& [word, recordKey] : pairs) {
                std::istringstream values(item.at(recordKey).get<std::string>());
                for (std::string value; std::getline(values, value, '|');) {
                    const auto& words = vocabulary.at(word);
                    EXPECT_NE(std::find(words.begin(), words.end(), value), words.end()) << kind << " " << value;
                }
            }
        }
    }
}

TEST_F(LocalCatalogueTest, EachKeyboardsDatabaseRanksItsCataloguesStyles) {
    const Reply model = get(server.origin() + "/harmlet/20240508_vggish.onnx");
    EXPECT_EQ(model.status, 200);
    EXPECT_LT(model.body.size(), 100 * 1024);
    for (const auto& [file, catalogueModel] : kDatabases) {
        SCOPED_TRACE(file);
        std::vector<std::string> styles;
        for (const auto& style : catalogue("style", catalogueModel)) styles.push_back(style.at("productid"));
        const Reply database = get(server.origin() + "/harmlet/" + file);
        ASSERT_EQ(database.status, 200);
        std::vector<std::string> ids;
        std::istringstream lines(database.body.toStdString());
        for (std::string line; std::getline(lines, line);) {
            const json entry = json::parse(line);
            EXPECT_EQ(entry.at("data").size(), 128u);
            ids.push_back(entry.at("unique_id"));
        }
        EXPECT_EQ(ids, styles);
    }
}

}  // namespace
}  // namespace crateloom::tools
