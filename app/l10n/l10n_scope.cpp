#include "app/l10n/l10n_scope.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHash>
#include <QLibraryInfo>
#include <QLocale>
#include <QPointer>
#include <QTranslator>

namespace app::l10n {
namespace {

// The scopes by their anchors. UI thread only, like the widgets that ask.
QHash<const QObject*, const L10nScope*>& scopesByAnchor() {
    static QHash<const QObject*, const L10nScope*> scopes;
    return scopes;
}

const L10nScope* scopeAround(const QObject* context) {
    const auto& scopes = scopesByAnchor();
    for (const QObject* object = context; object; object = object->parent()) {
        if (const auto found = scopes.constFind(object); found != scopes.constEnd()) return *found;
    }
    return nullptr;
}

void relabelWhenPlaced(QObject* context);

// A widget made before it is placed (a page built and then pushed, a part built and then added
// to its row) reads its texts outside every scope and gets the English fallback. Its topmost
// widget is watched: when it joins a scope whose table is another one, the tree gets the
// QEvent::LanguageChange of a switch and relabels; when it joins another loose tree, that
// tree's top is watched instead.
class PlacementWatch : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::ParentChange) return false;
        watched->removeEventFilter(this);
        if (const L10nScope* scope = scopeAround(watched)) {
            if (scope->texts() != tableFor(Language::en)) {
                QEvent languageChange(QEvent::LanguageChange);
                QCoreApplication::sendEvent(watched, &languageChange);
            }
        } else {
            relabelWhenPlaced(watched);
        }
        return false;
    }
};

void relabelWhenPlaced(QObject* context) {
    QObject* top = context;
    while (top->parent()) top = top->parent();
    // Only a widget hears of its new parent; without an application there is no widget.
    if (!top->isWidgetType() || !QCoreApplication::instance()) return;
    static QPointer<PlacementWatch> watch;
    if (!watch) watch = new PlacementWatch(QCoreApplication::instance());
    top->installEventFilter(watch);  // once per object, however often it is asked
}

}  // namespace

std::optional<L10n> L10n::of(const QObject* context) {
    if (const L10nScope* scope = scopeAround(context)) return scope->texts();
    // Watching changes nothing the caller can see, so a const context may be watched.
    if (context) relabelWhenPlaced(const_cast<QObject*>(context));
    return std::nullopt;
}

L10nScope::L10nScope(QObject* anchor, const Locale& locale)
    : QObject(anchor), anchor_(anchor), locale_(locale), texts_(delegate_.load(locale)) {
    Q_ASSERT(anchor);
    setObjectName(QStringLiteral("l10nScope"));
    scopesByAnchor().insert(anchor, this);
    installQtTranslations();
}

L10nScope::~L10nScope() {
    // Also when the anchor is being destroyed and deletes its children: its address is only a key.
    auto& scopes = scopesByAnchor();
    if (scopes.value(anchor_) == this) scopes.remove(anchor_);
}

void L10nScope::setLocale(const Locale& locale) {
    if (locale == locale_) return;
    texts_ = delegate_.load(locale);
    locale_ = locale;
    installQtTranslations();
    QEvent languageChange(QEvent::LanguageChange);
    QCoreApplication::sendEvent(anchor_, &languageChange);
}

void L10nScope::installQtTranslations() {
    qtTranslations_.reset();  // a translator removes itself from the application when it goes
    auto translations = std::make_unique<QTranslator>();
    if (translations->load(QLocale(locale_.languageCode()), QStringLiteral("qtbase"),
                           QStringLiteral("_"),
                           QLibraryInfo::path(QLibraryInfo::TranslationsPath)) &&
        QCoreApplication::installTranslator(translations.get())) {
        qtTranslations_ = std::move(translations);
    }
}

}  // namespace app::l10n
