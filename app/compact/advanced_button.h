#pragma once

// The compact filter chip, the one chip of the advanced search panels and of the result page's
// filter row: a rounded box with a thin border holding a narrow marker bar and the label. The
// whole chip is one tap target; its owner decides what a tap changes and sets the new look.

#include <QAbstractButton>
#include <functional>

namespace app::compact {

class AdvancedButton : public QAbstractButton {
public:
    // Lengths in design units; the label is at most kMaxLabelWidth pixels, then elided.
    static constexpr double kHeight = 36;
    static constexpr double kFontSize = 14;
    static constexpr double kMarkerWidth = 4;
    static constexpr double kMarkerHeight = 20;
    static constexpr int kMaxLabelWidth = 310;

    AdvancedButton(QString label, bool isSelected, std::function<void()> onTap,
                   QWidget* parent = nullptr);

    bool isSelected() const { return selected_; }
    void setSelected(bool selected);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont labelFont() const;

    bool selected_;
};

}  // namespace app::compact
