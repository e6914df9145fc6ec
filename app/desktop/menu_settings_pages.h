#pragma once

// The three small settings pages of the menu page's pane: the colour mode, the language of the
// user interface and the sending of usage data. Each stores its choice at once.

#include <QFont>
#include <QListView>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QWidget>
#include <array>
#include <functional>
#include <string_view>
#include <vector>

#include "app/services/preferences.h"
#include "app/services/state.h"
#include "app/services/task.h"

class QStandardItemModel;

namespace app::l10n {
class L10n;
}

namespace app::desktop {

class MenuSwitch;

// Reads a stored choice from the next turn on, so the page shows first, and hands it to `show`
// unless `page` has gone by then; a choice that cannot be read is `fallback`.
template <class T>
void readStoredChoice(QObject* page, std::function<services::Task<T>()> read, T fallback,
                      std::function<void(T)> show) {
    QMetaObject::invokeMethod(
        page,
        [page = QPointer<QObject>(page), read = std::move(read), fallback = std::move(fallback),
         show = std::move(show)] {
            if (!page) return;
            services::detach(services::launch([page, read, fallback, show]() -> services::Task<> {
                T value = fallback;
                try {
                    auto reading = read();
                    value = co_await reading;
                } catch (const std::exception&) {
                }
                if (page) show(std::move(value));
            }));
        },
        Qt::QueuedConnection);
}

// The privacy message, upper case, its paragraphs on lines of their own from the margin.
QString privacyMessageLines(const l10n::L10n& texts);

// What the language rows measure, asked at each paint: the compact page scales with its window.
struct LanguageRowMetrics {
    QFont font;
    int inset = 0;  // the name's from either side
    int height = 0;
    bool upperCase = false;
};

// The language list's rows: each name, the marked one (`selectedLanguageProvider`) on the
// selection colour, a line between rows.
class LanguageRowDelegate : public QStyledItemDelegate {
public:
    LanguageRowDelegate(services::ProviderContainer& container, QListView* view,
                        std::function<LanguageRowMetrics()> metrics);
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    services::ProviderContainer& container_;
    QListView* view_;
    std::function<LanguageRowMetrics()> metrics_;
};

// The rounded box the language rows scroll in; its corner radius asked at each paint.
class LanguageListBox : public QListView {
public:
    LanguageListBox(std::function<double()> radius, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::function<double()> radius_;
};

// The appearance page's radio value of a brightness: 1 dark, 2 light (0: not read yet).
int appearanceRadioValue(services::Brightness brightness);
services::Brightness brightnessOfRadio(int value);

// The language page's names, in the order of LocaleNotifier::languageCodes, as stored (they are
// drawn in upper case).
inline constexpr std::array<std::string_view, 8> kLanguageNames = {
    "ENGLISH", "DEUTSCH", "Français", "Español", "简体中文", "bahasa Indonesia", "Português",
    "Tiếng Việt"};
// The row of a language code, -1 for a code outside the eight.
int languageRow(std::string_view code);

// Chooses dark or light with two pictures and two radio buttons.
class DesktopMenuAppearance : public QWidget {
public:
    explicit DesktopMenuAppearance(services::ProviderContainer& container, QWidget* parent = nullptr);
    ~DesktopMenuAppearance() override;
    // 0 until the stored mode has been read, then 1 dark or 2 light.
    int radioValue() const { return radioValue_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void choose(int value);
    void refresh();

    services::ProviderContainer& container_;
    int radioValue_ = 0;
    std::vector<QWidget*> radios_;
    std::vector<QWidget*> labels_;
};

// One of the eight languages; a tap switches the interface at once.
class DesktopMenuLanguage : public QWidget {
public:
    explicit DesktopMenuLanguage(services::ProviderContainer& container, QWidget* parent = nullptr);
    ~DesktopMenuLanguage() override;
    QListView* list() const { return list_; }
    const std::string& selectedLanguageCode() const { return selectedCode_; }

private:
    void choose(int row);

    services::ProviderContainer& container_;
    QListView* list_ = nullptr;
    QStandardItemModel* model_ = nullptr;
    std::string selectedCode_;
    std::vector<services::Subscription> watches_;
};

// ALLOW DATA TO BE SENT, the privacy message and the privacy policy's link.
class DesktopMenuPrivacy : public QWidget {
public:
    explicit DesktopMenuPrivacy(QWidget* parent = nullptr);
    ~DesktopMenuPrivacy() override;
    bool dataSend() const { return dataSend_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void relabel();
    void turn(bool on);

    bool dataSend_ = true;
    MenuSwitch* switch_ = nullptr;
    QWidget* title_ = nullptr;
    QWidget* message_ = nullptr;
    QWidget* policy_ = nullptr;
};

}  // namespace app::desktop
