#pragma once

// The localisation scope: the text table of the current locale for every object below its
// anchor, and Qt's own translations for its standard controls (dialog buttons, context menus,
// file dialogs) in the same language.

#include <QObject>
#include <memory>

#include "app/l10n/l10n.h"
#include "app/l10n/l10n_delegate.h"

class QTranslator;

namespace app::l10n {

class L10nScope : public QObject {
public:
    // The scope becomes a child of `anchor` (the App's root widget) and serves L10n::of for the
    // anchor and everything below it. Throws L10nError when no table serves the locale.
    L10nScope(QObject* anchor, const Locale& locale);
    ~L10nScope() override;

    const Locale& locale() const { return locale_; }
    const L10n& texts() const { return texts_; }

    // Switches to the locale's table and relabels in place: the anchor gets a
    // QEvent::LanguageChange, which Qt hands down to every widget below it, each of which
    // reads its texts again through L10n::of and keeps its state. An equal locale keeps the
    // loaded table and relabels nothing. Throws L10nError for a locale no table serves, and
    // then changes nothing.
    void setLocale(const Locale& locale);

private:
    void installQtTranslations();

    QObject* const anchor_;  // the parent: it outlives the scope
    L10nDelegate delegate_;
    Locale locale_;
    L10n texts_;
    std::unique_ptr<QTranslator> qtTranslations_;
};

}  // namespace app::l10n
