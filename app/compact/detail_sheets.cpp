/*
 * Builds the detail page of one content and opens it in a bottom sheet. The openers for the four
 * kinds reduce their record to a DetailSheetContent, and showDetailSheet() turns that into an
 * information card, a voice list where the kind has a second tab, and a DetailWidget around them.
 * The card and the page take their callbacks at construction, before their own pointers exist, so
 * each callback holds a shared QPointer that is filled in afterwards.
 */
#include "app/compact/detail_sheets.h"

#include <QPointer>
#include <memory>
#include <stdexcept>

#include "app/compact/detail_widget.h"
#include "app/compact/page_stack.h"
#include "app/compact/sheets.h"
#include "app/desktop/detail_tab.h"
#include "app/services/contents_lists.h"
#include "app/services/preview_player.h"
#include "app/widgets/content_card.h"
#include "app/widgets/pack_detail_list.h"

namespace app::compact {

widgets::DialogHandle showDetailSheet(QWidget* context, services::ProviderContainer& container,
                                      DetailSheetContent content) {
    // Refused before any widget is made, so the throw leaves nothing to free.
    if (content.type == model::ContentType::pack) throw std::invalid_argument("invalid type");
    // The card's pack callback needs the card itself, to reach the sheet's stack.
    auto card = std::make_shared<QPointer<QWidget>>();
    widgets::CardOptions options = itemCardOptions(container);
    options.showPackInfo = true;
    options.onPackSelected = [&container, card](const model::PackDetailMetaData& pack,
                                                const std::vector<model::PackItem>& items) {
        // The stack is looked up at the tap, because the card has no parent yet when the callback
        // is made. A destroyed card reads as null and nothing is pushed.
        if (PageStack* stack = *card ? PageStack::nearest(*card) : nullptr)
            stack->push(packDetailView(container, pack, items), RouteKind::slideIn);
    };
    // The cast goes by number, so ContentType and ItemType must give the same kind the same value.
    auto* info = new widgets::ContentCard(container, static_cast<services::ItemType>(content.type),
                                          content.id, std::move(options));
    *card = info;

    const auto tabs = desktop::tabsFromContentType(content.type);
    // The bodies must follow the order and number of the tabs, since DetailWidget throws on a
    // mismatch. This function supplies one or two.
    std::vector<QWidget*> views{info};
    if (tabs.size() > 1) {
        auto* voices = compactDetailList(
            container, model::ContentType::voice,
            widgets::voiceListToItems(*container.notifier(services::allVoiceListProvider),
                                      content.voiceIds),
            false);
        voices->setObjectName("compact.detail.voices");
        views.push_back(voices);
    }
    // The close closes the sheet that holds the page, whatever lies above it.
    auto page = std::make_shared<QPointer<QWidget>>();
    // The callback keeps a reference to the container, which must therefore outlive the page.
    auto* detail =
        new DetailWidget(container, content.type, QString::fromStdString(content.name), tabs,
                         std::move(views), [&container, page] {
                             container.notifier(services::justAudioStateProvider)->stop();
                             // The sheet is found from the page because showSheet() has not yet
                             // returned a handle when this callback is written.
                             if (*page) widgets::dialogHolding(*page).close();
                         });
    *page = detail;

    SheetOptions sheet;
    // 844 * 9 / 16 comes to 474.75 units.
    sheet.height = kDetailSheetHeight;
    sheet.grabHandle = true;
    sheet.objectName = QStringLiteral("dialog.details");
    return showSheet(context, detail, sheet);
}

widgets::DialogHandle showStyleDetails(QWidget* context, services::ProviderContainer& container,
                                       const model::StyleMetaData& style) {
    // The fields are filled by position: type, id, name, voice ids. The id and the name are both
    // strings, so swapping them would still compile.
    return showDetailSheet(
        context, container,
        {model::ContentType::style, style.productid, style.productname, style.voiceIdList()});
}

widgets::DialogHandle showVoiceDetails(QWidget* context, services::ProviderContainer& container,
                                       const model::VoiceMetaData& voice) {
    // No voice ids are passed: the list is read just for kinds with more than one tab.
    return showDetailSheet(context, container,
                           {model::ContentType::voice, voice.productid, voice.productname, {}});
}

widgets::DialogHandle showMultiPadDetails(QWidget* context, services::ProviderContainer& container,
                                          const model::MultiPadMetaData& multiPad) {
    return showDetailSheet(context, container,
                           {model::ContentType::multipad, multiPad.productid, multiPad.productname,
                            multiPad.voiceIdList()});
}

widgets::DialogHandle showSongDetails(QWidget* context, services::ProviderContainer& container,
                                      const model::SongMetaData& song) {
    return showDetailSheet(context, container,
                           {model::ContentType::song, song.productid, song.productname, {}});
}

}  // namespace app::compact
