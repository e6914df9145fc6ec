#pragma once

// The probe the home page runs once when it opens: one real request to the content server, and
// the alert to show when it fails (the computer is off the internet, or the server is under
// maintenance). Made fresh for each check; it owns its own REST client.

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/l10n/l10n.h"
#include "app/model/instruments.h"
#include "app/model/responses.h"
#include "app/services/search_core.h"

namespace app::services {

// What the user is told when the check fails: the main and the sub message of the alert.
struct NetworkAlert {
    enum class Kind { serverMaintenance, noInternet };
    Kind kind;
    l10n::Key mainMessage;
    l10n::Key subMessage;
    bool operator==(const NetworkAlert&) const = default;
};

// 503 tells of maintenance; any other status, or none, of the internet.
NetworkAlert networkAlertFor(std::optional<int> lastStatusCode);

class NetworkConnectingCheck {
public:
    // A REST client on the content API with its headers and 5-second time-outs, and the HTTP
    // layer's own status rule (200 to 299).
    NetworkConnectingCheck();

    // Page 0 of the style list for the models; none on any failure. A status the client
    // refused is kept in lastStatusCode.
    Task<std::optional<model::StyleResponse>> fetchStyleListPage(
        std::vector<model::Instruments> models);
    // True when page 0 of the qt52 style list came back.
    Task<bool> networkConnectingCheck();
    // Runs the check and, when it fails, calls `showAlert` with the alert to show. Returns at
    // once; the check keeps itself until it ends.
    void showDialogIfNetworkError(std::function<void(const NetworkAlert&)> showAlert);

    // The status of the last failed probe; none after a success or a failure without one.
    std::optional<int> lastStatusCode() const { return state_->lastStatusCode; }

private:
    struct State {
        SearchCore core;
        std::optional<int> lastStatusCode;
    };
    static Task<std::optional<model::StyleResponse>> probe(std::shared_ptr<State> state,
                                                          std::vector<model::Instruments> models);
    static Task<bool> check(std::shared_ptr<State> state);

    std::shared_ptr<State> state_;
};

}  // namespace app::services
