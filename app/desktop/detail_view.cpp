/*
 * Assembles the detail panel for one content item. It fills in the card options the caller left
 * open, asks tabsFromContentType() for the tabs, builds one page for each in the same order and
 * hands them to DesktopDetailWidget, which throws if the counts differ.
 */
#include "app/desktop/detail_view.h"

#include <QVBoxLayout>
#include <stdexcept>

#include "app/desktop/connection_dialog.h"
#include "app/desktop/install_now_road.h"
#include "app/widgets/pack_detail_list.h"

namespace app::desktop {

namespace {

// The voices a style or multi pad uses, as rows of the voice catalogue.
std::vector<widgets::DetailListItem> usedVoices(const services::ContentsData& item,
                                                services::ProviderContainer& container) {
    // Any other kind of item matches neither cast and leaves the list of ids empty.
    std::vector<std::string> ids;
    if (const auto* style = dynamic_cast<const services::StyleData*>(&item)) {
        ids = style->metadata.voiceIdList();
    } else if (const auto* pad = dynamic_cast<const services::MultiPadData*>(&item)) {
        ids = pad->metadata.voiceIdList();
    }
    return widgets::voiceListToItems(*container.notifier(services::allVoiceListProvider), ids);
}

// A tab's page holding one view, which is hidden while the panel is not visible.
QWidget* tabPage(QWidget* view, bool visible) {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view);
    view->setVisible(visible);
    return page;
}

}  // namespace

DesktopDetailWidget* detailView(const services::ContentsData& item, double height,
                                widgets::PackCallback packCallback,
                                services::ProviderContainer& container, model::ContentType type,
                                bool visible, widgets::CardOptions options) {
    // A pack has five tabs while at most two views are built below, so it is refused before any
    // widget is created.
    if (type == model::ContentType::pack) throw std::invalid_argument("invalid type");
    options.showPackInfo = true;
    if (!options.installNow) options.installNow = installNowRoad();
    if (!options.connectKeyboard) options.connectKeyboard = connectKeyboardAction(container);
    options.onPackSelected = std::move(packCallback);
    const auto tabs = tabsFromContentType(type);
    std::vector<QWidget*> views;
    // The cast carries the number over unchanged, so ContentType and ItemType have to agree on
    // their values. options is moved from here and must not be read afterwards.
    auto* card = new widgets::ContentCard(container, static_cast<services::ItemType>(type), item.id(),
                                          std::move(options));
    views.push_back(tabPage(card, visible));
    // Styles and multi pads have the tabs info and voice, so the voice page is pushed second;
    // voices and songs have info alone and stop at the card.
    if (tabs.size() > 1) {
        auto* voices = new widgets::DetailListWidget(container, model::ContentType::voice,
                                                     usedVoices(item, container), false);
        views.push_back(tabPage(voices, visible));
    }
    return new DesktopDetailWidget(container,
                                   visible ? QString::fromStdString(item.name()) : QString(),
                                   height, tabs, std::move(views));
}

}  // namespace app::desktop
