#pragma once

// The compact installing dialog: the warning, the phase title, a bar and CANCEL in a 300 x 277
// card, drawing services::InstallingDialogState as the desktop dialog does. Neither a tap outside
// nor Escape closes it; once the transfer reaches 1.0 a spinner stands in its place until the
// installer closes it.

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

#include "app/compact/units.h"
#include "app/desktop/installing_dialog.h"
#include "app/services/install_progress.h"
#include "app/widgets/dialog_layer.h"
#include "app/widgets/popups.h"

namespace app::compact {

// The bar: a rounded track on the page background and the value from the left.
class CompactInstallingBar : public QWidget {
public:
    explicit CompactInstallingBar(Units units, QWidget* parent = nullptr);
    void setValue(double value);
    double value() const { return value_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double radius_;
    double value_ = 0.0;
};

// The card ("compact.installing"). `onTransferred` runs once, when a report reaches 1.0.
class CompactInstallingDialog : public desktop::InstallingDialogCard {
public:
    CompactInstallingDialog(Units units, services::ProviderContainer& container,
                            services::CancellationToken cancelToken,
                            std::function<void()> cancelSend, std::function<void()> onTransferred,
                            QWidget* parent = nullptr);

private:
    void draw(bool downloading, double barValue, bool cancelEnabled) override;

    widgets::ParagraphText* title_;
    CompactInstallingBar* bar_;
    widgets::CardButton* cancel_;
};

// The dialog ("dialog.installing") and then its spinner ("dialog.installingSpinner") over the
// window of `page`: the spinner comes also when the page went back meanwhile.
class CompactInstallProgressView : public services::InstallProgressView {
public:
    explicit CompactInstallProgressView(QWidget* page) : window_(page ? page->window() : nullptr) {}

    void open(services::ProviderContainer& container, services::CancellationToken token) override;
    // A report of 1.0 that comes after the close (the closed dialog still listens until it is
    // deleted) replaces nothing.
    void close() override {
        alive_.reset();
        top_.close();
    }

private:
    void replaceBySpinner();

    QPointer<QWidget> window_;
    widgets::DialogHandle top_;
    // Expires with the view or its close: a report of 1.0 after the job's end replaces nothing.
    std::shared_ptr<const bool> alive_ = std::make_shared<const bool>(true);
};

}  // namespace app::compact
