/*
 * Turns a page of the shell into its debug name or its localised title, both looked up through the
 * entry table of the header.
 */
#include "app/widgets/app_menu.h"

#include "app/l10n/l10n.h"

namespace app::widgets {

QString toString(DrovikAppMenu menu) {
    return QStringLiteral("DrovikAppMenu.") + QString::fromUtf8(entry(menu).name.data(),
                                                                 entry(menu).name.size());
}

QString getTitle(DrovikAppMenu menu, const l10n::L10n& texts) {
    using l10n::Key;
    static constexpr std::pair<std::string_view, Key> titled[] = {
        {"home", Key::home},       {"favorites", Key::favorites},
        {"installQueue", Key::installQueue}, {"history", Key::history},
        {"menu", Key::menu},       {"myKeyboard", Key::myKeyboard},
        {"recommendedStyle", Key::recommendedStyle},
    };
    // The match is on the title key, not the enumerator: `favorite` is found through "favorites".
    // `expansionDrive` has no row here and falls through to the empty string.
    for (const auto& [key, text] : titled) {
        if (entry(menu).titleKey == key) return texts.text(text);
    }
    return {};
}

QString getTitle(DrovikAppMenu menu, const QObject* context) {
    // The lookup can come back empty, so it is tested before it is dereferenced.
    const auto texts = l10n::L10n::of(context);
    return texts ? getTitle(menu, *texts) : QString();
}

}  // namespace app::widgets
