#pragma once

// The count line above a content list: "1 STYLE", "2 STYLES" (or "1 STYLES").

#include <QString>
#include <cstddef>
#include <stdexcept>

#include "app/l10n/l10n.h"
#include "app/widgets/fonts.h"
#include "app/model/content_type.h"

namespace app::widgets {

// The face of a desktop list's count line, one for every page's list (home, favourites, queue,
// history, recommendation result).
inline QFont countFont() { return appFont(FontFace::regular, 14, 1.4); }

// How the kind is named after a count of exactly one.
enum class CountForm { singularForOne, alwaysPlural };

// The count, a blank and the kind: its plural text, its singular one for exactly one unless
// `form` says always plural (the compact pages' "1 SONGS"). A pack is
// std::invalid_argument("invalid type").
inline QString contentCountText(std::size_t count, model::ContentType type, const l10n::L10n& texts,
                                CountForm form = CountForm::singularForOne) {
    using l10n::Key;
    struct Texts {
        Key singular;
        Key plural;
    };
    const auto kind = [type]() -> Texts {
        switch (type) {
            case model::ContentType::style:
                return {Key::style, Key::styles};
            case model::ContentType::voice:
                return {Key::voice, Key::voices};
            case model::ContentType::multipad:
                return {Key::multipad, Key::multipads};
            case model::ContentType::song:
                return {Key::song, Key::songs};
            case model::ContentType::pack:
                break;
        }
        throw std::invalid_argument("invalid type");
    }();
    return QString::number(count) + " " + texts.text(count == 1 && form == CountForm::singularForOne ? kind.singular : kind.plural);
}

}  // namespace app::widgets
