/*
 * Shows one kind's records as tappable rows with the contents bar floating over them. The
 * constructor and setDataList hand the same records to both the bar and the rows, so the two stay
 * in step. A tap only writes shared state through the kind's notifiers, and the bar reacts to that
 * state by itself. When the bar's size changes, an event filter puts it back at the bottom centre.
 */
#include "app/compact/result_lists.h"

#include <QEvent>
#include <QPainter>
#include <stdexcept>

#include "app/compact/bar_kinds.h"
#include "app/compact/contents_bar_switcher.h"
#include "app/compact/preview_rows.h"
#include "app/widgets/drovik_colors.h"

namespace app::compact {

using model::ContentType;

namespace {

constexpr ResultListKind kResultListKinds[] = {
    {ContentType::style, "style"},
    {ContentType::voice, "voice"},
    {ContentType::multipad, "multipad"},
    {ContentType::song, "song"},
};

}  // namespace

// The name becomes part of object names, so renaming an entry renames the widgets too.
const ResultListKind& resultListKind(ContentType type) {
    for (const auto& kind : kResultListKinds) {
        if (kind.type == type) return kind;
    }
    throw std::invalid_argument("invalid type");
}

template <class Meta>
ResultList::ResultList(services::ProviderContainer& container,
                       services::ContentsList<Meta> dataList, QWidget* parent)
    : QWidget(parent), container_(container), type_(services::ContentsKind<Meta>::type) {
    const QString name = QStringLiteral("compact.resultList.") + resultListKind(type_).name;
    setObjectName(name);
    bar_ = new ContentsBarSwitcher(container, type_, BarRule::content, this);
    bar_->setObjectName(name + ".bar");
    // The bar takes its copy of the records first, because the next statement moves the list away.
    bar_->setList(ContentsRecords(dataList.begin(), dataList.end()));
    rows_ = new PreviewListView(container, previewRows(HostingPage::results, std::move(dataList)),
                                this);
    rows_->setUniformItemSizes(true);
    rows_->setEndSpace(kEndSpace);
    rows_->onRowTapped = [this](int row) { tapRow(row); };
    // The bar is raised because the rows were created after it and would otherwise cover it.
    bar_->raise();
    bar_->installEventFilter(this);
}

ResultList::~ResultList() = default;

template <class Meta>
void ResultList::setDataList(services::ContentsList<Meta> dataList) {
    // Checked before either child changes, so a refused list leaves the old one whole.
    if (services::ContentsKind<Meta>::type != type_)
        throw std::invalid_argument("another kind of list");
    bar_->setList(ContentsRecords(dataList.begin(), dataList.end()));
    rows_->setPreviewRows(previewRows(HostingPage::results, std::move(dataList)));
}

void ResultList::tapRow(int row) {
    // The tap neither stops a preview nor opens anything: the bar that follows the flag does.
    rows_->contentModel().rows().select(row, container_);
    withBarKind(type_, [&]<class Meta>() {
        // The position is written before the flag, so whoever follows the flag finds the new row.
        container_.notifier(BarKind<Meta>::index())->set(row);
        container_.notifier(BarKind<Meta>::opened())->set(true);
    });
}

bool ResultList::eventFilter(QObject*, QEvent* event) {
    // The bar came or went: it asks for another size.
    if (event->type() == QEvent::LayoutRequest) placeBar();
    return false;
}

void ResultList::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    rows_->setGeometry(rect());
    placeBar();
}

void ResultList::placeBar() {
    // In a 400 by 700 list, a bar of 360 by 80 lands at x 20, y 620.
    const QSize size = bar_->sizeHint();
    bar_->setGeometry((width() - size.width()) / 2, height() - size.height(), size.width(),
                      size.height());
    bar_->raise();
}

void ResultList::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(rect(), widgets::drovikColors().mainBackgroundColor());
}

// The template bodies live in this source file, so each kind needs its explicit instantiation
// here; without one, callers elsewhere fail to link.
#define CRATELOOM_RESULT_LIST(Meta)                                                 \
    template ResultList::ResultList(services::ProviderContainer&,                   \
                                    services::ContentsList<model::Meta>, QWidget*); \
    template void ResultList::setDataList(services::ContentsList<model::Meta>);
CRATELOOM_RESULT_LIST(StyleMetaData)
CRATELOOM_RESULT_LIST(VoiceMetaData)
CRATELOOM_RESULT_LIST(MultiPadMetaData)
CRATELOOM_RESULT_LIST(SongMetaData)
#undef CRATELOOM_RESULT_LIST

}  // namespace app::compact
