#include "app/desktop/introduction_page.h"

#include <QAbstractButton>
#include <QEasingCurve>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QVariantAnimation>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <string>

#include "app/desktop/pages.h"
#include "app/services/analytics.h"
#include "app/widgets/drovik_colors.h"
#include "app/widgets/fonts.h"
#include "app/widgets/icons.h"

namespace app::desktop {

using l10n::Key;
using widgets::appFont;
using widgets::drovikColors;
using widgets::FontFace;

TutorialMove nextArrowMove(int currentPage, TutorialVariant variant) {
    if (currentPage < kTutorialPages - 1) return {TutorialMove::animateTo, currentPage + 1};
    return variant == TutorialVariant::firstLaunch ? TutorialMove{TutorialMove::leave, 0}
                                                   : TutorialMove{};
}

TutorialMove backArrowMove(int currentPage) {
    if (currentPage > 0) return {TutorialMove::animateTo, currentPage - 1};
    return {};
}

Key skipButtonLabel(int currentPage) {
    return currentPage == kTutorialPages - 1 ? Key::next : Key::skip;
}

bool skipButtonLogs(int currentPage) { return currentPage != kTutorialPages - 1; }

namespace {

// The colour of texts, dots and arrows: white on the wizard, the mode's text colour on the menu.
QColor inkOf(TutorialVariant variant) {
    return variant == TutorialVariant::firstLaunch ? QColor(Qt::white) : drovikColors().tabLabelColor();
}

// The asset of a picture in the variant's look: the menu in light mode takes the "_light" one.
std::string assetOf(TutorialVariant variant, std::string_view stem) {
    const bool light = variant == TutorialVariant::menu &&
                       drovikColors().brightness() == services::Brightness::light;
    return "assets/images/" + std::string(stem) + (light ? "_light.svg" : ".svg");
}

// A picture at most `size`, shrinking with its proportions when the page leaves it less room
// (never growing); tinted with the ink when asked.
class Picture : public QWidget {
public:
    Picture(TutorialVariant variant, std::string stem, QSize size, bool shrinks, bool tinted)
        : variant_(variant), stem_(std::move(stem)), size_(size), tinted_(tinted) {
        setObjectName(QString::fromStdString(stem_));
        if (shrinks) {
            setMaximumSize(size);
            setMinimumSize(size.width() / 8, size.height() / 8);
            setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        } else {
            setFixedSize(size);
        }
    }
    QSize sizeHint() const override { return size_; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Kept in the proportions of its full size, centred.
        const QSizeF shown = QSizeF(size_).scaled(QSizeF(size()), Qt::KeepAspectRatio);
        const QRectF box((width() - shown.width()) / 2, (height() - shown.height()) / 2, shown.width(),
                         shown.height());
        widgets::paintAsset(painter, assetOf(variant_, stem_), box,
                            tinted_ ? std::optional<QColor>(inkOf(variant_)) : std::nullopt);
    }

private:
    TutorialVariant variant_;
    std::string stem_;
    QSize size_;
    bool tinted_;
};

widgets::ParagraphText* text(TutorialVariant variant, widgets::TextSource source, double pixelSize,
                             int width, Qt::Alignment alignment = Qt::AlignHCenter) {
    auto* paragraph = new widgets::ParagraphText(std::move(source), appFont(FontFace::regular, pixelSize),
                                                 [variant] { return inkOf(variant); }, width);
    paragraph->setAlignment(alignment);
    return paragraph;
}

// The page's message in upper case, in its box.
QWidget* message(TutorialVariant variant, const TutorialSizes& sizes, Key key, int index) {
    auto* box = new QWidget;
    box->setObjectName("message");
    // At most its width: the menu's pane of a narrow window breaks the lines narrower.
    box->setFixedHeight(sizes.textHeights[index]);
    box->setMinimumWidth(1);
    box->setMaximumWidth(sizes.messageWidths[index]);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* paragraph = text(variant, [key](const l10n::L10n& t) { return t.text(key).toUpper(); }, sizes.messageFont,
                           sizes.messageWidths[index]);
    paragraph->setMinimumWidth(1);
    paragraph->setMaximumWidth(sizes.messageWidths[index]);
    paragraph->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    layout->addWidget(paragraph, 0, Qt::AlignTop | Qt::AlignHCenter);
    return box;
}

QWidget* label(TutorialVariant variant, const TutorialSizes& sizes, Key key, int width,
               Qt::Alignment alignment) {
    auto* widget = text(variant, widgets::keyText(key), sizes.labelFont, width, alignment);
    widget->setObjectName(QString::fromStdString(std::string(l10n::keyName(key))));
    return widget;
}

// Page 2: three rows, picture and label at the two ends.
QWidget* searchRows(TutorialVariant variant, const TutorialSizes& m) {
    auto* area = new QWidget;
    area->setObjectName("searchRows");
    area->setFixedWidth(m.panelWidth);
    auto* column = new QVBoxLayout(area);
    const int margin = (m.panelWidth - m.rowWidth) / 2;
    column->setContentsMargins(margin, 0, margin, 0);
    column->setSpacing(0);
    column->addStretch(1);
    const int half = m.rowWidth / 2;
    auto row = [&](QWidget* left, QWidget* right, int height) {
        // The gap between rows gives way first when the window is short.
        if (column->count() > 1) column->addSpacerItem(new QSpacerItem(0, m.rowGap, QSizePolicy::Minimum, QSizePolicy::Preferred));
        auto* widget = new QWidget;
        widget->setFixedSize(m.rowWidth, height);
        auto* layout = new QHBoxLayout(widget);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(left, 0, Qt::AlignLeft | Qt::AlignVCenter);
        layout->addStretch(1);
        layout->addWidget(right, 0, Qt::AlignRight | Qt::AlignVCenter);
        column->addWidget(widget);
    };
    const int labelWidth = m.halves ? half : m.labelWidth;
    const Qt::Alignment centredInHalf = m.halves ? Qt::AlignHCenter : Qt::AlignLeft;
    row(new Picture(variant, "start2_text_search", m.textSearch, false, false),
        label(variant, m, Key::textSearch, labelWidth, centredInHalf), m.rowHeights[0]);
    row(label(variant, m, Key::variousFilters, labelWidth, Qt::AlignLeft),
        new Picture(variant, "start2_advanced", m.advanced, false, false), m.rowHeights[1]);
    row(new Picture(variant, "start2_preview", m.preview, false, true),
        label(variant, m, Key::preview, labelWidth, centredInHalf), m.rowHeights[2]);
    column->addStretch(1);
    return area;
}

QWidget* tutorialPage(TutorialVariant variant, const TutorialSizes& m, int index) {
    static constexpr Key messages[kTutorialPages] = {Key::tutorialMessage6, Key::tutorialMessage7,
                                                     Key::tutorialMessage5, Key::tutorialMessage4,
                                                     Key::settingCompleteMessage};
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, m.topGap, 0, 0);
    column->setSpacing(0);
    column->addStretch(0);
    switch (index) {
    case 0:
        column->addWidget(new Picture(variant, "start1", m.start1, true, false), 1, Qt::AlignHCenter);
        break;
    case 1:
        column->addWidget(searchRows(variant, m), 1, Qt::AlignHCenter);
        break;
    case 2:
        column->addWidget(new Picture(variant, "start3_audio", m.audio, false, true), 0, Qt::AlignHCenter);
        column->addWidget(label(variant, m, Key::audioAnalysis, m.panelWidth, Qt::AlignHCenter), 0,
                          Qt::AlignHCenter);
        column->addWidget(new Picture(variant, "start3", m.start3, true, false), 1, Qt::AlignHCenter);
        break;
    case 3:
        column->addWidget(new Picture(variant, "start4", m.start4, true, false), 1, Qt::AlignHCenter);
        break;
    default:
        column->addWidget(new Picture(variant, "start5", m.start5, true, false), 1, Qt::AlignHCenter);
        break;
    }
    column->addSpacing(m.gaps[index]);
    column->addWidget(message(variant, m, messages[index], index), 0, Qt::AlignHCenter);
    return page;
}

// A picture that acts as a button: the tutorial's arrows, tinted with the ink.
class ArrowButton : public QAbstractButton {
public:
    ArrowButton(TutorialVariant variant, std::string asset, int cell, const QString& name)
        : variant_(variant), asset_(std::move(asset)) {
        setObjectName(name);
        setFixedSize(cell, cell);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(rect()).adjusted(8, 8, -8, -8);
        widgets::paintAsset(painter, asset_, box, inkOf(variant_));
    }

private:
    TutorialVariant variant_;
    std::string asset_;
};

// The five dots: a 12 x 12 circle in each 24 x 24 cell, opaque for the page shown.
class Dots : public QWidget {
public:
    Dots(TutorialVariant variant, const TutorialPager* pager, const QString& name)
        : variant_(variant), pager_(pager) {
        setObjectName(name);
        setFixedSize(24 * kTutorialPages, 24);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        for (int i = 0; i < kTutorialPages; ++i) {
            QColor colour = inkOf(variant_);
            colour.setAlphaF(colour.alphaF() * (i == pager_->currentPage() ? 1.0 : 0.3));
            painter.setBrush(colour);
            painter.drawEllipse(QRectF(24 * i + 6, 6, 12, 12));
        }
    }

private:
    TutorialVariant variant_;
    const TutorialPager* pager_;
};

// Back arrow, dots and next arrow, centred.
QWidget* arrowsAndDots(TutorialVariant variant, TutorialPager* pager, const QString& prefix,
                       QAbstractButton*& back, QAbstractButton*& next, QWidget*& dots) {
    auto* bar = new QWidget;
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    back = new ArrowButton(variant, "assets/images/tutorial_back.svg", 48, prefix + ".back");
    next = new ArrowButton(variant, "assets/images/tutorial_next.svg", 48, prefix + ".next");
    dots = new Dots(variant, pager, prefix + ".dots");
    row->addWidget(back);
    row->addWidget(dots);
    row->addWidget(next);
    return bar;
}

void runMove(TutorialPager* pager, const TutorialMove& move, const std::function<void()>& leave) {
    if (move.kind == TutorialMove::animateTo) pager->animateTo(move.page);
    if (move.kind == TutorialMove::leave && leave) leave();
}

}  // namespace

const TutorialSizes& tutorialSizes(TutorialVariant variant) {
    static const TutorialSizes firstLaunch{8, {390, 502}, 390, 310, 40, {44, 200, 164},
                                           {170, 44}, {170, 200}, {160, 164}, false, 130,
                                           {90, 72}, {390, 502}, {390, 502}, {390, 244},
                                           {512, 512, 512, 512, 512}, {145, 145, 145, 145, 145},
                                           {23, 23, 23, 23, 23}, 14, 18};
    static const TutorialSizes menu{8, {390, 500}, 390, 310, 20, {44, 200, 160},
                                    {155, 44}, {155, 200}, {160, 160}, true, 130,
                                    {90, 72}, {390, 411}, {390, 502}, {390, 244},
                                    {512, 512, 512, 512, 512}, {96, 96, 80, 80, 80},
                                    {23, 0, 15, 15, 15}, 14, 18};
    return variant == TutorialVariant::firstLaunch ? firstLaunch : menu;
}

// --- the pager --------------------------------------------------------------------------------

TutorialPager::TutorialPager(TutorialVariant variant, const QString& prefix, QWidget* parent)
    : TutorialPager(variant, prefix, tutorialSizes(variant), parent) {}

TutorialPager::TutorialPager(TutorialVariant variant, const QString& prefix, const TutorialSizes& sizes,
                             QWidget* parent)
    : QWidget(parent), variant_(variant) {
    setObjectName(prefix + ".pages");
    viewport_ = new QWidget(this);
    viewport_->setObjectName(prefix + ".viewport");
    viewport_->installEventFilter(this);
    for (int i = 0; i < kTutorialPages; ++i) {
        pages_[i] = tutorialPage(variant, sizes, i);
        pages_[i]->setParent(viewport_);
        pages_[i]->setObjectName(prefix + ".page" + QString::number(i + 1));
        // Presses reach the viewport, which drags the pages.
        pages_[i]->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    animation_ = new QVariantAnimation(this);
    animation_->setDuration(kTutorialAnimationMs);
    animation_->setEasingCurve(QEasingCurve::InOutCubic);
    QObject::connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        offset_ = value.toDouble();
        placePages();
    });
    QObject::connect(animation_, &QVariantAnimation::finished, this,
                     [this] { settle(static_cast<int>(std::lround(offset_))); });
}

void TutorialPager::setTopGap(int pixels) {
    for (QWidget* page : pages_) {
        QMargins margins = page->layout()->contentsMargins();
        margins.setTop(pixels);
        page->layout()->setContentsMargins(margins);
    }
}

int TutorialPager::topGap() const { return pages_[0]->layout()->contentsMargins().top(); }

bool TutorialPager::isAnimating() const { return animation_->state() == QAbstractAnimation::Running; }

void TutorialPager::animateTo(int page) {
    page = std::clamp(page, 0, kTutorialPages - 1);
    animation_->stop();
    animation_->setStartValue(offset_);
    animation_->setEndValue(static_cast<double>(page));
    animation_->start();
}

void TutorialPager::settle(int page) {
    offset_ = page;
    placePages();
    if (page == currentPage_) return;
    currentPage_ = page;
    if (changed_) changed_(page);
}

void TutorialPager::resizeEvent(QResizeEvent*) {
    viewport_->setGeometry(rect());
    placePages();
}

void TutorialPager::placePages() {
    const int w = viewport_->width();
    for (int i = 0; i < kTutorialPages; ++i) {
        pages_[i]->setGeometry(static_cast<int>(std::lround((i - offset_) * w)), 0, w, viewport_->height());
    }
}

bool TutorialPager::eventFilter(QObject* watched, QEvent* event) {
    if (watched != viewport_) return false;
    const double w = std::max(1, viewport_->width());
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        animation_->stop();
        dragStartX_ = static_cast<QMouseEvent*>(event)->position().x();
        dragStartOffset_ = offset_;
        return true;
    }
    case QEvent::MouseMove:
        if (dragStartX_) {
            const double moved = static_cast<QMouseEvent*>(event)->position().x() - *dragStartX_;
            offset_ = std::clamp(dragStartOffset_ - moved / w, 0.0, double(kTutorialPages - 1));
            placePages();
        }
        return true;
    case QEvent::MouseButtonRelease:
        if (dragStartX_) {
            dragStartX_.reset();
            // A drag of a fifth of the page turns it; less springs back.
            const double moved = offset_ - dragStartOffset_;
            int target = static_cast<int>(std::lround(dragStartOffset_));
            if (moved > 0.2) target = static_cast<int>(std::ceil(offset_));
            if (moved < -0.2) target = static_cast<int>(std::floor(offset_));
            animateTo(target);
        }
        return true;
    default:
        return false;
    }
}

// --- the wizard's introduction -------------------------------------------------------------------

DesktopFirstLaunchIntroduction::DesktopFirstLaunchIntroduction(std::function<void()> toCountry,
                                                               QWidget* parent)
    : WizardPage(parent), toCountry_(std::move(toCountry)) {
    setObjectName("desktopFirstLaunchIntroduction");
    const QString prefix = "firstLaunchIntroduction";
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 16);
    column->setSpacing(0);
    pager_ = new TutorialPager(TutorialVariant::firstLaunch, prefix);
    column->addWidget(pager_, 1);

    auto* bar = new QWidget;
    bar->setFixedHeight(48);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(24, 0, 24, 0);
    spacer_ = new QWidget;
    spacer_->setFixedSize(80, 40);
    QWidget* spacer = spacer_;
    QAbstractButton* back = nullptr;
    QAbstractButton* next = nullptr;
    QWidget* arrows = arrowsAndDots(TutorialVariant::firstLaunch, pager_, prefix, back, next, dots_);
    skip_ = new widgets::CardButton(
        [this](const l10n::L10n& t) { return t.text(skipButtonLabel(pager_->currentPage())); },
        {QSize(80, 48), [] { return QColor::fromRgba(widgets::withOpacity(0xFFFFFFFF, 0.08)); },
         [] { return QColor::fromRgba(widgets::withOpacity(0xFFFFFFFF, 0.16)); },
         [] { return QColor(Qt::white); }, appFont(FontFace::regular, 14)});
    skip_->setObjectName(prefix + ".skip");
    row->addWidget(spacer);
    row->addStretch(1);
    row->addWidget(arrows);
    row->addStretch(1);
    row->addWidget(skip_);
    column->addWidget(bar);

    QObject::connect(back, &QAbstractButton::clicked, this, [this] { previousPage(); });
    QObject::connect(next, &QAbstractButton::clicked, this, [this] { nextPage(); });
    QObject::connect(skip_, &QAbstractButton::clicked, this, [this] { skipOrNext(); });
    pager_->setPageChanged([this](int) { refresh(); });
}

void DesktopFirstLaunchIntroduction::nextPage() {
    runMove(pager_, nextArrowMove(pager_->currentPage(), TutorialVariant::firstLaunch), toCountry_);
}

void DesktopFirstLaunchIntroduction::previousPage() {
    runMove(pager_, backArrowMove(pager_->currentPage()), {});
}

void DesktopFirstLaunchIntroduction::skipOrNext() {
    if (skipButtonLogs(pager_->currentPage())) services::analytics().log("skipTutorialPC_noParam");
    if (toCountry_) toCountry_();
}

void DesktopFirstLaunchIntroduction::refresh() {
    // 80 wide unless a language's label needs more; the box at the left keeps the arrows centred.
    const int width = std::max(80, QFontMetrics(skip_->font()).horizontalAdvance(skip_->label()) + 24);
    skip_->setFixedWidth(width);
    spacer_->setFixedWidth(width);
    skip_->update();
    dots_->update();
}

void DesktopFirstLaunchIntroduction::showEvent(QShowEvent* event) {
    WizardPage::showEvent(event);
    refresh();
}

// --- the menu's introduction ---------------------------------------------------------------------

DesktopMenuIntroduction::DesktopMenuIntroduction(QWidget* parent) : QWidget(parent) {
    setObjectName("desktopMenuIntroduction");
    const QString prefix = "menuIntroduction";
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(kMenuPaneMargin, 0, kMenuPaneMargin, 16);
    column->setSpacing(0);
    pager_ = new TutorialPager(TutorialVariant::menu, prefix);
    column->addWidget(pager_, 1);
    QAbstractButton* back = nullptr;
    QAbstractButton* next = nullptr;
    QWidget* arrows = arrowsAndDots(TutorialVariant::menu, pager_, prefix, back, next, dots_);
    arrows->setFixedHeight(48);
    column->addWidget(arrows, 0, Qt::AlignHCenter);
    QObject::connect(back, &QAbstractButton::clicked, this,
                     [this] { runMove(pager_, backArrowMove(pager_->currentPage()), {}); });
    QObject::connect(next, &QAbstractButton::clicked, this, [this] {
        runMove(pager_, nextArrowMove(pager_->currentPage(), TutorialVariant::menu), {});
    });
    pager_->setPageChanged([this](int) { dots_->update(); });
}

void DesktopMenuIntroduction::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(rect(), drovikColors().mainBackgroundColor());
}

}  // namespace app::desktop
