#pragma once

// The floating slot of the compact lists: the contents bar of the kind's selected content, or
// nothing. The favourite, install-queue and result lists show it when the list holds the selected
// content's product; the history lists when the record at the selected index is that product. The
// bar comes and goes at once, and a change of the shown record updates it in place.

#include <QWidget>
#include <memory>
#include <vector>

#include "app/model/content_type.h"
#include "app/services/contents_lists.h"
#include "app/services/state.h"

namespace app::compact {

class ContentsBarWidget;

enum class BarRule {
    // The selected content, while the list holds a record of its product id.
    content,
    // The record at the selected index, while it is the selected content's product.
    index,
};

using ContentsRecords = std::vector<std::shared_ptr<services::ContentsData>>;

// The record whose bar shows, or none. The content rule gives the selected entry itself, not the
// list's record of the same product.
std::shared_ptr<services::ContentsData> contentsBarRecord(
    BarRule rule, bool opened, const std::shared_ptr<services::ContentsData>& selected,
    const ContentsRecords& list, int index);

// The tap on a bar's name, for a record of any kind: stops the preview without waiting, makes the
// record the kind's selected content, opens its detail sheet over `context` and logs
// "openContentsBar" with "contentsName".
void openContentsBar(QWidget* context, services::ProviderContainer& container,
                     const std::shared_ptr<services::ContentsData>& record);

class ContentsBarSwitcher : public QWidget {
public:
    // `type` is a style, voice, multi pad or song (std::invalid_argument otherwise).
    ContentsBarSwitcher(services::ProviderContainer& container, model::ContentType type,
                        BarRule rule, QWidget* parent = nullptr);
    ~ContentsBarSwitcher() override;

    // The records the list shows, in display order.
    void setList(ContentsRecords list);

    // The bar shown, or nullptr.
    ContentsBarWidget* bar() const { return bar_; }
    const std::shared_ptr<services::ContentsData>& record() const { return record_; }

private:
    void refresh();

    services::ProviderContainer& container_;
    model::ContentType type_;
    BarRule rule_;
    ContentsRecords list_;
    std::shared_ptr<services::ContentsData> record_;
    ContentsBarWidget* bar_ = nullptr;
    services::Subscriptions subscriptions_;
};

}  // namespace app::compact
