#pragma once

// The detail sheets of the compact lists: one content's detail page in a bottom sheet over the
// whole window (the shell's tab bar included) with a grab handle over the sheet's own page stack.
// The page's close stops the preview and closes the sheet; a tap above the sheet or a drag down
// closes it and leaves the preview playing. A pack picked on the information card slides in on
// the sheet's stack, and so does an included voice opened from its list's bar.

#include <string>
#include <vector>

#include "app/model/content_records.h"
#include "app/model/content_type.h"
#include "app/services/state.h"
#include "app/widgets/dialog_layer.h"

namespace app::compact {

// What a detail sheet shows of its content.
struct DetailSheetContent {
    model::ContentType type;
    std::string id;
    std::string name;
    // The ids of the voices a style or multi pad uses; the others have none.
    std::vector<std::string> voiceIds;
};

// The sheet's height in design units: 9/16 of the frame's.
inline constexpr double kDetailSheetHeight = 844.0 * 9 / 16;

// Opens the sheet at once ("dialog.details", its first page "compact.detail"). A style or a multi
// pad has a VOICE tab ("compact.detail.voices") with the used voices that the catalogue holds,
// sorted by name. A pack throws std::invalid_argument.
widgets::DialogHandle showDetailSheet(QWidget* context, services::ProviderContainer& container,
                                      DetailSheetContent content);

widgets::DialogHandle showStyleDetails(QWidget* context, services::ProviderContainer& container,
                                       const model::StyleMetaData& style);
widgets::DialogHandle showVoiceDetails(QWidget* context, services::ProviderContainer& container,
                                       const model::VoiceMetaData& voice);
widgets::DialogHandle showMultiPadDetails(QWidget* context, services::ProviderContainer& container,
                                          const model::MultiPadMetaData& multiPad);
widgets::DialogHandle showSongDetails(QWidget* context, services::ProviderContainer& container,
                                      const model::SongMetaData& song);

}  // namespace app::compact
