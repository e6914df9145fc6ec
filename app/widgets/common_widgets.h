#pragma once

// The builders that the desktop pages share: the heading bar, the chip area, the content row
// (a delegate that paints each row of a list view), the list of packs holding an item, the
// keyboard tile with its delete button, the connection frame, and the radio button. Each reads
// its colours from the palette when it paints and keeps no state of the App's.

#include <QAbstractButton>
#include <QLayout>
#include <QLineEdit>
#include <QPointF>
#include <QStyledItemDelegate>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/model/instruments.h"
#include "app/model/pack_records.h"
#include "app/services/async_state.h"
#include "app/services/cancellation.h"
#include "app/services/pack_lookup.h"
#include "app/services/root_services.h"
#include "app/widgets/fonts.h"
#include "app/widgets/icons.h"

namespace app::widgets {

// A palette colour, read each time it is needed.
using PaletteColor = QColor (*)();

// A line of text in a face, a palette colour and an opacity, read when it paints.
class PaletteText : public QWidget {
public:
    PaletteText(QString text, QFont font, PaletteColor color, double opacity = 1.0,
                QWidget* parent = nullptr);
    void setText(QString text);
    const QString& text() const { return text_; }
    void setAlignment(Qt::Alignment alignment) { alignment_ = alignment; update(); }
    // With 2, a text too long for one line takes two where the widget is high enough for them.
    void setMaxLines(int lines) { maxLines_ = lines; update(); }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
    PaletteColor color_;
    double opacity_;
    Qt::Alignment alignment_ = Qt::AlignLeft | Qt::AlignVCenter;
    int maxLines_ = 1;
};

// The position of a child of `child` size inside `parent` size at a relative alignment: x and y
// from -1 (left, top) to 1 (right, bottom); values beyond place it past the edge.
QRect alignedRect(QSize parent, QSize child, QPointF alignment);

// A layout whose items run left to right and wrap onto further lines: `spacing` apart within a
// line, `lineSpacing` between lines. Its height follows its width.
QLayout* makeFlowLayout(QWidget* parent, int spacing, int lineSpacing);

// One content row of a result list, as the delegate paints it.
struct ListCell {
    QString title;
    QString subtitle;
    bool subtitleLine = true;  // false: the title alone, centred (a list without subtitles)
    bool isFavorite = false;
    bool inInstallQueue = false;
    bool isInstalled = false;
    bool selected = false;
    bool keyboardSelected = false;  // read only by metrics whose marks need a keyboard
    // What the square slot at the left shows (the pages' play or pause button); none: empty.
    std::function<void(QPainter&, const QRect&)> leading;
};

// How the delegate lays out and letters a row, in pixels. The defaults are the desktop's result
// rows; the compact layout gives its own (app/compact/list_cell.h).
struct ListCellMetrics {
    int rowHeight = 50;
    int leadingLeft = 4;    // the leading slot: this far from the left, leadingSide square
    int leadingSide = 50;
    int leadingGlyph = 32;  // a glyph in the leading slot
    FontFace titleFace = FontFace::regular;
    double titleSize = 16;
    double titleSpacing = 2.4;
    double subtitleSize = 12;
    double subtitleSpacing = 0.96;
    double subtitleOpacity = 0.4;
    // Title over subtitle, centred in the row: the title at the top of a block this high and the
    // subtitle at its bottom; 0: the block is the two lines' own height.
    int textBlockHeight = 0;
    // The favourite, queued and installed marks, each a glyph centred in its blank; the gaps are
    // favourite to queued and queued to installed; the installed blank ends markRight from the
    // right edge, and the text stops textToMarks before the favourite blank.
    std::array<int, 3> markSizes{20, 20, 20};
    std::array<int, 3> markBlanks{20, 20, 20};
    std::array<int, 2> markGaps{8, 8};
    int markRight = 16;
    int textToMarks = 8;
    bool marksOnBottom = false;      // standing on the row's bottom edge, else centred
    bool marksNeedKeyboard = false;  // marks and their room only while a keyboard is selected
    bool pageBackground = true;      // the row veils the page's background under the selection

    // The desktop's item lists of a detail panel: light titles, marks on the bottom edge, no
    // background but the selection's.
    static ListCellMetrics detailList();
};

// Paints content rows as its metrics say: the row's background, the leading slot, title over
// subtitle, and the favourite, queued and installed marks each in its own column (a blank where a
// flag is false). The row reacts to nothing itself; the view's owner handles taps.
class ListCellDelegate : public QStyledItemDelegate {
public:
    // The model roles the delegate reads (title is Qt::DisplayRole).
    enum Role {
        SubtitleRole = Qt::UserRole + 100,
        FavoriteRole,
        QueuedRole,
        InstalledRole,
        SelectedRole,
        KeyboardSelectedRole,  // true while a keyboard is selected; absent: none is
        LeadingGlyphRole,      // a code point of DrovikAppIcons drawn in the text colour
    };
    static constexpr int kRowHeight = 50;

    explicit ListCellDelegate(QObject* parent = nullptr) : QStyledItemDelegate(parent) {}
    explicit ListCellDelegate(ListCellMetrics metrics, QObject* parent = nullptr)
        : QStyledItemDelegate(parent), metrics_(metrics) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    const ListCellMetrics& metrics() const { return metrics_; }
    void setMetrics(const ListCellMetrics& metrics) { metrics_ = metrics; }

    static ListCell cellOf(const QModelIndex& index, const ListCellMetrics& metrics = {});
    static void paintCell(QPainter& painter, const QRect& row, const ListCell& cell,
                          const ListCellMetrics& metrics = {});
    // Where the leading slot and each mark's glyph lie in a row.
    static QRect leadingRect(const QRect& row, const ListCellMetrics& metrics = {});
    static QRect markRect(const QRect& row, int column,  // 0 favourite, 1 queued, 2 installed
                          const ListCellMetrics& metrics = {});
    // Whether a row of this cell shows the marks and keeps their room.
    static bool showsMarks(const ListCell& cell, const ListCellMetrics& metrics = {});
    // A leading slot showing a glyph of DrovikAppIcons in the text colour.
    static std::function<void(QPainter&, const QRect&)> glyphLeading(char32_t codePoint,
                                                                     const ListCellMetrics& metrics);

private:
    ListCellMetrics metrics_;
};

// A picture loaded from a URL through the App's HTTP layer, drawn to cover its box with rounded
// corners. Images are cached by URL for the process; a widget that goes cancels its request.
class NetworkImage : public QWidget {
public:
    NetworkImage(std::string url, QSize size, double cornerRadius, QWidget* parent = nullptr);
    ~NetworkImage() override;
    bool isLoaded() const { return !image_.isNull(); }
    bool hasFailed() const { return failed_; }

    // The cached image of a URL, if it was loaded in this process; and forgetting all of them.
    static std::optional<QImage> cached(const std::string& url);
    static void clearCache();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::string url_;
    double radius_;
    QImage image_;
    bool failed_ = false;
    services::CancellationToken token_;
};

using PackCallback =
    std::function<void(const model::PackDetailMetaData&, const std::vector<model::PackItem>&)>;

// A button of the App: a pressable widget whose look is painted by the caller.
class PaintedButton : public QAbstractButton {
public:
    using Painter = std::function<void(QPainter&, const QRect&, bool hovered)>;
    PaintedButton(Painter painter, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Painter painter_;
};

// The back chevron at the start of a strip: its target runs from the strip's edge over the
// strip's height, the chevron (four fifths of that height) at the target's far end. The owner
// sizes it, its strip's margin before it none.
PaintedButton* stripBackButton(std::function<QColor()> tint, QWidget* parent = nullptr);

// What the keyboard tile does in edit mode.
struct KeyboardViewOptions {
    bool editMode = false;
    std::function<void(const QString&)> onRemoveFocus;
    std::function<void(const QString&)> onSubmitName;
    std::function<void()> onTapDelete;
};

// The name line of a keyboard tile out of edit mode: the text when it is not empty, else the
// model name, "-" and the serial number, or the model name alone without a serial number.
QString keyboardTileName(const QString& text, const model::MyKeyboardItem& keyboard);

class CommonDesktopWidgets {
public:
    // A full-width bar 64 high: `icon` and the title at 70 % on the left, inset 16, `button` on
    // the right, both centred in the bar, the title in a line 40 high as the buttons' texts are.
    // Takes ownership of the controls.
    static QWidget* headline(const QString& title, QWidget* button = nullptr, QWidget* icon = nullptr);

    // Chips that run left to right and wrap, 12 apart both ways; a spinner while loading and
    // nothing after an error.
    using ItemBuilder = std::function<QWidget*(int index, const std::vector<QString>& items)>;
    static QWidget* asyncWrapView(const services::AsyncValue<std::vector<QString>>& items,
                                  const ItemBuilder& itemBuilder);

    // The packs that hold an item: a 230-high entry per pack (image, name, chevron) with a
    // divider between entries; a spinner while loading and the error's text after a failure.
    // A tap calls `onPack` with the pack and its items, logs "showPack_noParam" and stops the
    // preview player.
    static QWidget* packInfoView(PackCallback onPack,
                                 std::shared_ptr<services::PreviewPlayerPart> previewPlayer,
                                 const services::AsyncValue<services::PackMap>& packs);

    // The 328 x 212 tile of one of the user's keyboards. `text` is the name being edited (or the
    // user's name for it); `onTap`, when given, makes the picture tappable.
    static QWidget* keyboardView(std::optional<model::ConnectType> connectType, const QString& text,
                                 const model::MyKeyboardItem& keyboard, std::function<void()> onTap,
                                 bool selected, KeyboardViewOptions options = {});
    // How far the edit mode's delete button, on the tile's top-right corner, reaches past the
    // tile's edges: the room a tile's holder leaves around it.
    static QMargins keyboardViewOverhang();

    // A 30 x 30 round delete button, placed inside `parent` at the relative alignment.
    static QAbstractButton* trashButton(std::function<void()> onPressed, QPointF alignment,
                                        QWidget* parent);
};

// The frame picture around the keyboard connected now, 328 x 212.
std::string_view framePicture(model::ConnectType type);

// A 24 x 24 radio picture with a margin of 8: active when its value is the group's value. A tap
// calls the callback with its own value, also when it is already selected.
class CustomRadioButton : public QAbstractButton {
public:
    CustomRadioButton(int value, int groupValue, std::function<void(int)> onChanged,
                      QWidget* parent = nullptr);
    int value() const { return value_; }
    int groupValue() const { return groupValue_; }
    void setGroupValue(int groupValue);
    QSize sizeHint() const override { return {40, 40}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int value_;
    int groupValue_;
    std::function<void(int)> onChanged_;
};

}  // namespace app::widgets
