#include "app/compact/mobile_screen.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QPainter>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "app/compact/units.h"
#include "app/l10n/l10n.h"
#include "app/widgets/drovik_colors.h"
#include "app/widgets/fonts.h"
#include "app/widgets/popups.h"

namespace app::compact {

namespace {

l10n::Key tabTitle(Screen tab) {
    switch (tab) {
        case Screen::favorites:
            return l10n::Key::favorites;
        case Screen::installQueue:
            return l10n::Key::installQueue;
        case Screen::history:
            return l10n::Key::history;
        case Screen::menu:
            return l10n::Key::menu;
        default:
            return l10n::Key::home;
    }
}

}  // namespace

// A tab of the row: its title, full when chosen and at half opacity otherwise.
class MobileScreen::TabButton : public QAbstractButton {
public:
    TabButton(Screen tab, QWidget* parent) : QAbstractButton(parent), tab_(tab) {
        setObjectName("compact.tab." + qName(tab));
        setCheckable(true);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const auto& colors = widgets::drovikColors();
        painter.fillRect(rect(), colors.mainBackgroundColor());
        painter.fillRect(QRect(0, 0, width(), 1), colors.dividerColor());
        QColor color = colors.textColor();
        if (!isChecked()) color.setAlphaF(color.alphaF() * 0.5);
        painter.setPen(color);
        painter.setFont(
            widgets::appFont(widgets::FontFace::regular, Units::of(this).font(11), 0.5));
        painter.drawText(rect(), Qt::AlignCenter,
                         widgets::textsOf(this).text(tabTitle(tab_)).toUpper());
    }

private:
    Screen tab_;
};

MobileScreen::MobileScreen(services::ProviderContainer& container, QWidget* parent)
    : QWidget(parent) {
    setObjectName("compact.mobileScreen");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* pages = new QStackedWidget;
    pages->setObjectName("compact.mobileScreen.pages");
    tabRow_ = new QWidget;
    tabRow_->setObjectName("compact.tabBar");
    auto* row = new QHBoxLayout(tabRow_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    for (const Screen tab : kTabs) {
        auto* stack = new PageStack;
        stack->setObjectName("compact.tabStack." + qName(tab));
        stack->push(makeScreen(tab, container));
        pages->addWidget(stack);
        stacks_.push_back(stack);
        auto* button = new TabButton(tab, tabRow_);
        const int index = static_cast<int>(buttons_.size());
        connect(button, &QAbstractButton::clicked, this, [this, index] { selectTab(index); });
        row->addWidget(button);
        buttons_.push_back(button);
    }
    layout->addWidget(pages, 1);
    layout->addWidget(tabRow_);
    selectTab(0);
}

void MobileScreen::selectTab(int index) {
    if (index < 0 || index >= static_cast<int>(stacks_.size())) return;
    current_ = index;
    static_cast<QStackedWidget*>(stacks_[0]->parentWidget())->setCurrentIndex(index);
    for (std::size_t i = 0; i < buttons_.size(); ++i)
        buttons_[i]->setChecked(static_cast<int>(i) == index);
}

void MobileScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    tabRow_->setFixedHeight(Units::of(this).px(kTabRowHeight));
}

}  // namespace app::compact
