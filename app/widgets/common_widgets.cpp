/*
 * Draws and assembles the pieces that pages share: wrapping layouts, palette text, list rows,
 * cached pictures, painted buttons and keyboard tiles. Palette colours are looked up while
 * painting instead of being stored, so a repaint is enough to take up changed ones. Overlaid parts
 * are positioned through alignedRect, and text that may be too long is fitted to its width just
 * before it is drawn. The headline, wrap, pack and keyboard builders return widgets without a
 * parent, which the caller must place or delete. The picture cache is shared by the NetworkImage
 * objects and has no lock, so it must stay on one thread.
 */
#include "app/widgets/common_widgets.h"

#include <QCache>
#include <QFocusEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "app/services/analytics.h"
#include "app/services/http_client.h"
#include "app/widgets/dialog_layer.h"
#include "app/widgets/drovik_colors.h"

namespace app::widgets {
namespace {

QColor textColor() {
    return drovikColors().textColor();
}

// Multiplies the opacity into the alpha the colour already has: a colour at 0.5 drawn with opacity
// 0.5 ends at 0.25.
QColor withAlphaF(QColor color, double opacity) {
    color.setAlphaF(color.alphaF() * opacity);
    return color;
}

// A layout whose items run left to right and wrap onto further lines.
class FlowLayout : public QLayout {
public:
    FlowLayout(QWidget* parent, int spacing, int lineSpacing)
        : QLayout(parent), spacing_(spacing), lineSpacing_(lineSpacing) {
        setContentsMargins(0, 0, 0, 0);
    }
    // The layout owns its items, so they are deleted here. For a widget that is just the wrapping
    // item; the widget itself belongs to its parent.
    ~FlowLayout() override {
        while (QLayoutItem* item = takeAt(0)) delete item;
    }

    void addItem(QLayoutItem* item) override { items_.push_back(item); }
    int count() const override { return static_cast<int>(items_.size()); }
    // Qt walks a layout by raising the index until it gets null, so an index out of range has to
    // answer null and not fail.
    QLayoutItem* itemAt(int index) const override {
        return index >= 0 && index < count() ? items_[index] : nullptr;
    }
    // Ownership of the item passes to the caller, and the items behind it move down by one.
    QLayoutItem* takeAt(int index) override {
        return index >= 0 && index < count() ? items_.takeAt(index) : nullptr;
    }
    Qt::Orientations expandingDirections() const override { return {}; }
    // The height depends on how many lines the width allows, so the parent layout has to ask
    // heightForWidth instead of relying on the size hint alone.
    bool hasHeightForWidth() const override { return true; }
    // A dry run of the same arrangement that setGeometry uses, so the height asked for and the
    // height filled agree.
    int heightForWidth(int width) const override { return arrange(QRect(0, 0, width, 0), false); }
    void setGeometry(const QRect& rect) override {
        QLayout::setGeometry(rect);
        arrange(rect, true);
    }
    QSize sizeHint() const override { return minimumSize(); }
    // Large enough for the largest single item; the lines that come from wrapping are accounted
    // for by heightForWidth.
    QSize minimumSize() const override {
        QSize size;
        for (const QLayoutItem* item : items_) size = size.expandedTo(item->minimumSize());
        return size;
    }

private:
    // Walks the items once, keeping the next free x, the top of the current line and its tallest
    // item, and returns the height used. With `place` false nothing moves. For width 100, both
    // spacings 12 and three items of 40 x 20, the items land at x 0, 52 and, as 104 + 40 exceeds
    // 100, at 0 on a second line at y 32; the result is 52.
    int arrange(const QRect& rect, bool place) const {
        int x = rect.x();
        int y = rect.y();
        int lineHeight = 0;
        for (QLayoutItem* item : items_) {
            QSize size = item->sizeHint();
            // An item wider than a whole line is narrowed to it.
            if (rect.width() > 0) size.setWidth(std::min(size.width(), rect.width()));
            // The first item of a line does not wrap, otherwise an item as wide as the line would
            // leave an empty line above it. QRect::right() is the last column inside, hence the +
            // 1.
            if (x > rect.x() && x + size.width() > rect.right() + 1) {
                x = rect.x();
                y += lineHeight + lineSpacing_;
                lineHeight = 0;
            }
            if (place) item->setGeometry(QRect(QPoint(x, y), size));
            x += size.width() + spacing_;
            lineHeight = std::max(lineHeight, size.height());
        }
        return y + lineHeight - rect.y();
    }

    QList<QLayoutItem*> items_;
    int spacing_;
    int lineSpacing_;
};

// A widget that paints a background of a palette colour (and optionally a bottom border).
class Band : public QWidget {
public:
    Band(PaletteColor color, QWidget* parent = nullptr) : QWidget(parent), color_(color) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), color_());
    }

private:
    PaletteColor color_;
};

// Between two entries of a list: 10 high, a 1-wide line inset 20 at both ends.
class Divider : public QWidget {
public:
    Divider() {
        setObjectName("divider");
        setFixedHeight(10);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setPen(QPen(drovikColors().listBorderColor(), 1));
        // The middle of the fixed height of 10 is 5; a divider 200 wide draws from x 20 to x 180.
        const double y = height() / 2.0;
        painter.drawLine(QPointF(20, y), QPointF(width() - 20, y));
    }
};

// A centred spinner in a box.
QWidget* spinnerBox(QWidget* box) {
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new Spinner(36, 4), 0, Qt::AlignCenter);
    return box;
}

// A pack picture is shown at 168 x 168: a body larger than this is not a picture to hold in
// memory.
constexpr std::int64_t kImageBodyLimit = 16 * 1024 * 1024;

// Created on first use and kept until the program ends. The cache owns the images put into it and
// may delete them on a later insert, so pointers from it must not be kept.
QCache<QString, QImage>& imageCache() {
    // Cost in KiB: 64 MiB of decoded pack images at most.
    static QCache<QString, QImage> cache(64 * 1024);
    return cache;
}

// The rename field of a keyboard tile: reports its text on Enter and whenever it loses focus.
class NameField : public QLineEdit {
public:
    NameField(const QString& text, KeyboardViewOptions options, QWidget* parent)
        : QLineEdit(text, parent), options_(std::move(options)) {
        setObjectName("keyboardView.nameField");
        setFrame(false);
        setFont(appFont(FontFace::regular, 14));
        setTextMargins(10, 0, 10, 0);
        setAlignment(Qt::AlignCenter);
        // Enter does not take the focus away, so a later focus loss still reports through
        // onRemoveFocus. A caller that handles both callbacks must accept the same text twice.
        connect(this, &QLineEdit::returnPressed, this, [this] {
            if (options_.onSubmitName) options_.onSubmitName(this->text());
        });
    }

protected:
    void focusOutEvent(QFocusEvent* event) override {
        // The base class finishes its own focus handling first, so the callback runs with the
        // field already in its unfocused state.
        QLineEdit::focusOutEvent(event);
        if (options_.onRemoveFocus) options_.onRemoveFocus(text());
    }
    void paintEvent(QPaintEvent* event) override {
        {
            // The block ends this painter before the base class opens its own on the same widget;
            // Qt allows one active painter per paint device.
            QPainter painter(this);
            painter.setRenderHint(QPainter::Antialiasing);
            // The pen is 0.5 wide and centred on the outline, so an inset of half of that keeps
            // the border inside the widget.
            const QRectF box = QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25);
            painter.setBrush(drovikColors().listBorderColor());
            painter.setPen(QPen(drovikColors().cancelButtonBorderColor(), 0.5));
            painter.drawRoundedRect(box, 12, 12);
        }
        applyBoxedFieldStyle(this);
        QLineEdit::paintEvent(event);
    }

private:
    KeyboardViewOptions options_;
};

// Shared by trashButton and keyboardViewOverhang, so the reserved margin follows the button's real
// size.
constexpr QSize kTrashButtonSize{30, 30};

// One keyboard as a tile with a frame, picture and name, or in edit mode a name field and a delete
// button. The frame is painted by the tile itself, while picture and name sit in a child column,
// so that they can be dimmed without the frame. The delete button is a sibling of the tile once
// the tile has a parent, so its position, visibility and deletion have to be handled here.
class KeyboardTile : public QWidget {
public:
    KeyboardTile(std::optional<model::ConnectType> connectType, const QString& text,
                 const model::MyKeyboardItem& keyboard, std::function<void()> onTap, bool selected,
                 KeyboardViewOptions options)
        : connectType_(connectType), editMode_(options.editMode) {
        setObjectName("keyboardView");
        // The size has to be fixed before the column is placed, as its geometry is worked out from
        // width() and height(). With 328 x 212 the column starts at x 14 and y 5 + 10 = 15.
        setFixedSize(kSize);
        const std::string_view asset = model::info(keyboard.instrument).imageAsset;
        auto* column = new QWidget(this);
        column->setObjectName("keyboardView.column");
        // The column is 10 + 150 + 34 + 7 high, centred in the tile; the picture and the name
        // line sit below its top gap.
        column->setGeometry((width() - 300) / 2, (height() - 201) / 2 + 10, 300, 184);
        auto* picture = new PaintedButton(
            [asset = std::string(asset)](QPainter& painter, const QRect& box, bool) {
                paintAsset(painter, asset, box, textColor(), Fit::cover);
            },
            column);
        picture->setObjectName("keyboardView.picture");
        picture->setGeometry(0, 0, 300, 150);
        // Without a tap handler the picture is disabled, so it emits no clicks.
        picture->setEnabled(static_cast<bool>(onTap));
        if (onTap) QObject::connect(picture, &QAbstractButton::clicked, picture, onTap);
        if (editMode_) {
            auto* field = new NameField(text, options, column);
            // An empty field shows the name the tile shows without one.
            field->setPlaceholderText(keyboardTileName(QString(), keyboard));
            field->setGeometry(0, 150, 300, 34);
        } else {
            auto* name = new PaletteText(keyboardTileName(text, keyboard),
                                         appFont(FontFace::regular, 16, 1.0), &textColor, 1.0, column);
            name->setObjectName("keyboardView.name");
            name->setAlignment(Qt::AlignCenter);
            name->setGeometry(0, 150, 300, 34);
        }
        // In edit mode the column keeps full strength whatever `selected` says, so a name being
        // edited stays readable.
        if (!selected && !editMode_) {
            auto* half = new QGraphicsOpacityEffect(column);
            half->setOpacity(0.5);
            column->setGraphicsEffect(half);
        }
        if (editMode_) {
            auto onDelete = options.onTapDelete;
            // Created as a child of the tile for now; placeTrash moves it to the tile's parent
            // when there is one.
            trash_ = CommonDesktopWidgets::trashButton([onDelete] { if (onDelete) onDelete(); },
                                                       kTrashAlignment, this);
        }
    }

    // The button usually belongs to the tile's parent and would outlive the tile. If that parent
    // was destroyed first and took the button along, the QPointer is null and the delete does
    // nothing.
    ~KeyboardTile() override { delete trash_; }

    // The delete button sits on the tile's top-right corner, partly outside the tile: it lives
    // in the tile's parent, which would otherwise cut it at the tile's edge.
    static constexpr QPointF kTrashAlignment{1.04, -1.03};
    static constexpr QSize kSize{328, 212};

protected:
    bool event(QEvent* event) override {
        // The base class goes first, so that parent, position and visibility are up to date when
        // the button is placed by them.
        const bool handled = QWidget::event(event);
        switch (event->type()) {
            case QEvent::ParentChange:
            case QEvent::Move:
            case QEvent::Show:
                placeTrash();
                break;
            case QEvent::Hide:
                // Hiding a widget hides its children but not its siblings, so the button must be
                // hidden separately.
                if (trash_) trash_->hide();
                break;
            default:
                break;
        }
        return handled;
    }

    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // A connection type takes precedence: its frame picture replaces the plain outline even in
        // edit mode.
        if (connectType_) {
            paintAsset(painter, framePicture(*connectType_), rect());
        } else if (editMode_) {
            painter.setPen(QPen(drovikColors().cancelButtonBorderColor(), 1));
            painter.setBrush(Qt::NoBrush);
            // The outline is 204 high in a tile of 212, so it starts at y 4. The further inset of
            // 0.5 below keeps the 1-wide pen inside the tile.
            const QRectF outline(QPointF(0, (height() - 204) / 2.0), QSizeF(328, 204));
            painter.drawRoundedRect(outline.adjusted(0.5, 0.5, -0.5, -0.5), 16, 16);
        }
    }

private:
    // Puts the button on the corner and matches its visibility to the tile's. Runs again on each
    // move, show or change of parent, as nothing else keeps a sibling in step.
    void placeTrash() {
        if (!trash_) return;
        QRect place = alignedRect(size(), trash_->size(), kTrashAlignment);
        if (QWidget* host = parentWidget()) {
            if (trash_->parentWidget() != host) trash_->setParent(host);
            // alignedRect answers in the tile's coordinates; in the host the tile's own position
            // is added. A tile at (100, 50) puts the button, at (304, -3) in the tile, at (404,
            // 47).
            place.translate(pos());
        }
        trash_->setGeometry(place);
        // setParent hides a widget, so visibility is set again after it. The raise then keeps the
        // button above the tile and its siblings.
        trash_->setVisible(isVisible());
        trash_->raise();
    }

    std::optional<model::ConnectType> connectType_;
    bool editMode_;
    QPointer<QAbstractButton> trash_;
};

}  // namespace

QLayout* makeFlowLayout(QWidget* parent, int spacing, int lineSpacing) {
    return new FlowLayout(parent, spacing, lineSpacing);
}

PaletteText::PaletteText(QString text, QFont font, PaletteColor color, double opacity,
                         QWidget* parent)
    : QWidget(parent), text_(std::move(text)), color_(color), opacity_(opacity) {
    setFont(font);
}

void PaletteText::setText(QString text) {
    text_ = std::move(text);
    // The size hint depends on the text, so the surrounding layout has to be told as well as the
    // widget repainted.
    updateGeometry();
    update();
}

QSize PaletteText::sizeHint() const {
    const QFontMetrics metrics(font());
    return {metrics.horizontalAdvance(text_) + 1, metrics.height()};
}

QSize PaletteText::minimumSizeHint() const {
    // A minimum width of 0 lets a layout squeeze the text below its natural width; painting then
    // shrinks or elides it.
    return {0, QFontMetrics(font()).height()};
}

void PaletteText::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(withAlphaF(color_(), opacity_));
    // A text too long for its line shrinks to three quarters of its size before it is elided.
    int lines = maxLines_;
    if (lines > 1) {
        const FittedLines fitted = fitLines(text_, font(), width(), lines);
        // Several lines are used just when they fit the widget's height. In a height of 64, two
        // lines of 28 take 56 and stay, while two of 33 take 66 and fall back to one line.
        if (static_cast<double>(fitted.lines.size()) * QFontMetricsF(fitted.font).height() > height()) lines = 1;
    }
    drawFittedLine(painter, QRectF(rect()), static_cast<int>(alignment_), text_, font(), lines);
}

QRect alignedRect(QSize parent, QSize child, QPointF alignment) {
    const double x = (parent.width() - child.width()) * (alignment.x() + 1.0) / 2.0;
    const double y = (parent.height() - child.height()) * (alignment.y() + 1.0) / 2.0;
    return QRect(QPoint(qRound(x), qRound(y)), child);
}

// --- list cell -----------------------------------------------------------------------------

ListCellMetrics ListCellMetrics::detailList() {
    ListCellMetrics metrics;
    metrics.titleFace = FontFace::light;
    metrics.marksOnBottom = true;
    metrics.pageBackground = false;
    return metrics;
}

std::function<void(QPainter&, const QRect&)> ListCellDelegate::glyphLeading(
    char32_t codePoint, const ListCellMetrics& metrics) {
    // Copied out because the returned function may be called after `metrics` is gone.
    const int side = metrics.leadingGlyph;
    return [codePoint, side](QPainter& painter, const QRect& slot) {
        // QRect::center() rounds down for an even size, which the - 1 makes up for. In a slot 56
        // wide from 0 the centre is 27, so a glyph of side 24 starts at 27 - 11 = 16 and leaves 16
        // on both sides.
        const QRect box(slot.center() - QPoint(side / 2 - 1, side / 2 - 1), QSize(side, side));
        paintGlyph(painter, IconFont::drovikAppIcons, codePoint, box, textColor());
    };
}

ListCell ListCellDelegate::cellOf(const QModelIndex& index, const ListCellMetrics& metrics) {
    ListCell cell;
    cell.title = index.data(Qt::DisplayRole).toString();
    cell.subtitle = index.data(SubtitleRole).toString();
    cell.isFavorite = index.data(FavoriteRole).toBool();
    cell.inInstallQueue = index.data(QueuedRole).toBool();
    cell.isInstalled = index.data(InstalledRole).toBool();
    cell.selected = index.data(SelectedRole).toBool();
    cell.keyboardSelected = index.data(KeyboardSelectedRole).toBool();
    const QVariant glyph = index.data(LeadingGlyphRole);
    // A row without a glyph keeps `leading` empty, and paintCell then leaves the slot blank. The
    // slot still takes its room, so titles stay in line.
    if (glyph.isValid()) cell.leading = glyphLeading(glyph.toUInt(), metrics);
    return cell;
}

QRect ListCellDelegate::leadingRect(const QRect& row, const ListCellMetrics& metrics) {
    return QRect(row.left() + metrics.leadingLeft, row.top() + (row.height() - metrics.leadingSide) / 2,
                 metrics.leadingSide, metrics.leadingSide);
}

namespace {

// The left edge of a mark's blank: from the right, the margin, installed, a gap, queued, a gap,
// favourite.
int blankLeft(const QRect& row, int column, const ListCellMetrics& metrics) {
    // With a row ending at 400, a right margin of 10, blanks of 40 and gaps of 5, installed starts
    // at 350, queued at 305 and favourite at 260. The places are fixed: a mark that is absent does
    // not shift the others.
    int left = row.right() + 1 - metrics.markRight - metrics.markBlanks[2];
    for (int c = 1; c >= column; --c) left -= metrics.markGaps[c] + metrics.markBlanks[c];
    return left;
}

}  // namespace

QRect ListCellDelegate::markRect(const QRect& row, int column, const ListCellMetrics& metrics) {
    const int size = metrics.markSizes[column];
    // The mark is centred in its blank: size 24 in a blank of 40 starts 8 in.
    const int left = blankLeft(row, column, metrics) + (metrics.markBlanks[column] - size) / 2;
    const int top = metrics.marksOnBottom ? row.bottom() + 1 - size : row.top() + (row.height() - size) / 2;
    return QRect(left, top, size, size);
}

bool ListCellDelegate::showsMarks(const ListCell& cell, const ListCellMetrics& metrics) {
    return !metrics.marksNeedKeyboard || cell.keyboardSelected;
}

// Paints in layers: page background, selection, leading picture, marks, then text in the room that
// is left. The view's painter is shared with other rows, so it is saved first and must be restored
// on both ways out.
void ListCellDelegate::paintCell(QPainter& painter, const QRect& row, const ListCell& cell,
                                 const ListCellMetrics& metrics) {
    const auto& colours = drovikColors();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The selection veils the page's background, whatever the view paints behind the rows.
    if (metrics.pageBackground) painter.fillRect(row, colours.mainBackgroundColor());
    if (cell.selected) painter.fillRect(row, colours.listSelectedColor());
    if (cell.leading) cell.leading(painter, leadingRect(row, metrics));

    const bool marked = showsMarks(cell, metrics);
    if (marked) {
        // The order favourite, queued, installed is also the column order of the glyphs and of the
        // mark arrays in the metrics; they have to change together.
        const bool marks[] = {cell.isFavorite, cell.inInstallQueue, cell.isInstalled};
        constexpr char32_t glyphs[] = {0xE81C, 0xE814, 0xE828};
        for (int column = 0; column < 3; ++column) {
            if (marks[column]) {
                paintGlyph(painter, IconFont::drovikAppIcons, glyphs[column], markRect(row, column, metrics),
                           colours.listIconColor());
            }
        }
    }

    // A title or subtitle too long for its room shrinks to three quarters of its size before it
    // is elided.
    const auto drawLine = [&painter](const QRectF& box, const QString& text, const QFont& font) {
        // fitLines may choose a smaller font, so the font it returns is the one to draw with.
        // value(0) gives an empty string if there is no line.
        const FittedLines fitted = fitLines(text, font, box.width());
        painter.setFont(fitted.font);
        painter.drawText(box, Qt::AlignLeft | Qt::AlignVCenter, fitted.lines.value(0));
    };
    const int textLeft = leadingRect(row, metrics).right() + 1;
    // The text runs up to the first mark that shows; the blanks of the others are free room.
    int firstMark = 3;
    if (marked) {
        const bool marks[] = {cell.isFavorite, cell.inInstallQueue, cell.isInstalled};
        // Runs from right to left, so the last assignment is the leftmost mark that shows. Queued
        // and installed together give 1; no marks leave 3, and the text then runs to the right
        // margin.
        for (int column = 2; column >= 0; --column) {
            if (marks[column]) firstMark = column;
        }
    }
    const int textRight = firstMark < 3 ? blankLeft(row, firstMark, metrics) - metrics.textToMarks
                                        : row.right() + 1 - metrics.markRight;
    // In a very narrow row the marks may begin left of the text, which would make the width
    // negative.
    const int textWidth = std::max(0, textRight - textLeft);
    const QFont titleFont = appFont(metrics.titleFace, metrics.titleSize, metrics.titleSpacing);
    const QFontMetrics titleMetrics(titleFont);
    painter.setPen(colours.textColor());
    if (!cell.subtitleLine) {
        drawLine(QRectF(textLeft, row.top(), textWidth, row.height()), cell.title, titleFont);
        painter.restore();
        return;
    }
    const QFont subtitleFont = appFont(FontFace::regular, metrics.subtitleSize, metrics.subtitleSpacing);
    const QFontMetrics subtitleMetrics(subtitleFont);
    const int blockHeight = metrics.textBlockHeight > 0 ? metrics.textBlockHeight
                                                        : titleMetrics.height() + subtitleMetrics.height();
    // The block is centred in the row, with the title at its top and the subtitle at its bottom.
    // In a row of 70 with a block of 50, a title 24 high covers 10 to 34 and a subtitle 18 high
    // covers 42 to 60; a larger block widens the gap between them.
    const int top = row.top() + (row.height() - blockHeight) / 2;
    drawLine(QRectF(textLeft, top, textWidth, titleMetrics.height()), cell.title, titleFont);
    painter.setPen(withAlphaF(colours.textColor(), metrics.subtitleOpacity));
    drawLine(QRectF(textLeft, top + blockHeight - subtitleMetrics.height(), textWidth, subtitleMetrics.height()),
             cell.subtitle, subtitleFont);
    painter.restore();
}

void ListCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const {
    paintCell(*painter, option.rect, cellOf(index, metrics_), metrics_);
}

QSize ListCellDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    return {option.rect.width(), metrics_.rowHeight};
}

// --- network image -------------------------------------------------------------------------

NetworkImage::NetworkImage(std::string url, QSize size, double cornerRadius, QWidget* parent)
    : QWidget(parent), url_(std::move(url)), radius_(cornerRadius) {
    setObjectName("networkImage");
    setFixedSize(size);
    // A picture already in the cache is there for the first paint, and no request is started.
    if (auto image = cached(url_)) {
        image_ = *image;
        return;
    }
    // The download can outlive the widget, so the coroutine gets its own copies of the address and
    // the token, and a QPointer that turns null when the widget is destroyed.
    services::detach(services::launch(
        [self = QPointer<NetworkImage>(this), url = url_, token = token_]() -> services::Task<> {
            QImage image;
            bool failed = false;
            try {
                const auto response =
                    co_await services::HttpClient().get(url, token, kImageBodyLimit);
                // A body that arrived but cannot be decoded counts as failed, like a request that
                // threw. Failures are not cached, so the next widget with the same address tries
                // again.
                failed = !image.loadFromData(response.body);
            } catch (const services::Cancelled&) {
                co_return;  // the widget has gone
            } catch (const std::exception&) {
                failed = true;
            }
            if (!failed) {
                // The cache gets its own QImage object, as it may delete it at once when the cost
                // is over the limit, while this widget still shows its copy. The cost is in KiB:
                // 1,440,000 decoded bytes count as 1406, and a tiny image counts as 1 so that it
                // is not free.
                imageCache().insert(QString::fromStdString(url), new QImage(image),
                                    std::max<qsizetype>(1, image.sizeInBytes() / 1024));
            }
            // Tested after the insert, so a finished download still serves later widgets when this
            // one has gone. From here on the members may be touched.
            if (!self) co_return;
            self->image_ = image;
            self->failed_ = failed;
            self->update();
        }));
}

NetworkImage::~NetworkImage() {
    // Ends a download still running; the coroutine then leaves through its Cancelled branch
    // without touching the widget.
    token_.cancel();
}

std::optional<QImage> NetworkImage::cached(const std::string& url) {
    // Returns a copy, as the cache's own object can be removed by a later insert. QImage shares
    // its pixels, so the copy is cheap.
    if (const QImage* image = imageCache().object(QString::fromStdString(url))) return *image;
    return std::nullopt;
}

void NetworkImage::clearCache() {
    // Widgets already showing a picture hold their own copy and keep it; new ones download again.
    imageCache().clear();
}

void NetworkImage::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()), radius_, radius_);
    painter.setClipPath(clip);
    if (image_.isNull()) {
        // Loading or failed: the empty place keeps its size.
        painter.fillRect(rect(), drovikColors().listBorderColor());
        return;
    }
    // The picture covers the whole place and the overflow is cut by the clip. An image of 300 x
    // 200 in 168 x 168 is scaled to 252 x 168 and drawn from x -42.
    const QSizeF scaled = QSizeF(image_.size()).scaled(size(), Qt::KeepAspectRatioByExpanding);
    const QRectF target(QPointF((width() - scaled.width()) / 2, (height() - scaled.height()) / 2), scaled);
    painter.drawImage(target, image_);
}

// --- buttons -------------------------------------------------------------------------------

PaintedButton::PaintedButton(Painter painter, QWidget* parent)
    : QAbstractButton(parent), painter_(std::move(painter)) {
    setCursor(Qt::PointingHandCursor);
    // The button does not take the keyboard focus itself when it is clicked.
    setFocusPolicy(Qt::NoFocus);
}

void PaintedButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The painter function is called without a test, so it must not be empty. Its last argument
    // tells whether the pointer is over the button.
    painter_(painter, rect(), underMouse());
}

PaintedButton* stripBackButton(std::function<QColor()> tint, QWidget* parent) {
    return new PaintedButton(
        [tint = std::move(tint)](QPainter& painter, const QRect& box, bool) {
            // The chevron is a square flush with the right edge: in a strip 40 high it is 32 wide
            // with 4 above and below. The tint is asked for at each paint.
            const double side = box.height() * 0.8;
            const QRectF chevron(box.right() + 1 - side, box.top() + (box.height() - side) / 2, side, side);
            paintAsset(painter, "assets/images/chevron_backward.svg", chevron, tint());
        },
        parent);
}

QString keyboardTileName(const QString& text, const model::MyKeyboardItem& keyboard) {
    if (!text.isEmpty()) return text;
    const auto modelName = model::info(keyboard.instrument).modelName;
    QString name = QString::fromUtf8(modelName.data(), static_cast<qsizetype>(modelName.size()));
    // The serial number tells apart two keyboards of one model; without it the name is the model
    // alone, with no trailing dash.
    if (!keyboard.serialNumber.empty()) name += "-" + QString::fromStdString(keyboard.serialNumber);
    return name;
}

std::string_view framePicture(model::ConnectType type) {
    // USB is the one type tested, so another value than usb gets the Wi-Fi frame.
    return type == model::ConnectType::usb ? "assets/images/keyboard_connecting_usb.svg"
                                           : "assets/images/keyboard_connecting_wifi.svg";
}

// --- builders ------------------------------------------------------------------------------

namespace {
// The line in the middle of a heading bar that the title and the button stand on, and how far
// the title stands in from the bar's left edge (as the pages' other headings do).
constexpr int kHeadlineBarHeight = 64;
constexpr int kHeadlineInset = 16;
}  // namespace

// The leading part takes the stretch, which pushes the button to the right edge. The bar takes
// over `icon` and `button` as children when they are added, so the caller must not delete them.
QWidget* CommonDesktopWidgets::headline(const QString& title, QWidget* button, QWidget* icon) {
    auto* bar = new Band([] { return drovikColors().listInformationLineColor(); });
    bar->setObjectName("headline");
    bar->setFixedHeight(kHeadlineBarHeight);
    bar->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* layout = new QHBoxLayout(bar);
    layout->setObjectName("headline.layout");
    // The bar's action (CLEAR, a link) keeps the title's inset from the right edge.
    layout->setContentsMargins(kHeadlineInset, 0, kHeadlineInset, 0);
    layout->setSpacing(0);

    auto* left = new QWidget(bar);
    left->setObjectName("headline.leading");
    auto* leftLayout = new QHBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->setSpacing(0);
    if (icon) {
        leftLayout->addSpacing(2);
        leftLayout->addWidget(icon, 0, Qt::AlignVCenter);
        leftLayout->addSpacing(8);
    }
    auto* text = new PaletteText(title, appFont(FontFace::light, 20, 2.4), &textColor, 1.0, left);
    text->setObjectName("headline.title");
    // The title is as high as the bar, its line on the bar's middle as the links' and CLEAR's; a
    // long title takes a second line about the same middle.
    text->setFixedHeight(kHeadlineBarHeight);
    text->setMaxLines(2);
    text->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    leftLayout->addWidget(text, 1, Qt::AlignVCenter);
    // The effect sits on the leading part, so icon and title are dimmed together while the button
    // keeps full strength.
    auto* seventy = new QGraphicsOpacityEffect(left);
    seventy->setOpacity(0.7);
    left->setGraphicsEffect(seventy);

    layout->addWidget(left, 1, Qt::AlignVCenter);
    if (button) layout->addWidget(button, 0, Qt::AlignVCenter);
    return bar;
}

QWidget* CommonDesktopWidgets::asyncWrapView(const services::AsyncValue<std::vector<QString>>& items,
                                             const ItemBuilder& itemBuilder) {
    auto* area = new QWidget;
    area->setObjectName("asyncWrapView");
    area->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // Loading is tested before the value, so a list being reloaded shows the spinner.
    if (items.isLoading()) return spinnerBox(area);
    const auto* list = items.valueOrNull();
    if (!list) return area;  // a failed list shows nothing
    auto* flow = new FlowLayout(area, 12, 12);
    for (int index = 0; index < static_cast<int>(list->size()); ++index) {
        // The builder may return null to leave an entry out; the items after it close up, since
        // the layout gets no placeholder.
        if (QWidget* item = itemBuilder(index, *list)) flow->addWidget(item);
    }
    return area;
}

QWidget* CommonDesktopWidgets::packInfoView(PackCallback onPack,
                                            std::shared_ptr<services::PreviewPlayerPart> previewPlayer,
                                            const services::AsyncValue<services::PackMap>& packs) {
    auto* view = new QWidget;
    view->setObjectName("packInfoView");
    auto* layout = new QVBoxLayout(view);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto box = [] {
        auto* box = new QWidget;
        box->setFixedHeight(230);
        box->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        return box;
    };
    // Loading and error return early, as the code below dereferences the value without a further
    // test. The three states use the same height of 230, so one box, one message and one entry
    // take equal room.
    if (packs.isLoading()) {
        layout->addWidget(spinnerBox(box()));
        return view;
    }
    if (packs.hasError()) {
        auto* message = new PaletteText(QString::fromStdString(packs.errorMessage()),
                                        appFont(FontFace::regular, 14), &textColor);
        message->setObjectName("packInfoView.error");
        message->setAlignment(Qt::AlignCenter);
        message->setFixedHeight(230);
        layout->addWidget(message);
        return view;
    }
    const auto& map = *packs.valueOrNull();
    for (std::size_t i = 0; i < map.size(); ++i) {
        const auto& [pack, items] = map[i];
        auto* entry = new PaintedButton([](QPainter& painter, const QRect& box, bool) {
            // In an entry 400 wide the chevron covers x 368 to 380, leaving 20 to the right edge.
            const QRect chevron(box.right() + 1 - 20 - 12, box.center().y() - 6, 12, 12);
            paintGlyph(painter, IconFont::drovikAppIcons2, 0xE80E, chevron, QColor(Qt::gray));
        });
        entry->setObjectName(QStringLiteral("packInfoView.entry%1").arg(i));
        entry->setFixedHeight(230);
        entry->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        auto* column = new QVBoxLayout(entry);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(8);
        column->addStretch();
        auto* image = new NetworkImage(pack.imageDownloadfile, QSize(168, 168), 10, entry);
        column->addWidget(image, 0, Qt::AlignHCenter);
        auto* name = new PaletteText(QString::fromStdString(pack.productname),
                                     appFont(FontFace::regular, 20), &textColor, 1.0, entry);
        name->setObjectName("packInfoView.name");
        name->setAlignment(Qt::AlignCenter);
        column->addWidget(name);
        column->addStretch();
        QObject::connect(entry, &QAbstractButton::clicked, entry,
                         [onPack, previewPlayer, pack = pack, items = items] {
                             if (onPack) onPack(pack, items);
                             services::analytics().log("showPack_noParam");
                             if (previewPlayer) previewPlayer->stop();
                         });
        layout->addWidget(entry);
        // A divider goes between entries, not after the last: three packs give two dividers.
        if (i + 1 < map.size()) {
            layout->addWidget(new Divider);
        }
    }
    return view;
}

QWidget* CommonDesktopWidgets::keyboardView(std::optional<model::ConnectType> connectType,
                                            const QString& text, const model::MyKeyboardItem& keyboard,
                                            std::function<void()> onTap, bool selected,
                                            KeyboardViewOptions options) {
    // The tile has no parent yet, so in edit mode its delete button is still cut at the tile's
    // edge until the tile is put into one.
    return new KeyboardTile(connectType, text, keyboard, std::move(onTap), selected,
                            std::move(options));
}

// The margin a container must leave around a tile so that the delete button is not cut. The button
// lies at (304, -3) with side 30 in a tile of 328 x 212, so it stands out 3 at the top and 304 +
// 30 - 328 = 6 at the right; the other two sides are inside and give 0.
QMargins CommonDesktopWidgets::keyboardViewOverhang() {
    const QSize tile = KeyboardTile::kSize;
    const QRect trash = alignedRect(tile, kTrashButtonSize, KeyboardTile::kTrashAlignment);
    return {std::max(0, -trash.left()), std::max(0, -trash.top()), std::max(0, trash.right() + 1 - tile.width()),
            std::max(0, trash.bottom() + 1 - tile.height())};
}

QAbstractButton* CommonDesktopWidgets::trashButton(std::function<void()> onPressed,
                                                   QPointF alignment, QWidget* parent) {
    auto* button = new PaintedButton(
        [](QPainter& painter, const QRect& box, bool) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(drovikColors().appBarBackgroundColor());
            painter.drawEllipse(QRectF(box));
            // The glyph scaled to fit inside the circle.
            const QRectF glyph = QRectF(box).adjusted(6, 6, -6, -6);
            paintGlyph(painter, IconFont::drovikAppIcons2, 0xE80B, glyph,
                       drovikColors().appBellColor());
        },
        parent);
    button->setObjectName("trashButton");
    button->setFixedSize(kTrashButtonSize);
    // Uses the button's size, so it has to follow setFixedSize. Without a parent the button is
    // left for the caller to place, and with one it is placed once and does not follow later
    // resizing.
    if (parent) button->setGeometry(alignedRect(parent->size(), button->size(), alignment));
    QObject::connect(button, &QAbstractButton::clicked, button, [onPressed = std::move(onPressed)] {
        if (onPressed) onPressed();
    });
    return button;
}

// --- radio button --------------------------------------------------------------------------

CustomRadioButton::CustomRadioButton(int value, int groupValue, std::function<void(int)> onChanged,
                                     QWidget* parent)
    : QAbstractButton(parent), value_(value), groupValue_(groupValue), onChanged_(std::move(onChanged)) {
    setObjectName(QStringLiteral("radioButton.%1").arg(value));
    setFixedSize(40, 40);
    setCursor(Qt::PointingHandCursor);
    // A click just reports the value; the picture does not change until the owner calls
    // setGroupValue. The owner has to do that for the other buttons of the group too, as they do
    // not know of one another.
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (onChanged_) onChanged_(value_);
    });
}

void CustomRadioButton::setGroupValue(int groupValue) {
    groupValue_ = groupValue;
    update();
}

void CustomRadioButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The picture of 24 is centred in the 40 x 40 button, so the clickable area reaches 8 beyond
    // it on each side.
    const QRectF picture(8, 8, 24, 24);
    if (value_ == groupValue_) {
        paintAsset(painter, "assets/images/radio_button_active.svg", picture);
    } else {
        paintAsset(painter, "assets/images/radio_button_inactive.svg", picture, textColor());
    }
}

}  // namespace app::widgets
