#include "app/root_view.h"

#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QVBoxLayout>

#include "app/desktop/connection_dialog.h"
#include "app/desktop/main_page.h"
#include "app/desktop/menu_page.h"
#include "app/services/preferences.h"
#include "app/services/rect_ext.h"

namespace app {
namespace {

using namespace app::services;

std::string storedWindowBounds() {
    try {
        return PreferenceStore::instance()
            ->get<std::string>(preference_keys::previousWindowRect)
            .value_or(std::string());
    } catch (const PreferenceError&) {
        return {};  // the window opens with the default bounds
    }
}

Task<> saveWindowBounds(QRect bounds) {
    try {
        co_await saveSharedStringData(std::string(preference_keys::previousWindowRect),
                                      RectExt::toJson(QRectF(bounds)).dump());
    } catch (const PreferenceError&) {
        // A store that cannot be opened has been reported; the bounds are not kept.
    }
}

// Stands in for a page of the desktop shell until that page is built: its name on the App's
// background, keeping the window's bounds as the page will.
QWidget* placeholderPage(const QString& objectName, const QString& title, QWidget* window) {
    auto* page = new QWidget;
    page->setObjectName(objectName);
    page->setAutoFillBackground(true);
    QPalette palette = page->palette();
    palette.setColor(QPalette::Window, QColor(0x1b, 0x1b, 0x1f));
    palette.setColor(QPalette::WindowText, QColor(0xe6, 0xe6, 0xe6));
    page->setPalette(palette);
    auto* layout = new QVBoxLayout(page);
    auto* name = new QLabel("CRATELOOM", page);
    name->setObjectName("placeholderTitle");
    QFont nameFont = name->font();
    nameFont.setPointSize(28);
    nameFont.setLetterSpacing(QFont::AbsoluteSpacing, 4);
    name->setFont(nameFont);
    auto* subtitle = new QLabel(title, page);
    subtitle->setObjectName("placeholderSubtitle");
    for (auto* label : {name, subtitle}) label->setAlignment(Qt::AlignCenter);
    layout->addStretch();
    layout->addWidget(name);
    layout->addWidget(subtitle);
    layout->addStretch();
    new WindowBoundsRecorder(window, page);
    return page;
}

QWidget* mainPage(ProviderContainer& container, QWidget* window) {
    auto* page = new desktop::DesktopMainPage(container);
    // The menu's demo switch, turned off with no keyboard kept, opens the first-launch dialog.
    desktop::setFirstLaunchConnectionOpener([&container](QWidget* over) {
        desktop::openConnectionDialog(over, container, desktop::ConnectionVariant::firstLaunch);
    });
    new WindowBoundsRecorder(window, page);
    return page;
}

}  // namespace

RootView::RootView(RootServices services, QWidget* parent)
    : QWidget(parent),
      container_(std::make_unique<ProviderContainer>()),
      state_(std::make_unique<RootState>(*container_, std::move(services))) {
    setObjectName("rootView");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

RootView::~RootView() {
    delete content_;
    state_->dispose();
    // What the pages stored reaches the file before the App goes.
    if (started_) PreferenceStore::closeInstance();
}

void RootView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (started_) return;
    started_ = true;
    // The window is being shown and has not reached the screen yet: it opens at its bounds.
    restoreWindowBounds(window());
    QMetaObject::invokeMethod(this, [this] { start(); }, Qt::QueuedConnection);
}

void RootView::start() {
    state_->create();
    state_->setBuiltListener(
        [this] { setLocale(QLocale(QString::fromStdString(state_->locale()))); });
    state_->build();
    showFirstLaunchDecision();
}

void RootView::showFirstLaunchDecision() {
    const Task<bool> firstLaunch = state_->firstLaunch();
    if (!firstLaunch.isDone()) {
        auto* progress = new QProgressBar;
        progress->setObjectName("rootProgress");
        progress->setRange(0, 0);
        progress->setTextVisible(false);
        setContent(progress);
        detach(launch([view = QPointer<RootView>(this), firstLaunch]() -> Task<> {
            try {
                co_await firstLaunch;
            } catch (const std::exception&) {
            }
            if (view) view->showFirstLaunchDecision();
        }));
        return;
    }
    QWidget* page = nullptr;
    try {
        page = firstLaunch.result()
                   ? placeholderPage("desktopFirstLaunchIntroduction",
                                     "First launch introduction", window())
                   : mainPage(*container_, window());
    } catch (const std::exception&) {
        // Without an answer the root stays empty for the process.
        page = new QLabel;
        page->setObjectName("rootEmptyText");
    }
    setContent(page);
}

void RootView::setContent(QWidget* content) {
    delete content_;
    content_ = content;
    layout()->addWidget(content);
}

QRect windowBounds(const QWidget* window) {
    return QRect(window->pos(), window->size());
}

void restoreWindowBounds(QWidget* window) {
    std::vector<QRect> screens;
    for (const QScreen* screen : QGuiApplication::screens()) screens.push_back(screen->geometry());
    const QRect bounds = windowBoundsFromPreference(storedWindowBounds(), screens);
    window->setWindowState(window->windowState() &
                           ~(Qt::WindowFullScreen | Qt::WindowMaximized | Qt::WindowMinimized));
    window->move(bounds.topLeft());
    window->resize(bounds.size());
    window->setMinimumSize(kMinimumWindowSize);
}

WindowBoundsRecorder::WindowBoundsRecorder(QWidget* window, QObject* parent)
    : QObject(parent), window_(window) {
    window->installEventFilter(this);
}

bool WindowBoundsRecorder::eventFilter(QObject* watched, QEvent* event) {
    if (watched == window_ && (event->type() == QEvent::Move || event->type() == QEvent::Resize)) {
        detach(saveWindowBounds(windowBounds(window_)));
    }
    return false;
}

}  // namespace app
