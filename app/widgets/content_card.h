#pragma once

// The information cards of the detail panels: one card class for the style, voice, multi pad and
// song items (what differs is in the kind's description, content_card_model.h) and the smaller
// card of a pack. The widgets only draw their model and hand it the clicks; they rebuild when the
// catalogue list, the selected or the connected keyboard changes, and redraw the preview row at
// every change of the player's state.

#include <QAbstractButton>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "app/model/pack_records.h"
#include "app/services/root_services.h"
#include "app/widgets/common_widgets.h"
#include "app/widgets/content_card_model.h"

class QScrollArea;
class QVBoxLayout;

namespace app::widgets {

class PreviewRing;

// One round preview button, 64 x 64: its label (or the play glyph), the pause glyph while it is
// the active one, and the ring around it while the player plays its preview.
class PreviewFace : public QAbstractButton {
public:
    PreviewFace(PreviewSlot slot, std::shared_ptr<services::PlayTimeStateNotifier> playTime,
                QWidget* parent = nullptr);
    const PreviewSlot& slot() const { return slot_; }
    // Shows the active look and the ring as the row says; a ring shown again is a new one.
    void show(bool active, bool ring);
    bool active() const { return active_; }
    PreviewRing* ring() const { return ring_; }
    QSize sizeHint() const override { return {64, 64}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    PreviewSlot slot_;
    std::shared_ptr<services::PlayTimeStateNotifier> playTime_;
    bool active_ = false;
    PreviewRing* ring_ = nullptr;
};

// The centred row of a card's preview buttons, 12 apart, following the player's state.
class PreviewRowView : public QWidget {
public:
    // `click` is called with the button clicked.
    PreviewRowView(PreviewRow& row, const std::vector<PreviewSlot>& faces,
                   std::shared_ptr<services::PlayTimeStateNotifier> playTime,
                   std::function<void(PreviewButton)> click, QWidget* parent = nullptr);
    // Takes the player's state: the row's own rule, then each button's look.
    void refresh();
    PreviewFace* face(PreviewButton button) const;

private:
    PreviewRow& row_;
    std::vector<PreviewFace*> faces_;
};

// What a card's owner hands it.
struct CardOptions {
    bool showPackInfo = false;
    // A pack picked in the PACK section.
    PackCallback onPackSelected;
    // The install-now road (the content installer's).
    InstallNowRoad installNow;
    // Opens the keyboard connection dialog over `context`.
    std::function<void(QWidget* context)> connectKeyboard;
    // The preview player; the container's by default.
    std::shared_ptr<services::JustAudioState> player;
};

class ContentCard : public QWidget {
public:
    ContentCard(services::ProviderContainer& container, services::ItemType type,
                std::string productId, CardOptions options = {}, QWidget* parent = nullptr);
    ~ContentCard() override;

    ContentCardModel& model() { return model_; }
    // Whether the card shows the item (an item not in the catalogue gives an empty card).
    bool isEmpty() const { return !body_; }
    // The last delete's road, for whoever waits for it.
    const std::optional<services::Task<DeleteOutcome>>& lastDelete() const { return lastDelete_; }

    QSize sizeHint() const override;

protected:
    void changeEvent(QEvent* event) override;

private:
    void rebuild();
    QWidget* buildTable(const l10n::L10n& texts);
    QWidget* buildActions(const l10n::L10n& texts);
    void onInstallClicked();

    ContentCardModel model_;
    CardOptions options_;
    std::shared_ptr<services::PlayTimeStateNotifier> playTime_;
    QScrollArea* scroll_ = nullptr;
    QPointer<QWidget> body_;
    QPointer<PreviewRowView> previews_;
    services::AsyncValue<services::PackMap> packs_ = services::AsyncValue<services::PackMap>::loading();
    std::optional<std::string> modelAtBuild_;
    std::optional<services::Task<DeleteOutcome>> lastDelete_;
    services::Subscriptions subscriptions_;
    services::Subscription packWatch_;
    services::Subscription playerWatch_;
};

// The card of a pack: its preview (no history), picture and download size.
class PackCard : public QWidget {
public:
    PackCard(services::ProviderContainer& container, model::PackDetailMetaData packRecord,
             std::shared_ptr<services::JustAudioState> player = nullptr, QWidget* parent = nullptr);

    PreviewRow& previewRow() { return row_; }
    void clickPreview();
    // Shows another pack; the preview row keeps its state.
    void setPackRecord(model::PackDetailMetaData packRecord);

protected:
    void changeEvent(QEvent* event) override;

private:
    void rebuild();

    model::PackDetailMetaData record_;
    std::shared_ptr<services::PlayTimeStateNotifier> playTime_;
    PreviewRow row_;
    QScrollArea* scroll_ = nullptr;
    QPointer<PreviewRowView> previews_;
    services::Subscription playerWatch_;
};

}  // namespace app::widgets
