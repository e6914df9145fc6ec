#include "app/services/content_installer.h"

#include "app/services/history_lists.h"

namespace app::services {

namespace {

template <class Meta>
bool holdsMarker(const ContentsInfoWithPack& pack) {
    return pack.packname().find(ContentsKind<Meta>::installNowMarker) != std::string::npos;
}

template <class Meta>
StringList idsOf(const ContentsList<Meta>& items) {
    StringList ids;
    for (const auto& item : items) ids.push_back(item->id());
    return ids;
}

// Takes the installed items out of their kind's queue and stores the queue (not awaited).
template <class Meta>
void takeOutOfQueue(ProviderContainer& container, const ContentsList<Meta>& items) {
    if (items.empty()) return;
    const auto list = container.notifier(ContentsKind<Meta>::listProvider());
    for (const auto& item : items) list->markInstallQueue(item->id(), false);
    detach(list->saveInstallQueueList());
}

InstallJobInputs inputsOf(const InstallRoad::Prepared& prepared, CancellationToken token) {
    return {prepared.packs, prepared.marker.has_value(), std::move(token), prepared.keyboard};
}

}  // namespace

bool ContentsInstaller::containsStyleInstallNow(const ContentsInfoWithPack& pack) {
    return holdsMarker<model::StyleMetaData>(pack);
}
bool ContentsInstaller::containsMultiPadInstallNow(const ContentsInfoWithPack& pack) {
    return holdsMarker<model::MultiPadMetaData>(pack);
}
bool ContentsInstaller::containsSongInstallNow(const ContentsInfoWithPack& pack) {
    return holdsMarker<model::SongMetaData>(pack);
}
bool ContentsInstaller::containsVoiceInstallNow(const ContentsInfoWithPack& pack) {
    return holdsMarker<model::VoiceMetaData>(pack);
}

Task<> ContentsInstaller::postInstallProcess(std::shared_ptr<RoadPage> page, ProviderContainer& container,
                                             std::string modelName) {
    auto reloading = reloadInstalledState(std::move(page), container, std::move(modelName));
    co_await reloading;
}

Task<> ContentsInstaller::runInstallAll(std::shared_ptr<RoadPage> page, ProviderContainer& container,
                                        std::string installName, ContentsList<model::StyleMetaData> styles,
                                        ContentsList<model::VoiceMetaData> voices,
                                        ContentsList<model::MultiPadMetaData> multiPads,
                                        ContentsList<model::SongMetaData> songs) {
    InstallRoad road(page, container, {"runInstallAll", "failed_getVoice", true});
    road.logStart();
    if (styles.empty() && voices.empty() && multiPads.empty() && songs.empty()) co_return;
    const InstallQueue queue{installName, styles, voices, multiPads, songs};
    auto preparing = road.prepare(bringsVoices(queue));
    const auto prepared = co_await preparing;
    if (!prepared) co_return;

    InstallJobs jobs(container);
    auto running = road.runJob([&](CancellationToken token) {
        return jobs.runQueueJob(inputsOf(*prepared, token), queue);
    });
    const auto result = co_await running;
    if (!result) co_return;

    auto finishing = road.finish(*result, InstallRoad::Closing::installed, [&] {
        container.notifier(installedHistoryListProvider)
            ->addHistoryFromInstallQueue(installName, idsOf(styles), idsOf(voices), idsOf(multiPads),
                                         idsOf(songs));
        takeOutOfQueue(container, voices);
        takeOutOfQueue(container, styles);
        takeOutOfQueue(container, multiPads);
        takeOutOfQueue(container, songs);
    });
    co_await finishing;
}

Task<> ContentsInstaller::runInstallNow(std::shared_ptr<RoadPage> page, ProviderContainer& container,
                                        InstallNowItem item) {
    InstallRoad road(page, container, {"runInstallNow", "failed_getInstalled", false});
    road.logStart();
    auto preparing = road.prepare(bringsVoices(item));
    const auto prepared = co_await preparing;
    if (!prepared) co_return;

    InstallJobs jobs(container);
    auto running = road.runJob([&](CancellationToken token) {
        return jobs.runInstallNowJob(inputsOf(*prepared, token), item);
    });
    const auto result = co_await running;
    if (!result) co_return;

    auto finishing = road.finish(*result, InstallRoad::Closing::installed, [&] {
        std::visit(
            [&]<class Meta>(const Meta& record) {
                container.notifier(installedHistoryListProvider)
                    ->addHistoryFromInstallNow(ContentsKind<Meta>::type, record.productid);
            },
            item);
    });
    co_await finishing;
}

}  // namespace app::services
