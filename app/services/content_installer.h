#pragma once

// Installs downloaded content into the keyboard, on two roads: the whole install queue under the
// name the user typed, or one catalogue item at once. Each road checks the keyboard, reads its
// installed voice packs, asks before replacing a memory the App never filled, runs its install
// job under the installing dialog and then reloads the installed lists, shows "INSTALLED", writes
// the history and (queue) empties the queue; a cancel or a failure is told with an alert. The
// calling page makes a new installer for each request; the jobs (install_jobs.h) bring their own
// downloader, which counts on the installing dialog's counters.

#include <memory>
#include <string>
#include <vector>

#include "app/model/content_records.h"
#include "app/services/contents_lists.h"
#include "app/services/install_jobs.h"
#include "app/services/install_road.h"
#include "app/services/state.h"
#include "app/services/task.h"
#include "vqz_contents_list.pb.h"

namespace app::services {

class ContentsInstaller {
public:
    // Installs the queued items (each list in queue order) into a folder named `installName`.
    // Nothing happens but the start events when all four lists are empty.
    Task<> runInstallAll(std::shared_ptr<RoadPage> page, ProviderContainer& container,
                         std::string installName, ContentsList<model::StyleMetaData> styles,
                         ContentsList<model::VoiceMetaData> voices,
                         ContentsList<model::MultiPadMetaData> multiPads,
                         ContentsList<model::SongMetaData> songs);
    // Installs one item.
    Task<> runInstallNow(std::shared_ptr<RoadPage> page, ProviderContainer& container, InstallNowItem item);
    // Reloads the installed lists and the wave size under the busy indicator.
    Task<> postInstallProcess(std::shared_ptr<RoadPage> page, ProviderContainer& container,
                              std::string modelName);

    // Whether the pack is one of the folders the native installer makes after every install of
    // the App ("STYLE_INSTALL_NOW", "MULTI PAD_INSTALL_NOW", "SONG_INSTALL_NOW",
    // "VOICE_INSTALL_NOW" anywhere in its name).
    static bool containsStyleInstallNow(const ContentsInfoWithPack& pack);
    static bool containsMultiPadInstallNow(const ContentsInfoWithPack& pack);
    static bool containsSongInstallNow(const ContentsInfoWithPack& pack);
    static bool containsVoiceInstallNow(const ContentsInfoWithPack& pack);
};

}  // namespace app::services
