/*
 * Shows the selected saved keyboard and the stored interests in a side panel, and reports a
 * clicked interest to its owner. A change of the saved keyboards or of the selected or connected
 * instrument rebuilds the whole content, while a change of the chosen interest only marks the
 * existing items anew. Each build starts fresh reads of both stored lists, which fill their grids
 * later. Such a read can outlast its grid or the panel, so it carries a QPointer to the one and a
 * cancellation token for the other.
 */
#include "app/desktop/interests_panel.h"

#include <QGridLayout>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include "app/desktop/home_parts.h"
#include "app/desktop/selected_menu.h"
#include "app/services/keyboard_selection.h"
#include "app/services/preferences.h"
#include "app/services/search_lists.h"
#include "app/widgets/common_widgets.h"
#include "app/widgets/drovik_colors.h"
#include "app/widgets/fonts.h"
#include "app/widgets/icons.h"

namespace app::desktop {

using services::SearchAttribute;
using widgets::drovikColors;
using widgets::DrovikAppMenu;

namespace {


// One stored interest: a marker bar at the left and the text centred, 168 x 40.
class InterestItem : public QAbstractButton {
public:
    InterestItem(QString text, QWidget* parent = nullptr) : QAbstractButton(parent) {
        setText(std::move(text));
        setFixedSize(168, 40);
        setCursor(Qt::PointingHandCursor);
    }
    void setSelected(bool selected) {
        if (selected_ == selected) return;
        selected_ = selected;
        update();
    }
    bool isSelected() const { return selected_; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const auto& colours = drovikColors();
        painter.setPen(QPen(selected_ ? colours.dividerColor() : colours.cancelButtonBorderColor(), 1));
        painter.setBrush(selected_ ? colours.advancedButtonSelectedColor()
                                   : colours.advancedButtonBackgroundColor());
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 5, 5);
        painter.setPen(Qt::NoPen);
        painter.setBrush(selected_ ? QColor::fromRgba(kBlue) : colours.appBarPageInvisibleColor());
        painter.drawRoundedRect(QRectF(6, 8, 4, height() - 16), 1, 1);
        QColor label = colours.textColor();
        label.setAlphaF(label.alphaF() * (selected_ ? 1.0 : 0.7));
        painter.setPen(label);
        painter.setFont(widgets::appFont(widgets::FontFace::regular, 14, 1.4));
        // Leaves 168 - 14 - 4 = 150 for the label, to the right of the bar that ends at x 10; a
        // longer text is cut with an ellipsis.
        const QRect textBox = rect().adjusted(14, 0, -4, 0);
        painter.drawText(textBox, Qt::AlignCenter,
                         painter.fontMetrics().elidedText(text(), Qt::ElideRight, textBox.width()));
    }

private:
    bool selected_ = false;
};

// A headline whose title follows the language.
QWidget* keyedHeadline(l10n::Key key, QWidget* button = nullptr) {
    auto* bar = widgets::CommonDesktopWidgets::headline(QString(), button);
    // The title is found by object name and type, so headline() must go on giving a PaletteText
    // named "headline.title"; the language callback writes through this pointer.
    auto* title = dynamic_cast<widgets::PaletteText*>(bar->findChild<QWidget*>("headline.title"));
    followTexts(bar, [title, key](const l10n::L10n& texts) { title->setText(texts.text(key)); });
    return bar;
}

}  // namespace

// Gives the first match, or null when nothing is selected or the selected instrument is not among
// the saved ones. Null entries are passed over. The result shares ownership, so it stays valid if
// the list changes.
std::shared_ptr<model::MyKeyboardItem> selectedSavedKeyboard(
    const std::optional<model::SelectedInstrument>& selected,
    const std::vector<std::shared_ptr<model::MyKeyboardItem>>& saved) {
    if (!selected) return nullptr;
    for (const auto& item : saved) {
        if (item && selected->compare(item->instrument, item->serialNumber)) return item;
    }
    return nullptr;
}

DesktopInterestsPanel::DesktopInterestsPanel(services::ProviderContainer& container,
                                             OnInterest onInterest, QWidget* parent)
    : QWidget(parent), container_(container), onInterest_(std::move(onInterest)) {
    setObjectName("interests");
    setFixedWidth(390);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea;
    scroll->setObjectName("interests.scroll");
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    thinScrollBars(scroll);
    // A window too low for the panel's content (the minimum) shows the bar beside it: the panel
    // widens by the bar, so that the content keeps its width.
    connect(scroll->verticalScrollBar(), &QScrollBar::rangeChanged, this, [this, scroll](int low, int high) {
        // The bar takes its width out of the scroll area, so it is added to the 390 while there is
        // a range to scroll and taken off again when there is none.
        setFixedWidth(390 + (high > low ? scroll->verticalScrollBar()->sizeHint().width() : 0));
        if (parentWidget()) resize(width(), height());
    });
    column->addWidget(scroll);
    content_ = new QWidget;
    content_->setAutoFillBackground(false);
    new QVBoxLayout(content_);
    content_->layout()->setContentsMargins(16, 0, 16, 24);
    content_->layout()->setSpacing(0);
    scroll->setWidget(content_);
    content_->setAutoFillBackground(false);  // setWidget turned it on; the panel paints

    // The parameter is generic because one callback serves three providers; its value is ignored,
    // as the rebuild reads the container itself.
    const auto rebuild = [this](const auto&) { build(); };
    watches_.push_back(container_.listen(services::myKeyboardsListProvider, rebuild));
    watches_.push_back(container_.listen(services::selectedInstrumentProvider, rebuild));
    watches_.push_back(container_.listen(services::connectedInstrumentProvider, rebuild));
    watches_.push_back(container_.listen(services::selectedInterestsButtonProvider,
                                         [this](const std::optional<std::string>& chosen) {
        // The search also finds buttons that are not interests, hence the cast. Marks go by text
        // alone, so a text that stands in both lists is marked in both; no choice clears them all.
        for (auto* child : content_->findChildren<QAbstractButton*>()) {
            auto* item = dynamic_cast<InterestItem*>(child);
            if (item) item->setSelected(chosen && item->text() == QString::fromStdString(*chosen));
        }
    }));
    build();
}

// Reads still under way hold a plain pointer to this panel and test the token before using it, so
// the cancelling here must stay.
DesktopInterestsPanel::~DesktopInterestsPanel() { gone_.cancel(); }

void DesktopInterestsPanel::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(rect(), drovikColors().contentsModal());
}

void DesktopInterestsPanel::build() {
    auto* layout = static_cast<QVBoxLayout*>(content_->layout());
    // takeAt hands over the item, which has to be deleted here; that does not delete its widget.
    // The stretch at the end is an item without one.
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* old = item->widget()) {
            old->hide();
            // Without a parent the old widgets drop out of the findChildren search at once.
            // deleteLater waits for the event loop, so a rebuild set off by a click does not
            // destroy the button still handling it.
            old->setParent(nullptr);
            old->deleteLater();
        }
        delete item;
    }
    auto& container = container_;
    // Shared by the painter and the language callback, so the text lives as long as either of
    // them.
    auto linkText = std::make_shared<QString>();
    auto* link = new widgets::PaintedButton([linkText](QPainter& painter, const QRect& box, bool) {
        painter.setPen(drovikColors().textColor());
        painter.setFont(widgets::appFont(widgets::FontFace::regular, 14, 1.4));
        painter.drawText(box.adjusted(0, 0, -24, 0), Qt::AlignRight | Qt::AlignVCenter, *linkText);
    });
    link->setObjectName("interests.keyboardList");
    link->setFixedSize(180, 40);
    followTexts(link, [link, linkText](const l10n::L10n& texts) {
        *linkText = texts.keyboardList();
        link->update();
    });
    QObject::connect(link, &QAbstractButton::clicked, link, [&container] {
        container.notifier(selectedMenuProvider)->selectedMenu(DrovikAppMenu::myKeyboard);
    });
    layout->addWidget(keyedHeadline(l10n::Key::myKeyboard, link));
    layout->addWidget(keyboardArea());
    layout->addWidget(keyedHeadline(l10n::Key::categoriesOfInterest));
    layout->addWidget(interestGrid(SearchAttribute::categories, "interests.categories"));
    layout->addWidget(keyedHeadline(l10n::Key::areaOfInterest));
    layout->addWidget(interestGrid(SearchAttribute::area, "interests.areas"));
    layout->addStretch();
}

QWidget* DesktopInterestsPanel::keyboardArea() {
    auto& container = container_;
    const auto toKeyboards = [&container] {
        container.notifier(selectedMenuProvider)->selectedMenu(DrovikAppMenu::myKeyboard);
    };
    auto* area = new QWidget;
    area->setObjectName("interests.keyboard");
    // 358 is the panel's 390 less the two side margins of 16.
    area->setFixedSize(358, 246);
    auto* layout = new QVBoxLayout(area);
    layout->setAlignment(Qt::AlignCenter);
    const auto saved = selectedSavedKeyboard(container_.read(services::selectedInstrumentProvider),
                                             container_.read(services::myKeyboardsListProvider));
    if (saved) {
        const auto& connected = container_.read(services::connectedInstrumentProvider);
        std::optional<model::ConnectType> connectType;
        // Instrument and serial number both have to agree: with another unit of the same
        // instrument connected, connectType stays empty.
        if (connected && connected->instrument == saved->instrument &&
            connected->serialNumber == saved->serialNumber) {
            connectType = connected->connectType;
        }
        auto* tile = widgets::CommonDesktopWidgets::keyboardView(
            connectType, QString::fromStdString(saved->userDefinedName), *saved, toKeyboards, true);
        tile->setObjectName("interests.keyboardTile");
        layout->addWidget(tile, 0, Qt::AlignCenter);
        return area;
    }
    auto label = std::make_shared<QString>();
    auto* connect = new widgets::PaintedButton([label](QPainter& painter, const QRect& box, bool) {
        painter.setRenderHint(QPainter::Antialiasing);
        const auto& colours = drovikColors();
        painter.fillRect(box, colours.connectYourKeyboardBackgroundColor());
        // The cards' ink on the same yellow: the text colour is white in dark mode.
        widgets::paintAsset(painter, "assets/images/demo_mode_icon.svg",
                            QRectF(box.center().x() - 40, box.top() + 44, 80, 64), colours.okButtonTextColor());
        painter.setPen(colours.okButtonTextColor());
        painter.setFont(widgets::appFont(widgets::FontFace::regular, 16, 1.6));
        // The icon covers 44 to 108 from the top and the label 124 to 156, within the button's
        // 195.
        painter.drawText(QRect(box.left(), box.top() + 124, box.width(), 32), Qt::AlignCenter, *label);
    });
    connect->setObjectName("interests.connectKeyboard");
    connect->setFixedSize(300, 195);
    followTexts(connect, [connect, label](const l10n::L10n& texts) {
        *label = texts.connectYourKeyboard();
        connect->update();
    });
    QObject::connect(connect, &QAbstractButton::clicked, connect, toKeyboards);
    layout->addWidget(connect, 0, Qt::AlignCenter);
    return area;
}

// Returns the grid at once; its items are added when the stored list arrives.
QWidget* DesktopInterestsPanel::interestGrid(SearchAttribute kind, const char* name) {
    auto* grid = new QWidget;
    grid->setObjectName(name);
    auto* layout = new QGridLayout(grid);
    layout->setContentsMargins(4, 16, 4, 16);
    layout->setHorizontalSpacing(14);
    layout->setVerticalSpacing(14);
    // Read again at each build; empty while it is read, and when it cannot be.
    auto reading = kind == SearchAttribute::categories ? services::getSelectedCategories()
                                                       : services::getSelectedRegions();
    // The lambda captures nothing and takes parameters instead, because a coroutine keeps its
    // parameters in its own frame. Captures would stay in the temporary lambda object, which is
    // gone after this statement while the read may still be waiting.
    services::detach([](services::Task<services::StringList> reading, QPointer<QWidget> grid,
                        DesktopInterestsPanel* panel, services::CancellationToken gone,
                        SearchAttribute kind) -> services::Task<> {
        services::StringList stored;
        try {
            stored = co_await reading;
        } catch (const std::exception&) {
            co_return;
        }
        // Tests two different ends: the panel destroyed, or the grid deleted by a rebuild while
        // the panel lives on. panel may be used only past this line.
        if (gone.isCancelled() || !grid) co_return;
        // Read after the wait, so a choice made before the items existed is marked as well.
        const auto& chosen = panel->container_.read(services::selectedInterestsButtonProvider);
        auto* layout = static_cast<QGridLayout*>(grid->layout());
        for (int i = 0; i < static_cast<int>(stored.size()); ++i) {
            const QString text = QString::fromStdString(stored[i]);
            auto* item = new InterestItem(text);
            item->setObjectName(QString("%1.%2").arg(grid->objectName()).arg(i));
            item->setSelected(chosen && *chosen == stored[i]);
            // value is a copy, as stored ends with this coroutine.
            QObject::connect(item, &QAbstractButton::clicked, item,
                             [panel, value = stored[i], kind] { panel->onInterest_(value, kind); });
            // Item 3 goes to row 1, column 1. Two items of 168 and the gap of 14 make 350, which
            // is the 358 less the grid's side margins of 4.
            layout->addWidget(item, i / 2, i % 2);
        }
    }(std::move(reading), grid, this, gone_, kind));
    return grid;
}

}  // namespace app::desktop
