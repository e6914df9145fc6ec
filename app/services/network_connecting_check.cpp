/*
 * Requests one page from the content API and turns the outcome into a yes or no and, on failure,
 * an alert. The coroutines that do the work are static and take the shared State by value, so the
 * client and the last status live until the request ends, even when the object that began it is
 * gone. A probe clears the status first and sets it only for an HttpError; the check and the
 * choice of alert read it afterwards.
 */
#include "app/services/network_connecting_check.h"

#include "app/services/contents_searcher.h"

namespace app::services {

NetworkAlert networkAlertFor(std::optional<int> lastStatusCode) {
    using l10n::Key;
    // An empty optional never equals a number, so a failure without a status falls through with
    // the others: 503 gives serverMaintenance, 500 and none both give noInternet.
    if (lastStatusCode == 503) {
        return {NetworkAlert::Kind::serverMaintenance, Key::notConnectServerMaintenance,
                Key::notConnectServerMaintenanceMessage};
    }
    return {NetworkAlert::Kind::noInternet, Key::notConnectInternet, Key::notConnectInternetMessage};
}

NetworkConnectingCheck::NetworkConnectingCheck()
    : state_(std::make_shared<State>(State{SearchCore::forContentApi(StatusRule::any2xx), {}})) {}

Task<std::optional<model::StyleResponse>> NetworkConnectingCheck::fetchStyleListPage(
    std::vector<model::Instruments> models) {
    return probe(state_, std::move(models));
}

Task<std::optional<model::StyleResponse>> NetworkConnectingCheck::probe(
    std::shared_ptr<State> state, std::vector<model::Instruments> models) {
    state->lastStatusCode.reset();
    try {
        auto page = state->core.fetchStyleListPage(modelSegment(models), "0");
        co_return co_await page;
    } catch (const HttpError& error) {
        state->lastStatusCode = error.status();
    } catch (const std::exception&) {
    }
    co_return std::nullopt;
}

Task<bool> NetworkConnectingCheck::networkConnectingCheck() {
    return check(state_);
}

Task<bool> NetworkConnectingCheck::check(std::shared_ptr<State> state) {
    // Made before the co_await: GCC 12 cannot keep an initializer list's array across one.
    std::vector<model::Instruments> models(1, model::Instruments::qt52);
    auto page = co_await probe(state, std::move(models));
    co_return page.has_value() && !state->lastStatusCode;
}

void NetworkConnectingCheck::showDialogIfNetworkError(
    std::function<void(const NetworkAlert&)> showAlert) {
    // The copy of the check shares state_ with this object, so lastStatusCode() after the await
    // reads what the probe wrote.
    detach(launch([check = *this, showAlert = std::move(showAlert)]() mutable -> Task<> {
        if (!co_await check.networkConnectingCheck()) {
            showAlert(networkAlertFor(check.lastStatusCode()));
        }
    }));
}

}  // namespace app::services
