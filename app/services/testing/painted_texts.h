#pragma once

#include <QSet>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <vector>

#include "app/l10n/l10n.h"
#include "app/widgets/painted_items.h"

namespace app::services::testing {

using widgets::PaintedItems;
using widgets::PaintedText;
using widgets::paintedItems;

inline std::vector<PaintedText> paintedTextItems(QWidget* widget, bool children = true) {
    return paintedItems(widget, children).texts;
}

// The texts alone.
inline QStringList paintedTexts(QWidget* widget) {
    QStringList texts;
    for (const PaintedText& item : paintedTextItems(widget)) texts.append(item.text);
    return texts;
}

// The painted texts that are the English text of a key (as stored or in capitals) although
// `language` has a text of its own for that key, and are none of `language`'s texts.
inline QStringList englishLeft(const QStringList& painted, l10n::Language language) {
    const l10n::L10n english = l10n::tableFor(l10n::Language::en);
    const l10n::L10n chosen = l10n::tableFor(language);
    QSet<QString> own;
    QSet<QString> foreign;
    for (const l10n::Key key : l10n::allKeys()) {
        own << chosen.text(key).trimmed() << chosen.text(key).trimmed().toUpper();
        if (english.text(key) != chosen.text(key)) {
            foreign << english.text(key).trimmed() << english.text(key).trimmed().toUpper();
        }
    }
    QStringList left;
    for (const QString& text : painted) {
        const QString shown = text.trimmed();
        if (!shown.isEmpty() && foreign.contains(shown) && !own.contains(shown)) left << shown;
    }
    return left;
}

}  // namespace app::services::testing
