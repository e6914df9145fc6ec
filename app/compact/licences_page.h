#pragma once

// The compact open-source licences page (Screen::licences, "compact.licences"), opened from the
// menu's OPEN SOURCE LICENSE row: the titled bar with the fixed title "LICENSE" over the compact
// licence list. The list is the desktop's pieces (desktop::LicenseNotifier::collect over our
// licence registry, desktop::licenceRows, desktop::LicenceListModel and LicenceDelegate): every
// package in the order the registry first names it, each of its entries in full, then the two
// fixed notices. The entries are collected once for each page made, so every opening collects
// them anew; a spinner stands in the body until they are there, and stays when the registry
// cannot be read.
//
// Object names: ".body" (CustomLicense), ".spinner" while collecting, ".list" once shown.

#include <QListView>
#include <QWidget>
#include <vector>

#include "app/desktop/licences_page.h"
#include "app/services/state.h"

namespace app::compact {

class CompactAppBar;

// The body: the spinner, then the list with its always-shown thumb 2 px from the right edge,
// its lines 16 units from both edges of the window.
class CustomLicense : public QWidget {
public:
    // The notices' block is cut at this height (logical pixels).
    static constexpr int kNoticesMaxHeight = 1500;
    static constexpr int kScrollBarInset = 2;

    explicit CustomLicense(desktop::LicenseNotifier::Source source = {}, QWidget* parent = nullptr);
    ~CustomLicense() override;
    // nullptr while the spinner shows.
    QListView* list() const { return list_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void collect(desktop::LicenseNotifier::Source source);
    void showRows(std::vector<desktop::LicenceRow> rows);
    // The list over the body, its lines inside the page's margins.
    void layOut();

    QWidget* spinner_ = nullptr;
    QListView* list_ = nullptr;
};

class MenuOSS : public QWidget {
public:
    explicit MenuOSS(services::ProviderContainer& container, desktop::LicenseNotifier::Source source = {},
                     QWidget* parent = nullptr);
    ~MenuOSS() override;
    CustomLicense* licences() const { return licences_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void layOut();

    services::ProviderContainer& container_;
    CompactAppBar* bar_ = nullptr;
    CustomLicense* licences_ = nullptr;
    std::vector<services::Subscription> watches_;
};

}  // namespace app::compact
