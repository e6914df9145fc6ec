/*
 * Builds the page that starts a recommendation from an audio file, along with the header and
 * information bar used by the list pages. A click on the audio button calls the road, and the road
 * calls back through the functions made in recommendationUi: first the picker, then the progress
 * overlay, then either the decode alert or the analysis dialog. Those functions hold a guarded
 * pointer to the page, because the road's coroutines can still be running when the page has gone.
 * The picker is one replaceable function for the whole process, with QFileDialog behind it when
 * none is set.
 */
#include "app/desktop/recommend_style_page.h"

#include <QFileDialog>
#include <QHeaderView>
#include <QListView>
#include <QSplitter>
#include <QTreeView>
#include <QStandardPaths>
#include <QHBoxLayout>
#include <QLinearGradient>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

#include "app/desktop/analysis_dialog.h"
#include "app/desktop/pages.h"
#include "app/desktop/selected_menu.h"
#include "app/widgets/app_bar_background.h"
#include "app/widgets/count_text.h"
#include "app/widgets/dialog_layer.h"
#include "app/widgets/drovik_colors.h"
#include "app/widgets/popups.h"

namespace app::desktop {

using services::Task;
using widgets::drovikColors;
using widgets::ParagraphText;

namespace {

// Handed to the texts below as a function, not as a ready colour.
QColor textColor() { return drovikColors().textColor(); }

// The static inside the function is built on first use and starts empty, which pickAudioFile reads
// as "use the platform's dialog". It is returned by reference so that setAudioFilePicker can
// assign to it.
AudioFilePicker& pickerInstance() {
    static AudioFilePicker picker;
    return picker;
}

// The file dialog's size where the window has room for it.
constexpr int kFileDialogWidth = 900;
constexpr int kFileDialogHeight = 560;

// The platform's file dialog in the user's music folder, opened without a nested event loop.
Task<std::optional<std::string>> platformPick(QWidget* context) {
    // Turns the dialog's finished signal into a task: the handler below completes its own copy,
    // while the caller awaits the task taken from this one.
    services::Completer<std::optional<std::string>> picked;
    // The window becomes the parent, not the page itself, so the dialog is modal to the whole
    // window. Without a context it has no parent, and the resize below is skipped.
    auto* dialog = new QFileDialog(context ? context->window() : nullptr, QString(),
                                   QStandardPaths::writableLocation(QStandardPaths::MusicLocation),
                                   audioFileNameFilter());
    dialog->setObjectName("recommendedStyle.fileDialog");
    dialog->setFileMode(QFileDialog::ExistingFile);
    // Nothing keeps the pointer after this function returns, so Qt deletes the dialog once it
    // closes.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Qt's own dialog (where the platform has none) gives its size, type and date columns
    // widths that cut their texts ("10....MiB"): they take their texts' width, the name the rest.
    if (auto* files = dialog->findChild<QTreeView*>("treeView")) {
        files->header()->setSectionResizeMode(0, QHeaderView::Stretch);
        for (int column = 1; column < files->header()->count(); ++column) {
            files->header()->setSectionResizeMode(column, QHeaderView::ResizeToContents);
        }
    }
    // At its own least size the name column keeps a few letters of either end of a long file
    // name and the places list cuts its entries ("Ordinat..."): the dialog opens as large as
    // the window leaves room for, the places list as wide as its entries.
    if (QWidget* window = dialog->parentWidget()) {
        // Leaves 40 free in each direction. In a window of 800 x 500 the limit is 760 x 460, so
        // the dialog opens at that size instead of 900 x 560.
        dialog->resize(QSize(kFileDialogWidth, kFileDialogHeight).boundedTo(window->size() - QSize(40, 40)));
    }
    auto* places = dialog->findChild<QListView*>("sidebar");
    auto* splitter = dialog->findChild<QSplitter*>("splitter");
    // Both lookups use the object names inside Qt's own dialog and give null for a native one. The
    // sizes below are for exactly two panes, hence the count.
    if (places && splitter && splitter->count() == 2) {
        const int placesWidth = places->sizeHintForColumn(0) + 2 * places->frameWidth() + 8;
        // The places list gets its widest entry, both frame edges and 8 to spare; the files get
        // the rest. The lower bound of 0 keeps the second size from going negative when the
        // entries are wider than the dialog.
        splitter->setSizes({placesWidth, std::max(0, dialog->width() - placesWidth)});
    }
    // finished comes after accepting and after cancelling alike, so the awaiting pick ends in both
    // cases. The lambda is mutable because it completes the copy it captured.
    QObject::connect(dialog, &QFileDialog::finished, dialog, [dialog, picked](int result) mutable {
        const QStringList files = dialog->selectedFiles();
        if (result == QDialog::Accepted && !files.isEmpty() && !files.front().isEmpty()) {
            picked.complete(files.front().toStdString());
        } else {
            picked.complete(std::nullopt);
        }
    });
    // Returns at once, and the result arrives later through the handler connected above.
    dialog->open();
    return picked.task();
}

// A column of the caption and, 24 below it, the 300 x 136 button.
QWidget* block(const QString& name, l10n::Key caption, QWidget* button) {
    // Made without a parent: the page's layout adopts it when the block is added, just as the
    // column adopts the caption and the button.
    auto* widget = new QWidget;
    widget->setObjectName(name);
    auto* column = new QVBoxLayout(widget);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(24);
    auto* text = new ParagraphText(widgets::keyText(caption), widgets::appFont(widgets::FontFace::regular, 16),
                                   textColor, 0);
    text->setObjectName(name + ".caption");
    column->addWidget(text, 0, Qt::AlignHCenter);
    button->setFixedSize(300, 136);
    column->addWidget(button, 0, Qt::AlignHCenter);
    return widget;
}

}  // namespace

// Both spellings are listed because a case-sensitive match on "*.wav" would leave out "SONG.WAV".
QStringList audioFilePatterns() { return {"*.wav", "*.WAV", "*.mp3", "*.MP3", "*.m4a", "*.M4A"}; }

// Gives "Audio (*.wav *.WAV *.mp3 *.MP3 *.m4a *.M4A)"; QFileDialog takes the patterns from the
// parentheses, separated by spaces.
QString audioFileNameFilter() { return QStringLiteral("Audio (%1)").arg(audioFilePatterns().join(' ')); }

// Holds for all later picks in the process until it is called again; an empty function brings the
// platform's dialog back.
void setAudioFilePicker(AudioFilePicker picker) { pickerInstance() = std::move(picker); }

Task<std::optional<std::string>> pickAudioFile(QWidget* context) {
    if (pickerInstance()) return pickerInstance()(context);
    return platformPick(context);
}

RecommendationUi recommendationUi(QWidget* context, services::ProviderContainer& container) {
    // The functions below copy this guarded pointer, which turns null when the page is destroyed.
    // The container is captured by plain reference and has to outlive any use of
    // openAnalysisDialog.
    QPointer<QWidget> page(context);
    RecommendationUi ui;
    // Tells only that the widget exists: a page that is hidden behind another one still counts as
    // alive.
    ui.alive = [page] { return !page.isNull(); };
    ui.pickFile = [page] { return pickAudioFile(page.data()); };
    // The work is a by-value parameter and the running task a named local, so both live in this
    // coroutine's frame until the wait is over.
    ui.underProgress = [page](std::function<Task<ConvertedSong>()> work) -> Task<ConvertedSong> {
        auto running = widgets::showProgress(page.data(), std::move(work));
        co_return co_await running;
    };
    ui.showDecodeError = [page] {
        widgets::AlertPopupOptions options;
        options.mainMessage = widgets::textsOf(page.data()).text(l10n::Key::recommendedStylesDecodeError);
        // Detached so that the road goes on to delete "tmp.wav" while the alert is still open. The
        // road checks alive() just before calling this.
        services::detach(widgets::showAlertPopup(page.data(), options));
    };
    ui.openAnalysisDialog = [page, &container]() -> std::function<void()> {
        const widgets::DialogHandle handle = showRecommendedStyleAnalyze(page.data(), container);
        // The handle is copied into the returned function, so the dialog can be closed long after
        // this call has ended.
        return [handle] { handle.close(); };
    };
    return ui;
}

RecommendedStyleHeader::RecommendedStyleHeader(const QString& name, std::function<void()> onBack,
                                               bool bottomDivider, QWidget* trailing, QWidget* parent)
    : QWidget(parent), bottomDivider_(bottomDivider) {
    setObjectName(name + ".header");
    setFixedHeight(72);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 1, 16, 1);
    row->setSpacing(8);
    auto* back = new widgets::PaintedButton([](QPainter& painter, const QRect& box, bool) {
        widgets::paintAsset(painter, "assets/images/chevron_backward.svg",
                            QRectF(box).adjusted(5, 5, -5, -5), drovikColors().textColor());
    });
    back->setObjectName(name + ".back");
    back->setFixedSize(32, 32);
    // The wrapper drops the checked flag that clicked carries. onBack is called without a test, so
    // callers must pass a callable function.
    QObject::connect(back, &QAbstractButton::clicked, this, [onBack = std::move(onBack)] { onBack(); });
    row->addWidget(back);
    auto* title = new ParagraphText(widgets::keyText(l10n::Key::recommendedStyle),
                                    widgets::appFont(widgets::FontFace::regular, 21, 2.52), textColor, 0);
    title->setObjectName(name + ".title");
    row->addWidget(title);
    if (trailing) {
        row->addSpacing(12);
        row->addWidget(trailing);
    }
    row->addStretch();
}

void RecommendedStyleHeader::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    widgets::paintAppBarBackground(painter, rect(), true, bottomDivider_);
}

RecommendInformationBar::RecommendInformationBar(const QString& name, QWidget* parent) : QWidget(parent) {
    setObjectName(name);
    setFixedHeight(40);
    auto* row = new QHBoxLayout(this);
    // The bottom margin of 1 keeps the count and the spinner off the line that paintEvent draws
    // there.
    row->setContentsMargins(16, 0, 16, 1);
    row->addStretch();
    label_ = new widgets::PaletteText({}, widgets::countFont(), textColor, 0.5);
    label_->setObjectName(name + ".count");
    label_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row->addWidget(label_);
    spinner_ = new widgets::Spinner(16, 2);
    spinner_->setObjectName(name + ".spinner");
    spinner_->hide();
    row->addWidget(spinner_);
}

void RecommendInformationBar::setText(const QString& text) { label_->setText(text); }
QString RecommendInformationBar::text() const { return label_->text(); }

// Exactly one of the two is visible after this call. A hidden widget takes no room in the row, so
// each stands at the right edge in its turn, and the count's text is kept while the spinner shows.
void RecommendInformationBar::setLoading(bool loading) {
    spinner_->setVisible(loading);
    label_->setVisible(!loading);
}

void RecommendInformationBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const auto& colors = drovikColors();
    QLinearGradient gradient(0, 0, 0, height());
    gradient.setColorAt(0, colors.listInformationGradationTopColor());
    gradient.setColorAt(1, colors.listInformationGradationEndColor());
    painter.fillRect(rect(), gradient);
    // Drawn after the gradient so that it covers the last row, y = 39 at the height of 40.
    painter.fillRect(QRect(0, height() - 1, width(), 1), colors.listInformationLineColor());
}

RecommendStylePage::RecommendStylePage(services::ProviderContainer& container, QWidget* parent)
    : QWidget(parent) {
    setObjectName(pageObjectName(widgets::DrovikAppMenu::recommendedStyle));
    // Must come before the audio button is connected, since that connection copies the pointer.
    // Once the page, its button and any running pick have let go, the road's destructor cancels a
    // waiting hand-over.
    road_ = RecommendationRoad::make(container, recommendationUi(this, container));

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new RecommendedStyleHeader(
        "recommendedStyle",
        [&container] { container.notifier(selectedMenuProvider)->selectedMenu(widgets::DrovikAppMenu::home); },
        true));

    // This stretch and the equal one at the end share the free height and so centre what lies
    // between them.
    column->addStretch(1);
    auto* music = new widgets::PaintedButton([this](QPainter& painter, const QRect& box, bool) {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0xFFF30E0E));
        painter.drawRoundedRect(QRectF(box), 16, 16);
        painter.setPen(Qt::white);
        painter.setFont(widgets::appFont(widgets::FontFace::regular, 38));
        // The text is looked up on each paint, not stored when the page is made.
        painter.drawText(box, Qt::AlignCenter, widgets::textsOf(this).text(l10n::Key::music).toUpper());
    });
    music->setObjectName("recommendedStyle.music");
    QObject::connect(music, &QAbstractButton::clicked, this, [&container] {
        container.notifier(selectedMenuProvider)->selectedMenu(widgets::DrovikAppMenu::recommendedStyleLocalMusic);
    });
    auto* musicBlock = block("recommendedStyle.musicBlock", l10n::Key::selectMusic, music);
    // The music library's entry stays hidden in the desktop layout.
    musicBlock->hide();
    column->addWidget(musicBlock, 0, Qt::AlignHCenter);
    // This gap remains although the block above it is hidden, so the audio block stands 28 below
    // the exact middle.
    column->addSpacing(56);

    auto* audio = new widgets::PaintedButton([this](QPainter& painter, const QRect& box, bool) {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(drovikColors().advancedButtonBackgroundColor());
        painter.drawRoundedRect(QRectF(box), 16, 16);
        const QString label = widgets::textsOf(this).text(l10n::Key::audioFiles);
        // The picture, its gap and a margin at each side stay clear; long translations shrink.
        const QFont font = widgets::fittedFont(label, 38, 0, box.width() - (48 + 12) - 2 * 16, 16);
        const int labelWidth = QFontMetrics(font).horizontalAdvance(label);
        // Centres picture, gap and label as one group. In a box 300 wide the label may take 300 -
        // 60 - 32 = 208; with a label of 150 the group is 210 wide, the centre is 149, the picture
        // starts at 44 and the text at 104.
        const int left = box.center().x() - (48 + 12 + labelWidth) / 2;
        widgets::paintAsset(painter, "assets/images/audio_file.svg",
                            QRectF(left, box.center().y() - 24, 48, 48), drovikColors().textColor());
        painter.setPen(drovikColors().textColor());
        painter.setFont(font);
        painter.drawText(QRect(left + 60, box.top(), labelWidth + 2, box.height()), Qt::AlignVCenter | Qt::AlignLeft,
                         label);
    });
    audio->setObjectName("recommendedStyle.audioFiles");
    QObject::connect(audio, &QAbstractButton::clicked, this, [road = road_] {
        // The road keeps itself alive until the pick ends; busy taps are ignored there.
        services::detach(road->tapAudioFiles());
    });
    audioBlock_ = block("recommendedStyle.audioFilesBlock", l10n::Key::audioFileMessage, audio);
    audioBlock_->hide();
    column->addWidget(audioBlock_, 0, Qt::AlignHCenter);
    column->addStretch(1);

    // Runs after the layout has adopted the block: making a widget visible while it has no parent
    // would open it as a separate window.
    showAudioFiles();
}

// The flag and the block's visibility change together here. Calling it again changes nothing.
void RecommendStylePage::showAudioFiles() {
    audioFilesShown_ = true;
    audioBlock_->setVisible(true);
}

}  // namespace app::desktop
