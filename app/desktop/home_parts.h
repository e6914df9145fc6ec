#pragma once

// Small pieces the home page and its panels are made of: texts that follow the language, boxes
// filled with a palette entry, the switch of the advanced panel.

#include <QAbstractButton>
#include <QColor>
#include <QWidget>
#include <functional>

#include "app/l10n/l10n.h"
#include "app/services/state.h"

class QLineEdit;
class QAbstractScrollArea;

namespace app::desktop {

// The accent of the home page's switches, marks and selections.
inline constexpr QRgb kBlue = 0xFF00A3FF;
// The advanced search's glyph in the App's icon font.
inline constexpr char32_t kAdvancedGlyph = 59649;

// Calls `apply` with the texts of the widget's scope when it is first polished and again at
// every change of language, so the widget relabels in place and keeps its state.
void followTexts(QWidget* widget, std::function<void(const l10n::L10n&)> apply);

// A box filled with a colour read at each paint (a palette entry: a mode change shows).
class FilledBox : public QWidget {
public:
    explicit FilledBox(std::function<QColor()> colour, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::function<QColor()> colour_;
};

// A picture of the App's artwork drawn to fill the widget, tinted with a colour read at each
// paint.
class AssetPicture : public QWidget {
public:
    AssetPicture(const char* asset, std::function<QColor()> tint, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const char* asset_;
    std::function<QColor()> tint_;
};

// Gives a line edit the palette's text colour (its hint at half of it) on a clear background,
// and again at every change of colour mode for as long as the edit lives.
void followColours(services::ProviderContainer& container, QLineEdit* edit, bool border);

// A thin scroll bar for the panels' scroll areas, in either colour mode.
void thinScrollBars(QAbstractScrollArea* area);

// A 1-pixel line in the divider colour: vertical (1 wide) or horizontal (1 high).
QWidget* homeDivider(Qt::Orientation orientation, QWidget* parent = nullptr);

// A 51 x 31 on/off switch: the opaque blue track when on, switchTrackColor when off.
class ToggleSwitch : public QAbstractButton {
public:
    explicit ToggleSwitch(bool on, QWidget* parent = nullptr);
    QSize sizeHint() const override { return {51, 31}; }

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace app::desktop
