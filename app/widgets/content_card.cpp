/*
 * Builds two scrolling cards, one for a single content item and one for a pack, as a column of
 * widgets inside a frameless scroll area. Neither card updates its texts in place: a rebuild makes
 * a whole new column from the current model or record and swaps it in with replaceBody(), which
 * keeps the scroll position. Colours are read while painting, so they need no rebuild. Player
 * events take a shorter path, refreshing only the preview row, whose selection lives outside the
 * column and so survives a swap. A language change rebuilds either card, as the texts are fetched
 * at build time.
 */
#include "app/widgets/content_card.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "app/services/keyboard_selection.h"
#include "app/widgets/drovik_colors.h"
#include "app/widgets/fonts.h"
#include "app/widgets/icons.h"
#include "app/widgets/popups.h"
#include "app/widgets/preview_ring.h"

namespace app::widgets {

using services::AudioState;

namespace {

// A plain function rather than a stored colour, so that its address can be handed to widgets
// taking a PaletteColor and be called again at each paint.
QColor cardTextColor() {
    return drovikColors().textColor();
}
// Multiplies the alpha the colour already has instead of replacing it: a colour at 0.5 taken at
// 0.3 comes out at 0.15.
QColor withOpacity(QColor color, double opacity) {
    color.setAlphaF(color.alphaF() * opacity);
    return color;
}

// The item text style: regular condensed, 14, letter spacing 1.68.
QFont itemFont(double size = 14, double spacing = 1.68) {
    return appFont(FontFace::regular, size, spacing);
}

// A table row's label; the colon stays with its word: a line breaks before neither.
QString labelText(const l10n::L10n& texts, l10n::Key key) {
    // Because of the no-break space, splitting a label at plain spaces in buildTable() leaves the
    // last word and its colon as one piece, measured together.
    return texts.text(key) + QStringLiteral("\u00A0:");
}

// The preview player's stop, for the pack list's taps.
class PlayerStop : public services::PreviewPlayerPart {
public:
    // Shares ownership of the player, so a pack list still holding this adapter can stop the
    // player after the card has let go of it.
    explicit PlayerStop(std::shared_ptr<services::JustAudioState> player) : player_(std::move(player)) {}
    void stop() override { player_->stop(); }

private:
    std::shared_ptr<services::JustAudioState> player_;
};

QWidget* headline(const QString& title, char32_t glyph) {
    return CommonDesktopWidgets::headline(title, nullptr,
                                          glyphLabel(IconFont::drovikAppIcons, glyph, 20, &cardTextColor));
}

QWidget* band(int height) {
    auto* space = new QWidget;
    space->setFixedHeight(height);
    return space;
}

// A vertical scroll area whose page shows through, holding the card's column.
QScrollArea* cardScroll(QWidget* owner) {
    auto* layout = new QVBoxLayout(owner);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(owner);
    scroll->setObjectName("card.scroll");
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The column follows the viewport's width, so boxes and labels wrap again on a resize. With
    // the horizontal bar off, a column of its own fixed width could be cut off with no way to
    // reach the rest.
    scroll->setWidgetResizable(true);
    scroll->viewport()->setAutoFillBackground(false);
    layout->addWidget(scroll);
    return scroll;
}

// Puts `body` in place of what the scroll area showed, at the place the reader had scrolled to
// (the card shows the same item again). The old column may hold the button whose click led
// here, so it goes later.
void replaceBody(QScrollArea* scroll, QWidget* body) {
    // Read before the swap, because setWidget() sends the scroll bar back to the top.
    const int place = scroll->verticalScrollBar()->value();
    // takeWidget() hands the old column over to the caller; without it, setWidget() would delete
    // that column on the spot, perhaps in the middle of its button's click.
    if (QWidget* old = scroll->takeWidget()) {
        old->hide();
        old->deleteLater();
    }
    // A null body leaves the area empty, and the place read above is dropped with it.
    if (!body) return;
    scroll->setWidget(body);
    // Has to follow setWidget(), which turns the background fill on.
    body->setAutoFillBackground(false);
    if (place > 0) {
        // The new column must be laid out first so that the bar's range covers its height;
        // setValue() clamps to the range, so a column shorter than the old one ends at its own
        // bottom.
        body->layout()->activate();
        scroll->verticalScrollBar()->setValue(place);
    }
}

// One value box: the text centred in a 1-wide dividerColor frame rounded by 4. A single
// character gets a fixed 34 x 30 box at 16; a longer text margins of 12 and 8.5 at 14. A box
// wider than its place is drawn scaled down to fit.
class ValueBox : public QWidget {
public:
    // The length is taken from the member text_, since the parameter has been moved from by then;
    // text_ must therefore stay declared before single_. An empty text does not count as single
    // and gets a box of margins only.
    explicit ValueBox(QString text, QWidget* parent = nullptr)
        : QWidget(parent), text_(std::move(text)), single_(text_.size() == 1) {
        setFont(single_ ? itemFont(16) : itemFont(14));
    }
    const QString& text() const { return text_; }
    QSize sizeHint() const override {
        if (single_) return {34, 30};
        const QFontMetricsF metrics(font());
        // The margins count on both sides: 12 + 12 makes 24 and 8.5 + 8.5 makes 17.
        return QSizeF(metrics.horizontalAdvance(text_) + 24, metrics.height() + 17).toSize();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QSize natural = sizeHint();
        // A box wanting 100 but given 80 is drawn at 0.8, frame and text alike, from its top left
        // corner. The upper bound of 1 keeps a box with room to spare at its natural size, and the
        // inner max() rules out a division by zero.
        const double scale = std::min(1.0, double(width()) / std::max(1, natural.width()));
        painter.scale(scale, scale);
        // The half pixel puts the 1-wide pen on pixel centres, so the frame is sharp and lies
        // wholly inside the box.
        const QRectF box(0.5, 0.5, natural.width() - 1.0, natural.height() - 1.0);
        painter.setPen(QPen(drovikColors().dividerColor(), 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(box, 4, 4);
        painter.setPen(cardTextColor());
        painter.drawText(box, Qt::AlignCenter, text_);
    }

private:
    QString text_;
    bool single_;
};

// A thin line across the table at 30 % of the text colour.
// The labels' width at the table's width: `wanted` where half the row holds it, else the
// most half the row holds, never less than `least`.
class LabelColumn : public QObject {
public:
    // Being the table's child, it goes when the table goes, together with the labels, which sit in
    // the table's rows. The plain pointers rely on that.
    LabelColumn(QWidget* table, int least, int wanted) : QObject(table), table_(table), least_(least), wanted_(wanted) {
        table->installEventFilter(this);
    }
    void add(QWidget* label) { labels_.push_back(label); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == table_ && event->type() == QEvent::Resize) {
            // With least 91 and wanted 122, a table 300 wide gives 122, one 200 wide gives its
            // half, 100, and one 170 wide gives 91, since its half of 85 is below the least.
            const int width = std::max(least_, std::min(wanted_, table_->width() / 2));
            for (QWidget* label : labels_) {
                if (label->width() != width) label->setFixedWidth(width);
            }
        }
        // The event is only observed; returning true would keep the resize from the table itself.
        return false;
    }

private:
    QWidget* table_;
    int least_;
    int wanted_;
    std::vector<QWidget*> labels_;
};

// The widget is 9 high and paints a single pixel row at 9 / 2 = 4, which leaves 4 clear pixels
// above and 4 below the line.
class Separator : public QWidget {
public:
    Separator() {
        setObjectName("contentCard.separator");
        setFixedHeight(9);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter(this).fillRect(QRect(0, height() / 2, width(), 1), withOpacity(cardTextColor(), 0.3));
    }
};

// A full-width bar of the action column: text at the left, a glyph at the right.
QAbstractButton* actionBar(const QString& name, const QString& text, char32_t glyph) {
    // The text and glyph are captured by value and stay as built, so a changed flag shows only
    // after a rebuild; the colours are looked up at each paint.
    auto* bar = new PaintedButton([text, glyph](QPainter& painter, const QRect& box, bool) {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(drovikColors().dividerColor(), 1));
        painter.setBrush(drovikColors().listBorderColor());
        painter.drawRoundedRect(QRectF(box).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
        painter.setPen(cardTextColor());
        // The 56 kept free at the right are the glyph's 24 with about 16 on either side of it.
        drawFittedLine(painter, box.adjusted(16, 0, -56, 0), Qt::AlignLeft | Qt::AlignVCenter, text,
                       itemFont(14, 1.12), 2);
        // QRect::center() rounds down, hence 11 rather than 12: in a bar 50 high the centre is 24,
        // the glyph starts at 13 and ends at 37, with 13 left below.
        const QRect icon(box.right() - 16 - 24, box.center().y() - 11, 24, 24);
        paintGlyph(painter, IconFont::drovikAppIcons, glyph, icon, cardTextColor());
    });
    bar->setObjectName(name);
    bar->setAccessibleName(text);
    bar->setFixedHeight(50);
    bar->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return bar;
}

struct InstallStyle {
    int height;
    QColor fill;
    QColor ink;
    std::string_view picture;  // tinted with the ink
};

// The button calls this at every paint for its colours but only once, when built, for its height.
// The install case leaves the switch for the last return, so every path yields a style.
InstallStyle installStyle(InstallLook look) {
    const auto& colours = drovikColors();
    switch (look) {
        case InstallLook::connectKeyboard:
            return {56, colours.connectYourKeyboardBackgroundColor(), colours.okButtonTextColor(),
                    "assets/images/connect_your_keyboard_icon.svg"};
        case InstallLook::remove:
            return {58, QColor::fromRgba(DrovikColors::destructiveRed), QColor(Qt::white),
                    "assets/images/uninstall.svg"};
        case InstallLook::install:
            break;
    }
    return {58, colours.okButtonColor(), colours.okButtonTextColor(), "assets/images/install_icon.svg"};
}

QString installText(InstallLook look, const l10n::L10n& texts) {
    switch (look) {
        case InstallLook::connectKeyboard:
            return texts.connectYourKeyboard();
        case InstallLook::remove:
            return texts.delete_();
        case InstallLook::install:
            break;
    }
    return texts.installNow();
}

}  // namespace

// --- preview buttons -------------------------------------------------------------------------

PreviewFace::PreviewFace(PreviewSlot slot, std::shared_ptr<services::PlayTimeStateNotifier> playTime,
                         QWidget* parent)
    : QAbstractButton(parent), slot_(std::move(slot)), playTime_(std::move(playTime)) {
    setFixedSize(64, 64);
    setCursor(Qt::PointingHandCursor);
}

// Makes the face match the row's state, and may be called again with the same values: the ring is
// created only when missing and deleted only when present, so a running ring is not restarted by a
// refresh.
void PreviewFace::show(bool active, bool ring) {
    active_ = active;
    if (ring && !ring_) {
        ring_ = new PreviewRing(1.0, 2.0, playTime_, this);
        // A child added to a parent that is already visible stays hidden until it is shown
        // explicitly.
        ring_->QWidget::show();
    } else if (!ring && ring_) {
        delete ring_;
        ring_ = nullptr;
    }
    update();
}

void PreviewFace::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(withOpacity(cardTextColor(), 0.2), 2));
    painter.setBrush(Qt::NoBrush);
    // The pen is 2 wide and centred on the outline, so an inset of 1 keeps the circle from being
    // cut at the widget's edge.
    painter.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
    const QRectF glyphBox(16, 16, 32, 32);
    // The active glyph comes before the label: a labelled face shows its label only while it is
    // not active, and a face without one shows the other glyph.
    if (active_) {
        paintGlyph(painter, IconFont::drovikAppIcons, 0xE80C, glyphBox, cardTextColor());
    } else if (!slot_.label.isEmpty()) {
        painter.setFont(appFont(FontFace::regular, 30));
        painter.setPen(cardTextColor());
        painter.drawText(rect(), Qt::AlignCenter, slot_.label);
    } else {
        paintGlyph(painter, IconFont::drovikAppIcons, 0xE80D, glyphBox, cardTextColor());
    }
}

PreviewRowView::PreviewRowView(PreviewRow& row, const std::vector<PreviewSlot>& faces,
                               std::shared_ptr<services::PlayTimeStateNotifier> playTime,
                               std::function<void(PreviewButton)> click, QWidget* parent)
    : QWidget(parent), row_(row) {
    setObjectName("card.previews");
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 24, 0, 24);
    layout->setSpacing(12);
    layout->addStretch();
    for (const auto& slot : faces) {
        auto* face = new PreviewFace(slot, playTime, this);
        // The button's number is added to the letter A, so number 1 gives "card.preview.B".
        face->setObjectName(QStringLiteral("card.preview.") + QChar('A' + int(slot.button)));
        connect(face, &QAbstractButton::clicked, this, [this, click, button = slot.button] {
            // The click runs first, since refresh() then reads the selection and ring that it may
            // have changed.
            click(button);
            refresh();
        });
        layout->addWidget(face);
        faces_.push_back(face);
    }
    layout->addStretch();
    refresh();
}

void PreviewRowView::refresh() {
    // The row takes in the player's current state before the faces ask it for the selection and
    // the ring; the other way round they would show the previous state.
    row_.follow(row_.player()->state());
    for (auto* face : faces_) {
        face->show(row_.selected() == face->slot().button, row_.showsRing(face->slot().button));
    }
}

// Returns null for a button that has no face in this row.
PreviewFace* PreviewRowView::face(PreviewButton button) const {
    for (auto* face : faces_) {
        if (face->slot().button == button) return face;
    }
    return nullptr;
}

// --- the content card ------------------------------------------------------------------------

ContentCard::ContentCard(services::ProviderContainer& container, services::ItemType type,
                         std::string productId, CardOptions options, QWidget* parent)
    : QWidget(parent),
      model_(container, type, std::move(productId), options.installNow, options.player),
      options_(std::move(options)),
      playTime_(container.notifier(services::playTimeNotifierProvider)) {
    setObjectName("contentCard");
    scroll_ = cardScroll(this);
    subscriptions_ = model_.watch([this] { rebuild(); });
    // Only the preview row is refreshed here, so playback does not rebuild the card. previews_ is
    // null before the first build and while there is no entry, so it is checked each time.
    playerWatch_ = model_.previewRow().player()->listen([this](const AudioState&) {
        if (previews_) previews_->refresh();
    });
    if (options_.showPackInfo) {
        packWatch_ = model_.watchPacks([this](const services::AsyncValue<services::PackMap>& packs) {
            // Without a body the packs are only stored: the rebuild() that ends the constructor,
            // or a later one once there is an entry, reads them from packs_. This avoids building
            // the card twice when a value arrives during construction.
            const bool first = !body_;
            packs_ = packs;
            if (!first) rebuild();
        });
    }
    rebuild();
}

ContentCard::~ContentCard() = default;

QSize ContentCard::sizeHint() const {
    // Without an entry the card asks for no room. The hint depends on body_, so rebuild() calls
    // updateGeometry() after changing it.
    return body_ ? QSize(420, 800) : QSize(0, 0);
}

void ContentCard::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) rebuild();
}

void ContentCard::rebuild() {
    // No entry means an empty card. Both pointers are cleared along with the column, because the
    // player's listener would otherwise reach a preview row that is about to be deleted.
    if (!model_.entry()) {
        replaceBody(scroll_, nullptr);
        body_ = nullptr;
        previews_ = nullptr;
        updateGeometry();
        return;
    }
    const auto texts = textsOf(this);
    auto* body = new QWidget;
    body->setObjectName("contentCard.body");
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    column->addWidget(headline(texts.preview(), 0xE80D));
    // Kept in a local until the swap below: previews_ goes on naming the old row, which is still
    // alive, while the new column is being put together.
    auto* previews =
        new PreviewRowView(model_.previewRow(), model_.previews(), playTime_,
                           [this](PreviewButton button) { model_.clickPreview(button, this); });
    column->addWidget(previews);
    column->addWidget(headline(texts.information(), 0xE80B));

    auto* inset = new QWidget;
    inset->setObjectName("contentCard.information");
    auto* insetColumn = new QVBoxLayout(inset);
    insetColumn->setContentsMargins(32, 24, 32, 24);
    insetColumn->setSpacing(24);
    insetColumn->addWidget(buildTable(texts));
    insetColumn->addWidget(buildActions(texts));
    column->addWidget(inset);

    // An item in no pack has no PACK section rather than an empty one.
    const auto* packs = packs_.valueOrNull();
    // valueOrNull() gives null when there is no value, and the section then stays, so that
    // packInfoView() can show its spinner or error. Only a loaded, empty map removes it.
    if (options_.showPackInfo && !(packs && packs->empty())) {
        column->addWidget(headline(texts.pack(), 0xE802));
        // Copies the card's callback and checks it at the tap, so the list gets something callable
        // even where the card was given no callback.
        auto onPack = [callback = options_.onPackSelected](const model::PackDetailMetaData& pack,
                                                           const std::vector<model::PackItem>& items) {
            if (callback) callback(pack, items);
        };
        QWidget* packList = CommonDesktopWidgets::packInfoView(
            onPack, std::make_shared<PlayerStop>(model_.previewRow().player()), packs_);
        packList->setParent(body);
        column->addWidget(packList);
    }
    column->addWidget(band(80));
    column->addStretch(1);  // spare height stays below the card, never between its rows

    replaceBody(scroll_, body);
    body_ = body;
    previews_ = previews;
    updateGeometry();
}

QWidget* ContentCard::buildTable(const l10n::L10n& texts) {
    auto* table = new QWidget;
    table->setObjectName("contentCard.table");
    auto* rows = new QVBoxLayout(table);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(12);
    const QFont font = itemFont();
    // Every card's labels share the width of one English label, wider only where a word of the
    // language's labels would not fit it even shrunk as far as a label may shrink; and, where
    // the row has room, as wide as a label of several words needs to take two lines at most (a
    // label of one word shrinks instead).
    double widestWord = QFontMetricsF(font).horizontalAdvance(QString::fromLatin1(model_.kind().labelWidthText));
    double twoLines = 0;
    // A first pass over the rows only measures, because every label is built with a width that
    // depends on all of them.
    for (const auto& row : model_.rows()) {
        if (row.kind == InfoRow::Kind::separator) continue;
        const QString label = labelText(texts, row.label);
        for (const QString& word : label.split(QLatin1Char(' '), Qt::SkipEmptyParts))
            widestWord = std::max(widestWord, narrowestWidth(word, font));
        // Only labels that get narrower by breaking into two lines count here. If there are none,
        // twoLines stays 0 and the labels keep their least width.
        if (const double broken = leastWidth(label, font, 2); broken < leastWidth(label, font))
            twoLines = std::max(twoLines, broken);
    }
    const int labelWidth = qCeil(widestWord);
    // Rounded up, with one pixel to spare so that rounding does not force a third line: 120.5
    // becomes 122. A twoLines of 0 becomes 1, which the least width overrides.
    auto* column = new LabelColumn(table, labelWidth, qCeil(twoLines) + 1);
    for (const auto& row : model_.rows()) {
        if (row.kind == InfoRow::Kind::separator) {
            rows->addWidget(new Separator);
            continue;
        }
        auto* line = new QWidget;
        line->setObjectName(QStringLiteral("contentCard.row.") +
                            QString::fromUtf8(l10n::keyName(row.label).data(),
                                              qsizetype(l10n::keyName(row.label).size())));
        auto* layout = new QHBoxLayout(line);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(8);
        // The label fetches its text through a function of the texts rather than holding a string;
        // the key is copied because the row reference ends with the loop.
        auto* label = new ParagraphText(
            [key = row.label](const l10n::L10n& t) { return labelText(t, key); }, font,
            [] { return withOpacity(cardTextColor(), 0.7); }, labelWidth);
        label->setObjectName("contentCard.label");
        label->setAlignment(Qt::AlignLeft);
        column->add(label);
        auto* labelColumn = new QVBoxLayout;
        labelColumn->setContentsMargins(0, 0, 0, 0);
        labelColumn->addWidget(label);
        labelColumn->addStretch();
        layout->addLayout(labelColumn);

        QWidget* value = nullptr;
        if (row.kind == InfoRow::Kind::text) {
            value = new PaletteText(row.values.empty() ? QString() : row.values.front(),
                                    itemFont(14, 1.12), &cardTextColor, 0.7);
            // Keeps a row with an empty value as high as one line of text.
            value->setMinimumHeight(QFontMetrics(itemFont()).height());
        } else {
            value = new QWidget;
            // Boxes wrap onto further lines; the remaining kind stays on one line. The cast gives
            // both branches the common type QLayout*, and the checks for QHBoxLayout below apply
            // only to the one-line case, as the wrapping layout got its spacing here.
            auto* flow = row.kind == InfoRow::Kind::boxes
                             ? makeFlowLayout(value, 4, 4)
                             : static_cast<QLayout*>(new QHBoxLayout(value));
            if (auto* box = qobject_cast<QHBoxLayout*>(flow)) {
                box->setContentsMargins(0, 0, 0, 0);
                box->setSpacing(8);
            }
            for (const auto& text : row.values) {
                auto* item = new ValueBox(text);
                item->setObjectName("contentCard.box");
                flow->addWidget(item);
                // True for the first box only. With a box 30 high and a font 18 high the label
                // moves down by (30 - 18) / 2 = 6; a box lower than the font moves it by nothing.
                if (flow->count() == 1) {
                    // Beside boxes the label's first line stands level with the first box's text.
                    const double inset = (item->sizeHint().height() - QFontMetricsF(font).height()) / 2;
                    labelColumn->setContentsMargins(0, std::max(0, qRound(inset)), 0, 0);
                }
            }
            // Takes up the spare width so that the boxes stay together at the left.
            if (auto* box = qobject_cast<QHBoxLayout*>(flow)) box->addStretch();
        }
        value->setObjectName("contentCard.value");
        value->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        // A text stands on the label's first line, also beside a label of two lines.
        layout->addWidget(value, 1, row.kind == InfoRow::Kind::text ? Qt::AlignTop : Qt::Alignment());
        rows->addWidget(line);
    }
    return table;
}

QWidget* ContentCard::buildActions(const l10n::L10n& texts) {
    auto* actions = new QWidget;
    actions->setObjectName("contentCard.actions");
    auto* column = new QVBoxLayout(actions);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // Dereferenced below without a check: rebuild() returns early when there is no entry, and any
    // other caller would have to do the same.
    const auto item = model_.entry();
    // In demo mode the install button is the only action.
    if (!model_.demoMode()) {
        auto* queue = actionBar("contentCard.queue",
                                item->inInstallQueue ? texts.removeInstallQueue() : texts.addInstallQueue(),
                                item->inInstallQueue ? 0xE814 : 0xE807);
        connect(queue, &QAbstractButton::clicked, this, [this] { model_.toggleQueue(); });
        column->addWidget(queue);
        column->addSpacing(16);
        auto* favorite = actionBar("contentCard.favorite",
                                   item->isFavorite ? texts.removeFav() : texts.addToFav(),
                                   item->isFavorite ? 0xE81C : 0xE81B);
        connect(favorite, &QAbstractButton::clicked, this, [this] { model_.toggleFavorite(); });
        column->addWidget(favorite);
        column->addSpacing(40);
    }
    const InstallLook look = model_.installLook();
    // Remembered together with the look, so that a delete click passes on the model that was
    // connected when the button was built, even if another is connected by then.
    modelAtBuild_ = model_.connectedModel();
    const QString text = installText(look, texts);
    auto* install = new PaintedButton([look, text](QPainter& painter, const QRect& box, bool) {
        const InstallStyle style = installStyle(look);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(style.fill);
        painter.drawRoundedRect(QRectF(box), 8, 8);
        const QFont font = appFont(FontFace::bold, 16, 1.28);
        const int textWidth = QFontMetrics(font).horizontalAdvance(text);
        // Centres glyph, gap and text as one group: a text 100 wide makes 24 + 12 + 100 = 136, so
        // the group starts 68 left of the centre and the text 36 further on.
        const int left = box.center().x() - (24 + 12 + textWidth) / 2;
        paintAsset(painter, style.picture, QRectF(left, box.center().y() - 11, 24, 24), style.ink);
        painter.setFont(font);
        painter.setPen(style.ink);
        // The 4 extra pixels keep drawText(), which clips to its rectangle, from cutting into the
        // last letter.
        painter.drawText(QRect(left + 36, box.top(), textWidth + 4, box.height()),
                         Qt::AlignLeft | Qt::AlignVCenter, text);
    });
    install->setObjectName("contentCard.install");
    install->setAccessibleName(text);
    install->setProperty("look", static_cast<int>(look));
    install->setFixedHeight(installStyle(look).height);
    install->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The look is captured at build time, so a click does what the button says, not what the model
    // would answer at that moment.
    connect(install, &QAbstractButton::clicked, this, [this, look] {
        switch (look) {
            case InstallLook::connectKeyboard:
                if (options_.connectKeyboard) options_.connectKeyboard(this);
                break;
            case InstallLook::remove:
                // Holds the latest delete only; the next one replaces it.
                lastDelete_ = model_.deleteItem(this, modelAtBuild_.value_or(""));
                services::detach(*lastDelete_);
                break;
            case InstallLook::install:
                model_.installNow(this);
                break;
        }
    });
    column->addWidget(install);
    return actions;
}

// --- the pack card ---------------------------------------------------------------------------

PackCard::PackCard(services::ProviderContainer& container, model::PackDetailMetaData packRecord,
                   std::shared_ptr<services::JustAudioState> player, QWidget* parent)
    : QWidget(parent),
      record_(std::move(packRecord)),
      playTime_(container.notifier(services::playTimeNotifierProvider)),
      row_(player ? std::move(player) : container.notifier(services::justAudioStateProvider), {}, false) {
    setObjectName("packCard");
    scroll_ = cardScroll(this);
    // The player is the one handed in or, for a null pointer, the container's own. Listening
    // starts before the first build, hence the check of previews_.
    playerWatch_ = row_.player()->listen([this](const AudioState&) {
        if (previews_) previews_->refresh();
    });
    rebuild();
}

// Does from code what a click on the card's one preview button does. That button's handler
// refreshes the row by itself; here it has to be done explicitly.
void PackCard::clickPreview() {
    row_.click(PreviewButton::A, record_.previewDownloadfile, record_.productid, this);
    if (previews_) previews_->refresh();
}

// Replaces the whole column, picture and size line included, at the scroll position the reader
// had.
void PackCard::setPackRecord(model::PackDetailMetaData packRecord) {
    record_ = std::move(packRecord);
    rebuild();
}

void PackCard::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) rebuild();
}

// A pack card always has a record, so unlike the content card it has no empty state to handle.
void PackCard::rebuild() {
    const auto texts = textsOf(this);
    auto* body = new QWidget;
    body->setObjectName("packCard.body");
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(headline(texts.preview(), 0xE80D));
    // The single slot has an empty label, so its face shows a glyph in both states.
    auto* previews = new PreviewRowView(
        row_, {{PreviewButton::A, record_.previewDownloadfile, {}}}, playTime_,
        [this](PreviewButton) {
            // Reads record_ at the moment of the click rather than a copy made at build time.
            row_.click(PreviewButton::A, record_.previewDownloadfile, record_.productid, this);
        });
    column->addWidget(previews);
    column->addWidget(headline(texts.information(), 0xE80B));

    auto* picture = new QWidget;
    picture->setObjectName("packCard.picture");
    picture->setFixedHeight(230);
    auto* pictureLayout = new QHBoxLayout(picture);
    pictureLayout->setContentsMargins(0, 0, 0, 0);
    // The picture is 168 high in a band of 230, which leaves 31 above and 31 below.
    pictureLayout->addWidget(new NetworkImage(record_.imageDownloadfile, QSize(168, 168), 10),
                             0, Qt::AlignCenter);
    column->addWidget(picture);

    auto* size = new PaletteText(texts.fileSize() + " : " + packFileSize(record_.filesize) + " MB",
                                 itemFont(14, 1.12), &cardTextColor);
    size->setObjectName("packCard.fileSize");
    auto* sizeLine = new QWidget;
    auto* sizeLayout = new QHBoxLayout(sizeLine);
    sizeLayout->setContentsMargins(32, 0, 32, 0);
    sizeLayout->addWidget(size);
    column->addWidget(sizeLine);
    column->addWidget(band(80));
    // Takes the spare height of a tall window, so the rows above are not spread apart.
    column->addStretch(1);

    replaceBody(scroll_, body);
    previews_ = previews;
}

}  // namespace app::widgets
