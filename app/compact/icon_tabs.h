#pragma once

// The compact tab rows: tabs of an icon and a label, the chosen one in full with an indicator
// line under it, the others at half opacity, in a row that scrolls sideways when it does not fit;
// a tab that the row's edge cuts fades out towards that edge.
// Every tap is reported, also on the tab already chosen: the pages stop the preview either way.

#include <QAbstractButton>
#include <QPainter>
#include <QScrollArea>
#include <functional>
#include <utility>
#include <vector>

#include "app/l10n/l10n.h"
#include "app/model/content_type.h"
#include "app/widgets/fonts.h"
#include "app/widgets/icons.h"

namespace app::compact {

// The glyph of DrovikAppIcons before a content type's tab label; a pack has none
// (std::invalid_argument).
char32_t contentTabGlyph(model::ContentType type);
// "style", "voice", "multipad", "song", "pack": the type in object names.
QString contentTypeName(model::ContentType type);

struct IconTab {
    QString objectName;
    char32_t glyph;  // 0: a label alone
    std::function<QString(const l10n::L10n&)> label;
};

// Lengths in design units.
struct IconTabMetrics {
    double height = 50;
    double start = 0;   // before the first tab
    double inset = 16;  // inside a tab at either side
    double iconSize = 18;
    double iconToLabel = 8;
    double fontSize = 16;
    widgets::FontFace face = widgets::FontFace::regular;
    double letterSpacing = 1.0;
    widgets::IconFont iconFont = widgets::IconFont::drovikAppIcons;
};

class IconTabButton : public QAbstractButton {
public:
    IconTabButton(IconTab tab, const IconTabMetrics& metrics, QWidget* parent = nullptr);

    QString label() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void paintTab(QPainter& painter) const;
    // The part of the tab that the row shows, from its left edge to its right one.
    std::pair<int, int> shownSpan() const;

    IconTab tab_;
    const IconTabMetrics& metrics_;  // the row's
};

class IconTabRow : public QScrollArea {
public:
    IconTabRow(const QString& name, std::vector<IconTab> tabs, std::function<void(int)> onTapped,
               IconTabMetrics metrics = {}, QWidget* parent = nullptr);

    int current() const { return current_; }
    // Marks the tab chosen and scrolls it into view; reports nothing.
    void setCurrent(int index);
    int count() const { return static_cast<int>(buttons_.size()); }
    IconTabButton* button(int index) const { return buttons_.at(static_cast<std::size_t>(index)); }
    // Sizes the tabs for the units of the window; the owner calls it when the window changes.
    void layOut();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    IconTabMetrics metrics_;
    double designInset_;  // the inset that metrics_ narrows where the row's edge cuts a tab
    std::function<void(int)> onTapped_;
    std::vector<IconTabButton*> buttons_;
    int current_ = 0;
};

}  // namespace app::compact
