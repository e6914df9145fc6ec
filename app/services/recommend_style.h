#pragma once

// The style recommendation's files and results: the embedding model and the keyboard's style
// embedding database in the application cache (RecommendStyleDownloader), the recommended
// styles as catalogue entries (HarmletedList) and whether the recommendation pages show their
// app bar (AppBarVisible).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/l10n/l10n.h"
#include "app/model/instruments.h"
#include "app/services/content_api.h"
#include "app/services/contents_lists.h"
#include "app/services/state.h"
#include "app/services/task.h"
#include "vqz_recommend_style_list.pb.h"

namespace app::services {

class RecommendStyleDownloader {
public:
    static constexpr const char* kModelFileName = "20240508_vggish.onnx";
    // A cached model of exactly this length is used without a download.
    static constexpr std::int64_t kModelLength = 288'570'877;

    explicit RecommendStyleDownloader(ContentApiSettings settings = ContentApiSettings::read());

    // The model's local path, downloaded unless the cached file has the model's length; "" when
    // it is not available.
    Task<std::string> downloadModel() const;
    // The database of the keyboard model (corvane2 when none), downloaded on every call; an
    // earlier copy when the download fails; "" when there is neither.
    Task<std::string> downloadDatabase(std::optional<model::Instruments> instrument) const;

private:
    // download host + "/harmlet/" + name into the cache; the local path, or none.
    Task<std::optional<std::string>> fetch(std::string fileName) const;

    ContentApiSettings settings_;
};

// The recommended styles as catalogue entries, in recommendation order.
class HarmletedList : public Notifier<StyleContentsList::List> {
public:
    explicit HarmletedList(ProviderContainer& container)
        : Notifier(StyleContentsList::List{}), container_(&container) {}

    // Every catalogue style whose productid is a recommended styleId, in the recommendation's
    // order, then the catalogue's; ids without a catalogue style add nothing. The ids are kept.
    void setRecommendedStyleList(const std::vector<RecommendStyle>& styles);
    // The kept recommendation made again from the catalogue as it is now: a catalogue that the
    // server answers after the recommendation (it was away) adds the styles it lacked.
    void followCatalogue() { setRecommendedStyleList(std::vector<RecommendStyle>(styles_)); }
    // These entries as the recommendation, in their order.
    void update(StyleContentsList::List entries);

private:
    ProviderContainer* container_;
    std::vector<RecommendStyle> styles_;
};

// A recommendation that ranked styles while the style catalogue was not answered (the server
// away): its styles are not known yet, which is not "none".
bool recommendationUnanswered(ProviderContainer& container);

// Why the last recommendation holds no styles; RECOMMEND_STYLE_OK before the first run and
// after one that ranked styles.
class RecommendFailure : public Notifier<RecommendStyleResult> {
public:
    RecommendFailure() : Notifier(RECOMMEND_STYLE_OK) {}
    void set(RecommendStyleResult result) { setState(result); }
};

// The text the result pages show for a failed recommendation; none for RECOMMEND_STYLE_OK.
std::optional<l10n::Key> recommendFailureText(RecommendStyleResult result);

class AppBarVisible : public Notifier<bool> {
public:
    AppBarVisible() : Notifier(true) {}
    void showAppBar() { setState(true); }
    void hideAppBar() { setState(false); }
};

extern const Provider<HarmletedList> harmletedListProvider;
extern const Provider<AppBarVisible> appBarVisibleProvider;
extern const Provider<RecommendFailure> recommendFailureProvider;

}  // namespace app::services
