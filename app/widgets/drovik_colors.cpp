/*
 * Keeps the one shared palette and carries a colour mode change through it.
 * AppearanceService::setMode hands the brightness to DrovikColors::setMode, which stores it and
 * tells the global notifier, and then schedules repaints if the mode differs. The notifier is null
 * until watchColourMode fetches it, so a mode set earlier reaches only the palette and is
 * published from there. The style sheet helpers write the current colours into text, which does
 * not follow a later mode change by itself.
 */
#include "app/widgets/drovik_colors.h"

#include <QApplication>
#include <QLineEdit>
#include <QString>
#include <QWidget>

namespace app::widgets {

const services::Provider<ColorModeStateNotifier> colorModeNotifierProvider{
    [](services::Ref) { return std::make_shared<ColorModeStateNotifier>(); }};

std::shared_ptr<ColorModeStateNotifier> colorModeStateNotifier;

static_assert(DrovikColors::dialogBarrierColor == 0xCC000000);
// The opacity is 0.9 as a float holds it: 255 times it falls just short of 229.5, so adding a half
// and truncating gives 229 (0xE5), where a double 0.9 gives 230.
static_assert(alphaOf(0.8999999761581421) == 0xE5);

QColor DrovikColors::byName(std::string_view name) const {
    for (const auto& entry : kPaletteEntries) {
        if (entry.name == name) return pick(entry.dark, entry.light);
    }
    // textColor is a getter without a row in the table, so the scan above cannot find it.
    if (name == "textColor") return textColor();
    return {};
}

void DrovikColors::setMode(Brightness brightness) {
    brightness_ = brightness;
    if (colorModeStateNotifier) colorModeStateNotifier->set(brightness);
}

QString cssColour(const QColor& colour) {
    return QStringLiteral("rgba(%1,%2,%3,%4)")
        .arg(colour.red())
        .arg(colour.green())
        .arg(colour.blue())
        .arg(colour.alpha());
}

QString scrollBarStyleSheet(const DrovikColors& colours) {
    // A radius of half the thickness: the bar is as round as 4 px allows.
    return QStringLiteral(
               "QScrollBar:vertical{width:4px;margin:0;border:none;border-radius:2px;background:%1}"
               "QScrollBar:horizontal{height:4px;margin:0;border:none;border-radius:2px;background:%1}"
               "QScrollBar::handle{background:%2;border-radius:2px}"
               "QScrollBar::handle:vertical{min-height:24px}"
               "QScrollBar::handle:horizontal{min-width:24px}"
               "QScrollBar::add-line,QScrollBar::sub-line{width:0;height:0;border:none;background:none}"
               "QScrollBar::add-page,QScrollBar::sub-page{background:none}")
        .arg(cssColour(colours.listBorderColor()), cssColour(colours.tabLabelColor()));
}

void applyBoxedFieldStyle(QLineEdit* field) {
    const DrovikColors& colours = drovikColors();
    const QString sheet = QStringLiteral(
                              "QLineEdit{background:transparent;border:none;color:%1;"
                              "selection-background-color:%2;selection-color:%1}")
                              .arg(cssColour(colours.tabLabelColor()), cssColour(colours.listSelectedColor()));
    // Setting a style sheet restyles the field and can ask for another repaint, so an
    // unconditional call from a paint could keep the field painting.
    if (field->styleSheet() != sheet) field->setStyleSheet(sheet);
}

DrovikColors& drovikColors() {
    static DrovikColors palette;
    return palette;
}

void AppearanceService::createPalette() {
    // Assigns into the existing object, so references from drovikColors() stay valid. The mode
    // returns to dark without the notifier being told.
    drovikColors() = DrovikColors();
}

void AppearanceService::setMode(Brightness brightness) {
    // Must be read before the next line overwrites the old brightness.
    const bool changed = drovikColors().brightness() != brightness;
    drovikColors().setMode(brightness);
    if (!changed) return;
    // Widgets read the palette when they paint: one repaint shows the new mode everywhere.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        widget->update();
        for (QWidget* child : widget->findChildren<QWidget*>()) child->update();
    }
}

services::Subscriptions AppearanceService::watchColourMode(services::ProviderContainer& container,
                                                           std::function<void()> changed) {
    colorModeStateNotifier = container.notifier(colorModeNotifierProvider);
    services::Subscriptions subscriptions;
    // Subscribed before the set below, so that the catch-up already has a listener.
    subscriptions.push_back(container.listen(
        colorModeNotifierProvider, [changed = std::move(changed)](const Brightness&) { changed(); }));
    // The stored mode may have reached the palette before a notifier was held (the read of the
    // first build completes at once): the notifier catches up, which publishes as setMode would.
    colorModeStateNotifier->set(drovikColors().brightness());
    return subscriptions;
}

}  // namespace app::widgets
