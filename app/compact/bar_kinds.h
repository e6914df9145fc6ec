#pragma once

// The app-wide bar state of each kind of content, which every compact list of that kind reads
// and writes: its selected record, its bar flag and the selected position.

#include <stdexcept>
#include <utility>

#include "app/model/content_type.h"
#include "app/services/contents_lists.h"
#include "app/services/search_lists.h"

namespace app::compact {

template <class Meta>
struct BarKind;

template <>
struct BarKind<model::StyleMetaData> {
    static const auto& selected() { return services::selectedStyleProvider; }
    static const auto& opened() { return services::isStyleBarOpenedProvider; }
    static const auto& index() { return services::selectedStyleIndexProvider; }
};
template <>
struct BarKind<model::VoiceMetaData> {
    static const auto& selected() { return services::selectedVoiceProvider; }
    static const auto& opened() { return services::isVoiceBarOpenedProvider; }
    static const auto& index() { return services::selectedVoiceIndexProvider; }
};
template <>
struct BarKind<model::MultiPadMetaData> {
    static const auto& selected() { return services::selectedMultiPadProvider; }
    static const auto& opened() { return services::isMultiPadBarOpenedProvider; }
    static const auto& index() { return services::selectedMultiPadIndexProvider; }
};
template <>
struct BarKind<model::SongMetaData> {
    static const auto& selected() { return services::selectedSongProvider; }
    static const auto& opened() { return services::isSongBarOpenedProvider; }
    static const auto& index() { return services::selectedSongIndexProvider; }
};

// Calls f.template operator()<Meta>() for the kind; a pack has no bar.
template <class F>
decltype(auto) withBarKind(model::ContentType type, F&& f) {
    if (type == model::ContentType::pack) throw std::invalid_argument("a pack has no content bar");
    return services::withItemType(static_cast<services::ItemType>(type), std::forward<F>(f));
}

}  // namespace app::compact
