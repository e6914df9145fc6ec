#include "app/l10n/l10n_scope.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHash>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace app::l10n {
namespace {

// The scopes by their anchors. UI thread only, like the widgets that ask.
QHash<const QObject*, const L10nScope*>& scopesByAnchor() {
    static QHash<const QObject*, const L10nScope*> scopes;
    return scopes;
}

}  // namespace

std::optional<L10n> L10n::of(const QObject* context) {
    const auto& scopes = scopesByAnchor();
    for (const QObject* object = context; object; object = object->parent()) {
        if (const auto found = scopes.constFind(object); found != scopes.constEnd()) {
            return (*found)->texts();
        }
    }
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
