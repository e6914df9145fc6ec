/*
 * Keeps one contents bar in step with the kind's shared state. A change of that state or a new
 * list runs refresh(), which asks contentsBarRecord() which record to show and then keeps,
 * replaces or removes the bar. A tap on the bar's name goes to openContentsBar(), which writes the
 * selection that the switcher itself listens to. That loop settles because a record with the same
 * product id leaves the bar alone.
 */
#include "app/compact/contents_bar_switcher.h"

#include <QPointer>
#include <QVBoxLayout>
#include <stdexcept>

#include "app/compact/bar_kinds.h"
#include "app/compact/contents_bar.h"
#include "app/compact/detail_sheets.h"
#include "app/services/analytics.h"
#include "app/services/preview_player.h"
#include "app/services/search_lists.h"

namespace app::compact {

namespace {

// The detail sheet of each kind.
template <class Meta>
void showDetailsOf(QWidget* context, services::ProviderContainer& container, const Meta& record) {
    // Each branch is compiled just for its own record type, so a call that takes one kind of
    // record does not have to accept the others.
    if constexpr (std::is_same_v<Meta, model::StyleMetaData>)
        showStyleDetails(context, container, record);
    if constexpr (std::is_same_v<Meta, model::VoiceMetaData>)
        showVoiceDetails(context, container, record);
    if constexpr (std::is_same_v<Meta, model::MultiPadMetaData>)
        showMultiPadDetails(context, container, record);
    if constexpr (std::is_same_v<Meta, model::SongMetaData>)
        showSongDetails(context, container, record);
}

template <class Meta>
void openContentsBarOf(QWidget* context, services::ProviderContainer& container,
                       const std::shared_ptr<services::ContentsEntry<Meta>>& record) {
    using Kind = BarKind<Meta>;
    container.notifier(services::justAudioStateProvider)->stop();
    // The selection is the state a switcher listens to, so this can lead back into its refresh().
    // A record tapped on its bar has that bar's id, and the bar is kept.
    container.notifier(Kind::selected())->set(record);
    showDetailsOf<Meta>(context, container, record->metadata);
    services::analytics().log("openContentsBar", {{"contentsName", record->name()}});
}

}  // namespace

std::shared_ptr<services::ContentsData> contentsBarRecord(
    BarRule rule, bool opened, const std::shared_ptr<services::ContentsData>& selected,
    const ContentsRecords& list, int index) {
    // A closed bar or a missing selection ends the matter before the list is looked at.
    if (!opened || !selected) return nullptr;
    switch (rule) {
        case BarRule::content:
            // Null records are skipped, and an empty list gives no bar even though something is
            // selected.
            for (const auto& record : list) {
                if (record && record->id() == selected->id()) return selected;
            }
            return nullptr;
        case BarRule::index: {
            // The range is checked while the index is still signed: a list of 3 takes 0 to 2, and
            // -1 would become a huge position after the cast below.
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
    withBarKind(record->type(), [&]<class Meta>() {
        // The cast gives a second owner. The reference passed in may be a switcher's record_,
        // which refresh() can replace while the tap is still being handled. A record whose class
        // does not match its type() is ignored.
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
    withBarKind(type, [&]<class Meta>() {
        using Kind = BarKind<Meta>;
        const auto changed = [this](const auto&) { refresh(); };
        subscriptions_.push_back(container_.listen(Kind::opened(), changed));
        subscriptions_.push_back(container_.listen(Kind::selected(), changed));
        // The content rule does not look at the index, so its changes need no listener there.
        if (rule_ == BarRule::index)
            subscriptions_.push_back(container_.listen(Kind::index(), changed));
    });
    // The list is still empty here, so both rules give no record: a bar can appear from the first
    // setList() on.
    refresh();
}

ContentsBarSwitcher::~ContentsBarSwitcher() = default;

void ContentsBarSwitcher::setList(ContentsRecords list) {
    list_ = std::move(list);
    refresh();
}

void ContentsBarSwitcher::refresh() {
    // The state is read afresh on each run, which is why the listeners ignore the value they are
    // given.
    auto next = withBarKind(type_, [&]<class Meta>() {
        using Kind = BarKind<Meta>;
        return contentsBarRecord(rule_, container_.read(Kind::opened()),
                                 container_.read(Kind::selected()), list_,
                                 container_.read(Kind::index()));
    });
    // The same product keeps its bar; the bar follows its entry's marks itself.
    const bool sameProduct = bar_ && next && record_ && next->id() == record_->id();
    // Replaced even when the product is the same, so that a later tap on the kept bar opens the
    // newest record.
    record_ = std::move(next);
    if (sameProduct) return;
    if (bar_) {
        // Deletion is put off because this can run inside the bar's own tap handler. Until then
        // the hidden bar takes no room in the layout, and bar() no longer returns it.
        bar_->hide();
        bar_->deleteLater();
        bar_ = nullptr;
    }
    if (!record_) {
        updateGeometry();
        return;
    }
    const QPointer<ContentsBarSwitcher> self(this);
    // The callback ignores the item it is given and reads record_ at the time of the tap, since
    // the bar may have outlasted the record it was built from.
    bar_ = mainListContentsBar(container_, type_, *record_, [self](const services::ContentsData&) {
        if (self) openContentsBar(self, self->container_, self->record_);
    });
    // Adding the bar to the layout makes the switcher its parent and so its owner.
    layout()->addWidget(bar_);
    updateGeometry();
}

}  // namespace app::compact
