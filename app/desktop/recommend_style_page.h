#pragma once

// The recommended style page: a header with the back button and "RECOMMENDED STYLE", the MUSIC
// block (never visible in this layout) and the AUDIO FILES block, whose button picks one audio
// file and runs the recommendation road on it. The header and the information bar are shared
// by the other recommendation pages.

#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/desktop/recommend_style_page_model.h"
#include "app/services/state.h"
#include "app/services/task.h"
#include "app/widgets/common_widgets.h"

namespace app::desktop {

// The picker's patterns: wav, mp3 and m4a in either case.
QStringList audioFilePatterns();
// The file dialog's filter made of them.
QString audioFileNameFilter();

// Opens the file dialog over `context` and gives the picked file's path, or none when it was
// cancelled. Tests script the pick with setAudioFilePicker.
using AudioFilePicker = std::function<services::Task<std::optional<std::string>>(QWidget* context)>;
void setAudioFilePicker(AudioFilePicker picker);  // nullptr: the platform's file dialog
services::Task<std::optional<std::string>> pickAudioFile(QWidget* context);

// The road's widgets over `context`: the picker, the progress overlay, the decode alert and the
// analysis dialog, all on the context's window; alive while the context exists.
RecommendationUi recommendationUi(QWidget* context, services::ProviderContainer& container);

// The 72-high bar of the recommendation pages: the header gradient, a top divider (and a bottom
// one when asked), the back button ("<name>.back") and the title `recommendedStyle`. `trailing`,
// when given, stands 12 to the right of the title.
class RecommendedStyleHeader : public QWidget {
public:
    RecommendedStyleHeader(const QString& name, std::function<void()> onBack, bool bottomDivider,
                           QWidget* trailing = nullptr, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool bottomDivider_;
};

// A list's information bar, 40 high: at its right, at 50 % and size 10, the count, a blank and
// the plural text; or a small spinner while the count loads (when asked for).
class RecommendInformationBar : public QWidget {
public:
    explicit RecommendInformationBar(const QString& name, QWidget* parent = nullptr);
    // The count's text, "" for none.
    void setText(const QString& text);
    void setLoading(bool loading);
    QString text() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    widgets::PaletteText* label_;
    QWidget* spinner_;
};

class RecommendStylePage : public QWidget {
public:
    explicit RecommendStylePage(services::ProviderContainer& container, QWidget* parent = nullptr);

    RecommendationRoad& road() { return *road_; }
    bool audioFilesShown() const { return audioFilesShown_; }

    // Sets the flag that shows AUDIO FILES; called once when the page is made.
    void showAudioFiles();

private:
    std::shared_ptr<RecommendationRoad> road_;
    bool audioFilesShown_ = false;
    QWidget* audioBlock_ = nullptr;
};

}  // namespace app::desktop
