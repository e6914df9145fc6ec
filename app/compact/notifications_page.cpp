/*
 * Lists article titles and opens the tapped one as a further page on the same PageStack, from
 * which a pack can open in a bottom sheet. The list page replaces its whole app bar when the texts
 * or the selection change, while an article page keeps the title and demo flag it was given.
 * Reading flows back through a callback that lets the list refresh its read marks. Callbacks that
 * reach back to a page or the list hold a QPointer and do nothing once it is gone. The container
 * is held by reference throughout and must outlive the pages and the sheet.
 */
#include "app/compact/notifications_page.h"

#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>
#include <memory>

#include "app/compact/app_bar.h"
#include "app/compact/detail_sheets.h"
#include "app/compact/detail_widget.h"
#include "app/compact/page_stack.h"
#include "app/compact/sheets.h"
#include "app/desktop/articles.h"
#include "app/desktop/home_parts.h"
#include "app/services/keyboard_selection.h"
#include "app/services/preview_player.h"
#include "app/widgets/drovik_colors.h"
#include "app/widgets/popups.h"

namespace app::compact {

using services::ProviderContainer;
using widgets::drovikColors;

widgets::DialogHandle showPackSheet(QWidget* context, ProviderContainer& container,
                                    const model::PackDetailMetaData& pack,
                                    const std::vector<model::PackItem>& items) {
    // The close control needs the sheet's handle, which exists only once the sheet is shown.
    auto handle = std::make_shared<widgets::DialogHandle>();
    // The callback shares ownership of the handle, so it finds the value stored after showSheet
    // although this function has long returned. It runs on a later tap, when that value is in
    // place.
    DetailWidget* detail = packDetailView(container, pack, items, [&container, handle] {
        container.notifier(services::justAudioStateProvider)->stop();
        handle->close();
    });
    SheetOptions options;
    // As tall as the detail sheets, which show the same pages.
    options.height = kDetailSheetHeight;
    options.grabHandle = true;
    options.objectName = QStringLiteral("compact.packSheet");
    *handle = showSheet(context, detail, options);
    return *handle;
}

NotificationsPage::NotificationsPage(ProviderContainer& container,
                                     std::optional<std::vector<model::ArticleTitleData>> articles, QWidget* parent)
    : QWidget(parent), container_(container) {
    setObjectName("compact.notifications");
    // The column and the list come before the first placeAppBar, which inserts the bar above what
    // the column already holds.
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(0);
    list_ = new desktop::ArticleListWidget(std::move(articles),
                                           [this](std::int64_t seq) { openArticle(seq); });
    // With a transparent base and no viewport fill, the background painted by the page shows
    // behind the rows.
    QPalette palette = list_->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    list_->setPalette(palette);
    list_->viewport()->setAutoFillBackground(false);
    column_->addWidget(list_, 1);
    desktop::followTexts(this, [this](const l10n::L10n& texts) {
        title_ = texts.notifications();
        placeAppBar();
    });
    placeAppBar();
    // The demo flag is fixed when a bar is made, so a change of selection needs a new bar.
    selectionWatch_ = container_.listen(services::selectedInstrumentProvider,
                                        [this](const auto&) { placeAppBar(); });
}

void NotificationsPage::placeAppBar() {
    // Hidden at once so that the layout gives it no room beside its successor, but deleted later,
    // since the call may come while one of the old bar's events is still being handled. On the
    // first call there is no bar yet.
    if (appBar_) {
        appBar_->hide();
        appBar_->deleteLater();
    }
    QPointer<NotificationsPage> self(this);
    appBar_ = CommonMobileWidgets::commonAppBar(
        container_, title_, services::isDemoMode(container_), [self] {
            if (PageStack* stack = self ? PageStack::nearest(self) : nullptr) stack->pop();
        });
    // Index 0 keeps the bar above the list, also while the old one still waits for its deletion.
    column_->insertWidget(0, appBar_);
}

void NotificationsPage::openArticle(std::int64_t seq) {
    PageStack* stack = PageStack::nearest(this);
    // Outside a stack there is nowhere to put the article, so the tap has no effect.
    if (!stack) return;
    QPointer<desktop::ArticleListWidget> list(list_);
    // Title and demo flag are passed as they are at the tap; later changes reach the list page's
    // bar, not the article's.
    stack->push(new ArticlePage(container_, seq, title_, services::isDemoMode(container_),
                                [list] {
                                    if (list) list->refreshRead();
                                }),
                RouteKind::slideIn);
}

void NotificationsPage::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(rect(), drovikColors().mainBackgroundColor());
}

ArticlePage::ArticlePage(ProviderContainer& container, std::int64_t seq, const QString& title,
                         bool demoMode, std::function<void()> onRead, QWidget* parent)
    : QWidget(parent) {
    setObjectName("compact.article");
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    QPointer<ArticlePage> self(this);
    column->addWidget(CommonMobileWidgets::commonAppBar(container, title, demoMode, [self] {
        if (PageStack* stack = self ? PageStack::nearest(self) : nullptr) stack->pop();
    }));
    // The article takes all the height the bar leaves. A pack opens over this page's window, and
    // the read callback is handed on to the view, which decides when to call it.
    column->addWidget(new desktop::ArticleView(
                          container, seq,
                          [self, &container](const model::PackDetailMetaData& pack,
                                             const std::vector<model::PackItem>& items) {
                              if (self) showPackSheet(self, container, pack, items);
                          },
                          std::move(onRead)),
                      1);
}

void ArticlePage::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(rect(), drovikColors().mainBackgroundColor());
}

}  // namespace app::compact
