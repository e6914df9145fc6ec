/*
 * Loads the lists of installed content and holds the app-wide reference to the wave size notifier.
 * The four list types share load(), which calls the Controller listing their constructor chose.
 */
#include "app/services/installed_lists.h"

namespace app::services {

Task<ResultCode> InstalledNameList::load(std::string modelName) {
    // Needs a list owned by a shared_ptr, as the providers below create it; otherwise
    // shared_from_this() throws.
    const auto self = shared_from_this();
    // Made before the co_await: GCC 12 frees a co_await expression's temporaries wrongly.
    auto listing = (controller().*listing_)(std::move(modelName));
    const auto reply = co_await listing;
    // An error reply without items empties the list, while an exception from the wait skips this
    // line.
    setState(InstalledContents(reply.contentsinfolist().begin(), reply.contentsinfolist().end()));
    co_return ResultCode(reply.resultcode());
}

const Provider<InstrumentStyleNameList> instStyleNameListProvider{
    [](Ref) { return std::make_shared<InstrumentStyleNameList>(); }};
const Provider<InstrumentVoiceNameList> instVoiceNameListProvider{
    [](Ref) { return std::make_shared<InstrumentVoiceNameList>(); }};
const Provider<InstrumentMultiPadNameList> instMultiPadNameListProvider{
    [](Ref) { return std::make_shared<InstrumentMultiPadNameList>(); }};
const Provider<InstrumentSongNameList> instSongNameListProvider{
    [](Ref) { return std::make_shared<InstrumentSongNameList>(); }};

const Provider<InstalledWaveSizeNotifier> installedWaveSizeProvider{
    [](Ref) { return std::make_shared<InstalledWaveSizeNotifier>(); }};

namespace {
// A function-local static is built on first use, so callers do not depend on initialisation order
// between files.
std::shared_ptr<InstalledWaveSizeNotifier>& waveSizeReference() {
    static std::shared_ptr<InstalledWaveSizeNotifier> notifier;
    return notifier;
}
}  // namespace

std::shared_ptr<InstalledWaveSizeNotifier> installedWaveSizeNotifier() { return waveSizeReference(); }

void setInstalledWaveSizeNotifier(std::shared_ptr<InstalledWaveSizeNotifier> notifier) {
    waveSizeReference() = std::move(notifier);
}

}  // namespace app::services
