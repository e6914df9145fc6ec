#pragma once

// The preview button of a content row, as one table: whether the row's content is the one the
// shared preview player was last started for, and the player's state, give what the button
// shows and what a press does. Every list with preview buttons reads this table.

#include "app/services/preview_player.h"

namespace app::widgets {

enum class PreviewLook {
    play,          // the play glyph
    pause,         // the pause glyph
    ringAndPause,  // the progress ring with the pause glyph over it
};

enum class PreviewPress {
    start,      // a history entry, then the preview from its beginning
    playAgain,  // the preview from its beginning, no history entry
    stop,       // the preview stops and lets go of its media; the next press plays it again
    nothing,
};

struct PreviewButtonState {
    PreviewLook look;
    PreviewPress press;
    bool operator==(const PreviewButtonState&) const = default;
};

// `current`: the player was last started for this row's content.
constexpr PreviewButtonState previewButton(bool current, services::AudioState state) {
    using services::AudioState;
    if (!current) return {PreviewLook::play, PreviewPress::start};
    switch (state) {
        case AudioState::playing:
            return {PreviewLook::ringAndPause, PreviewPress::stop};
        case AudioState::loading:
            return {PreviewLook::pause, PreviewPress::nothing};
        case AudioState::ready:
        case AudioState::paused:
            break;
    }
    return {PreviewLook::play, PreviewPress::playAgain};
}

// Code points of DrovikAppIcons.
inline constexpr char32_t kPlayGlyph = 59405;
inline constexpr char32_t kPauseGlyph = 59404;

}  // namespace app::widgets
