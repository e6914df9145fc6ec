#include "app/compact/contents_bar_switcher.h"

#include <QPointer>
#include <QVBoxLayout>
#include <stdexcept>

#include "app/compact/contents_bar.h"
#include "app/compact/detail_sheets.h"
#include "app/services/analytics.h"
#include "app/services/preview_player.h"
#include "app/services/search_lists.h"

namespace app::compact {

namespace {

// What differs between the kinds: the shared selection, flag and index, and the detail sheet.
template <class Meta>
struct BarKind;

template <>
struct BarKind<model::StyleMetaData> {
    static const auto& selected() { return services::selectedStyleProvider; }
    static const auto& opened() { return services::isStyleBarOpenedProvider; }
    static const auto& index() { return services::selectedStyleIndexProvider; }
    static constexpr auto* showDetails = &showStyleDetails;
};
template <>
struct BarKind<model::VoiceMetaData> {
    static const auto& selected() { return services::selectedVoiceProvider; }
    static const auto& opened() { return services::isVoiceBarOpenedProvider; }
    static const auto& index() { return services::selectedVoiceIndexProvider; }
    static constexpr auto* showDetails = &showVoiceDetails;
};
template <>
struct BarKind<model::MultiPadMetaData> {
    static const auto& selected() { return services::selectedMultiPadProvider; }
    static const auto& opened() { return services::isMultiPadBarOpenedProvider; }
    static const auto& index() { return services::selectedMultiPadIndexProvider; }
    static constexpr auto* showDetails = &showMultiPadDetails;
};
template <>
struct BarKind<model::SongMetaData> {
    static const auto& selected() { return services::selectedSongProvider; }
    static const auto& opened() { return services::isSongBarOpenedProvider; }
    static const auto& index() { return services::selectedSongIndexProvider; }
    static constexpr auto* showDetails = &showSongDetails;
};

template <class F>
decltype(auto) withKind(model::ContentType type, F&& f) {
    if (type == model::ContentType::pack) throw std::invalid_argument("invalid type");
    return services::withItemType(static_cast<services::ItemType>(type), std::forward<F>(f));
}

template <class Meta>
void openContentsBarOf(QWidget* context, services::ProviderContainer& container,
                       const std::shared_ptr<services::ContentsEntry<Meta>>& record) {
    using Kind = BarKind<Meta>;
    container.notifier(services::justAudioStateProvider)->stop();
    container.notifier(Kind::selected())->set(record);
    Kind::showDetails(context, container, record->metadata);
    services::analytics().log("openContentsBar", {{"contentsName", record->name()}});
}

}  // namespace

std::shared_ptr<services::ContentsData> contentsBarRecord(
    BarRule rule, bool opened, const std::shared_ptr<services::ContentsData>& selected,
    const ContentsRecords& list, int index) {
    if (!opened || !selected) return nullptr;
    switch (rule) {
        case BarRule::content:
            for (const auto& record : list) {
                if (record && record->id() == selected->id()) return selected;
            }
            return nullptr;
        case BarRule::index: {
            if (index < 0 || index >= static_cast<int>(list.size())) return nullptr;
            const auto& record = list[static_cast<std::size_t>(index)];
            // Another page's choice leaves the index pointing anywhere in this list: only the
            // selected product's own record gets its bar.
            if (!record || record->id() != selected->id()) return nullptr;
            return record;
        }
    }
    return nullptr;
}

void openContentsBar(QWidget* context, services::ProviderContainer& container,
                     const std::shared_ptr<services::ContentsData>& record) {
    if (!record) return;
    withKind(record->type(), [&]<class Meta>() {
        auto entry = std::dynamic_pointer_cast<services::ContentsEntry<Meta>>(record);
        if (entry) openContentsBarOf<Meta>(context, container, entry);
    });
}

ContentsBarSwitcher::ContentsBarSwitcher(services::ProviderContainer& container,
                                         model::ContentType type, BarRule rule, QWidget* parent)
    : QWidget(parent), container_(container), type_(type), rule_(rule) {
    setObjectName("compact.contentsBarSwitcher");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    withKind(type, [&]<class Meta>() {
        using Kind = BarKind<Meta>;
        const auto changed = [this](const auto&) { refresh(); };
        subscriptions_.push_back(container_.listen(Kind::opened(), changed));
        subscriptions_.push_back(container_.listen(Kind::selected(), changed));
        if (rule_ == BarRule::index)
            subscriptions_.push_back(container_.listen(Kind::index(), changed));
    });
    refresh();
}

ContentsBarSwitcher::~ContentsBarSwitcher() = default;

void ContentsBarSwitcher::setList(ContentsRecords list) {
    list_ = std::move(list);
    refresh();
}

void ContentsBarSwitcher::refresh() {
    auto next = withKind(type_, [&]<class Meta>() {
        using Kind = BarKind<Meta>;
        return contentsBarRecord(rule_, container_.read(Kind::opened()),
                                 container_.read(Kind::selected()), list_,
                                 container_.read(Kind::index()));
    });
    // The same product keeps its bar; the bar follows its entry's marks itself.
    const bool sameProduct = bar_ && next && record_ && next->id() == record_->id();
    record_ = std::move(next);
    if (sameProduct) return;
    if (bar_) {
        bar_->hide();
        bar_->deleteLater();
        bar_ = nullptr;
    }
    if (!record_) {
        updateGeometry();
        return;
    }
    const QPointer<ContentsBarSwitcher> self(this);
    bar_ = mainListContentsBar(container_, type_, *record_, [self](const services::ContentsData&) {
        if (self) openContentsBar(self, self->container_, self->record_);
    });
    layout()->addWidget(bar_);
    updateGeometry();
}

}  // namespace app::compact
