#pragma once

// The fixture of the compact search tests: the compact root on the window, the catalogues and
// vocabularies of the local content server, the keyboard chosen or not, and the verbs of the
// advanced search and result pages: open them through their screens on the root stack, read
// the segments each search request carried.

#include <QStringList>

#include "app/compact/advanced_search_page.h"
#include "app/compact/search_result_page.h"
#include "app/compact/tests/compact_test.h"
#include "app/services/advanced_search_filters.h"

namespace app::compact::testing {

class CompactSearchTest : public CompactTest {
protected:
    CompactSearchTest() {
        widgets::setAnimationClock([this] { return clockTime; });
    }

    void loadAll() {
        for (const services::ItemType type : services::kItemTypes) loadCatalogue(type);
    }
    // Every vocabulary has arrived (or failed).
    void settleVocabularies() {
        for (const auto& chips : services::chipGroups) {
            container.read(chips.vocabulary);
            EXPECT_TRUE(engine::testing::waitUntil(
                [&] { return !container.read(chips.vocabulary).isLoading(); }));
        }
        container.read(services::styleKeywordListProvider);
        container.read(services::voiceKeywordListProvider);
        container.read(services::multipadKeywordsListProvider);
        EXPECT_TRUE(engine::testing::waitUntil([&] {
            return !container.read(services::styleKeywordListProvider).isLoading() &&
                   !container.read(services::voiceKeywordListProvider).isLoading() &&
                   !container.read(services::multipadKeywordsListProvider).isLoading();
        }));
        engine::testing::drainEvents();
    }
    void selectKeyboard(bool selected) {
        container.notifier(services::selectedInstrumentProvider)
            ->setValue(selected ? std::optional(
                                      model::SelectedInstrument{model::Instruments::qt52, "A100"})
                                : std::nullopt,
                       false);
        engine::testing::drainEvents();
    }

    // A result page for `keys` pushed on the root stack, as an opener pushes it; its result
    // lands in `result`.
    SearchResultPage* pushResultPage(const model::SearchContentsKeys& keys) {
        if (!root) showCompactRoot();
        resultTask = openSearchResult(mobileScreen(), container, keys);
        engine::testing::drainEvents();
        auto* top = dynamic_cast<SearchResultPage*>(rootStack()->top());
        EXPECT_TRUE(top);
        return top;
    }
    // The advanced search page opened on the root stack as `opening` says.
    AdvancedSearchPage* openAdvanced(AdvancedSearchOpening opening) {
        if (!root) showCompactRoot();
        advancedTask = openAdvancedSearch(mobileScreen(), container, std::move(opening));
        engine::testing::drainEvents();
        auto* top = dynamic_cast<AdvancedSearchPage*>(rootStack()->top());
        EXPECT_TRUE(top);
        return top;
    }
    // Waits until the progress spinner of a search has gone.
    void waitForSearch() {
        EXPECT_TRUE(engine::testing::waitUntil(
            [&] { return widgets::openDialogLayers(page.get()).empty(); },
            std::chrono::seconds(20)));
        engine::testing::drainEvents();
    }

    // The segments of the latest search request of a kind from the models on: models, areas,
    // categories, types, tags, subcategories, tempo, beats, keyword.
    QStringList sent(const std::string& kind) const {
        const QString prefix = QString::fromStdString("/v2/search/" + kind + "/");
        const auto requests = server.requests();
        for (auto it = requests.rbegin(); it != requests.rend(); ++it) {
            const auto path = QString::fromStdString(it->path);
            if (path.startsWith(prefix)) return path.mid(prefix.size()).split('/').mid(0, 9);
        }
        ADD_FAILURE() << "no search request of " << kind;
        return {};
    }
    std::size_t searchRequests(const std::string& kind) const {
        return server.requestCount("/v2/search/" + kind + "/*");
    }

    std::chrono::steady_clock::duration clockTime = std::chrono::seconds(10);
    std::optional<services::Task<bool>> resultTask;
    std::optional<services::Task<std::optional<model::SearchContentsKeys>>> advancedTask;
};

}  // namespace app::compact::testing
