#include "app/root_view.h"

#include <QDir>
#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>

#include "app/compact/compact_root.h"
#include "app/compact/layout.h"
#include "app/desktop/connection_dialog.h"
#include "app/desktop/main_page.h"
#include "app/desktop/wizard.h"
#include "app/desktop/menu_page.h"
#include "app/services/connecting_service.h"
#include "app/services/preferences.h"
#include "app/services/rect_ext.h"
#include "app/widgets/drovik_colors.h"
#include "app/widgets/popups.h"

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

QWidget* mainPage(ProviderContainer& container, QWidget* window) {
    auto* page = new desktop::DesktopMainPage(container);
    new WindowBoundsRecorder(window, page);
    return page;
}

// The application's navigator: the first-launch wizard or the main page. On a first launch the
// introduction keeps the window's bounds for the whole wizard: the later steps lie above it and
// it goes only when GO TO HOME replaces the wizard with the main page, which keeps them from then
// on. The menu's demo switch, turned off with no keyboard kept, opens the first-launch dialog over
// the main page; OK in its demo alert leads on through the wizard's categories step.
QWidget* applicationNavigator(ProviderContainer& container, QWidget* window, bool firstLaunch) {
    auto* navigator = new desktop::WizardNavigator;
    auto* wizard = new desktop::FirstLaunchWizard(
        container, navigator, [&container, window] { return mainPage(container, window); });
    desktop::setFirstLaunchConnectionOpener([&container, wizard = QPointer(wizard)](QWidget* over) {
        desktop::ConnectionDialogOptions options;
        options.showInterests = [wizard](QWidget*) {
            if (wizard) wizard->toCategories();
        };
        desktop::openConnectionDialog(over, container, desktop::ConnectionVariant::firstLaunch, options);
    });
    if (firstLaunch) {
        new WindowBoundsRecorder(window, wizard->start());
    } else {
        navigator->push(mainPage(container, window));
    }
    return navigator;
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
    delete scope_;
    state_->dispose();
    // Work still under way (a catalogue load) must not read the selection from the container
    // that goes with this view.
    services::setSelectedKeyboardReader(nullptr);
    services::connectingService().releaseContainer(*container_);
    // What the pages stored reaches the file before the App goes.
    if (started_) PreferenceStore::closeInstance();
}

void RootView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (started_) return;
    started_ = true;
    // The window is being shown and has not reached the screen yet: it opens at its bounds (the
    // compact layout's at its frame).
    if (compact::isCompactLayout()) {
        compact::applyFrameSize(window());
    } else {
        restoreWindowBounds(window());
    }
    QMetaObject::invokeMethod(this, [this] { start(); }, Qt::QueuedConnection);
}

void RootView::start() {
    state_->create();
    state_->setBuiltListener([this] { showBuild(); });
    state_->build();
    showFirstLaunchDecision();
}

// The texts and the theme's scroll bars of the locale and colour mode of the last build. Both
// are set on the window, so that dialogs (children of the window) follow them too.
void RootView::showBuild() {
    // A new sheet restyles every widget, so only a change is set.
    const QString sheet = widgets::scrollBarStyleSheet(widgets::drovikColors());
    if (window()->styleSheet() != sheet) window()->setStyleSheet(sheet);

    const QString code = QString::fromStdString(state_->locale());
    setLocale(QLocale(code));
    l10n::Locale locale(code);
    // A stored language that no table serves shows the English texts.
    if (!l10n::L10nDelegate().isSupported(locale)) locale = l10n::Locale(QStringLiteral("en"));
    if (scope_) {
        scope_->setLocale(locale);
    } else {
        scope_ = new l10n::L10nScope(window(), locale);
    }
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
        page = compact::isCompactLayout()
                   ? compact::makeCompactRoot(*container_, firstLaunch.result())
                   : applicationNavigator(*container_, window(), firstLaunch.result());
    } catch (const std::exception&) {
        // Without an answer the root stays empty for the process.
        page = new QLabel;
        page->setObjectName("rootEmptyText");
    }
    setContent(page);
    showPreferenceNotice();
}

// Once, above the first page: the stored settings were reset, or will not be kept.
void RootView::showPreferenceNotice() {
    const auto notice = PreferenceStore::takeNotice();
    if (!notice) return;
    const auto texts = widgets::textsOf(this);
    const QString message = notice->kind == PreferenceNotice::Kind::reset
                                ? texts.settingsResetMessage()
                                : texts.settingsNotKeptMessage();
    detach(widgets::showAlertPopup(this, {message, QDir::toNativeSeparators(notice->path)}));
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
    // The stored corner is the frame's. A window not yet on the screen does not know its frame
    // (X11 tells it only once the window is mapped), so move() would put the content there and
    // the window would come back a title bar higher at each start: the window system places the
    // frame itself.
    if (QWindow* handle = window->windowHandle()) handle->setFramePosition(bounds.topLeft());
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
