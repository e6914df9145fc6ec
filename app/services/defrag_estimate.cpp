/*
 * Adds up the catalogue sizes of the voices that the keyboard reports as installed and stores the
 * sum in a provider. The reply and the catalogue are joined by voice name: the reply supplies only
 * names, and the bytes come from the catalogue's metadata.
 */
#include "app/services/defrag_estimate.h"

#include <charconv>
#include <string_view>
#include <unordered_set>

#include "app/services/controller.h"
#include "app/services/keyboard_selection.h"

namespace app::services {

const Provider<DefragAfterSizeState> defragAfterSizeProvider{
    [](Ref) { return std::make_shared<DefragAfterSizeState>(); }};

namespace {

// The whole text as a decimal number, or nothing.
std::optional<double> decimalNumber(std::string_view text) {
    double value = 0;
    const auto* end = text.data() + text.size();
    // Fixed format stops at an exponent or a unit, and the check on `stop` refuses a partly read
    // text: "12.5" gives 12.5, while "12 KB" and "1e3" give nothing.
    const auto [stop, error] = std::from_chars(text.data(), end, value, std::chars_format::fixed);
    if (text.empty() || error != std::errc() || stop != end) return std::nullopt;
    return value;
}

}  // namespace

double calcInstVoiceDataSize(const VoiceContentsList::List& catalogueVoices,
                             const ContentsInfoListWithResultCode& reply) {
    std::unordered_set<std::string> installed;
    for (const auto& pack : reply.contentsinfolist()) {
        for (const auto& item : pack.contentsinfolist()) installed.insert(item.contentsname());
    }
    double bytes = 0.0;
    for (const auto& voice : catalogueVoices) {
        if (!installed.contains(voice->name())) continue;
        if (const auto size = decimalNumber(voice->metadata.filesize)) bytes += *size;
    }
    return bytes;
}

double calcInstVoiceDataSize(ProviderContainer& container,
                             const ContentsInfoListWithResultCode& reply) {
    return calcInstVoiceDataSize(container.read(allVoiceListProvider), reply);
}

Task<> estimateFreeSpaceAfterDefrag(ProviderContainer& container) {
    const auto connected = container.read(connectedInstrumentProvider);
    if (!connected) co_return;
    const std::string modelName(model::info(connected->instrument).modelName);
    // Taken before the wait, because the container may go while the keyboard answers; it must not
    // be touched again until the token has been checked.
    const auto alive = container.lifetime();
    auto listing = controller().getInstalledVoiceList(modelName);
    const auto reply = co_await listing;
    if (alive.expired()) co_return;
    container.notifier(defragAfterSizeProvider)->set(calcInstVoiceDataSize(container, reply));
}

}  // namespace app::services
