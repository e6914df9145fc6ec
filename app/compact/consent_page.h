#pragma once

// The compact root's first page while "first_launch" is true (`Screen::consent`): the licence
// agreement and the privacy policy, each accepted by a box of its own; NEXT leads on to the
// introduction only while both are ticked. A link opens its document in the system's browser
// (`desktop::launchWebPage`) and changes no box. Nothing is stored: a new start shows both boxes
// unticked. Fixed dark, its texts fixed English but NEXT.
//
// Object names: "compact.consent" with ".licenceBox", ".privacyBox", ".licenceLink",
// ".privacyLink" and ".next".

#include <QAbstractButton>

#include "app/compact/setup_steps.h"

namespace app::compact {

// A box of the consent page: a white outline 1 px wide, filled blue inside it once ticked.
class ConsentBox : public QAbstractButton {
public:
    explicit ConsentBox(QWidget* parent = nullptr);
    QSize sizeHint() const override { return {20, 20}; }

protected:
    void paintEvent(QPaintEvent* event) override;
};

class ConsentPage : public SetupStepPage {
public:
    explicit ConsentPage(services::ProviderContainer& container);
    bool licenceTicked() const;
    bool privacyTicked() const;

protected:
    void layOutBody(const Units& units, const QRect& body) override;

private:
    void follow();

    QWidget* box_;
    ConsentBox* licence_;
    ConsentBox* privacy_;
};

}  // namespace app::compact
