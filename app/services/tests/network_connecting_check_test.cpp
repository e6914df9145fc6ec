/*
 * Turns the outcome of a probe request to a scripted content server into the alert the user sees,
 * and checks each step of that. The mapping from status code to alert texts is tested alone first.
 * The parameterised test then sends the probe twice through one NetworkConnectingCheck, once with
 * a callback and once awaited, and compares the answer, the alert and the status code the check
 * keeps. The server has to be scripted or stopped before a probe starts. The kept status belongs
 * to the latest request, as the last test shows.
 */
#include "app/services/network_connecting_check.h"

#include <gtest/gtest.h>

#include "app/services/testing/content_server_test.h"

namespace app::services {
namespace {

using tools::PathBehaviour;
using AlertKind = NetworkAlert::Kind;

// The English texts of the alert, as the user reads them.
TEST(NetworkAlertTest, MaintenanceOnlyFor503) {
    const l10n::L10nEn english;
    // The alert carries message keys, not texts, so they are looked up in the English table before
    // they are compared.
    auto texts = [&](std::optional<int> status) {
        const auto alert = networkAlertFor(status);
        return std::pair(english.text(alert.mainMessage).toStdString(),
                         english.text(alert.subMessage).toStdString());
    };
    EXPECT_EQ(networkAlertFor(503).kind, AlertKind::serverMaintenance);
    EXPECT_EQ(texts(503), std::pair(std::string("FAILED TO CONNECT TO THE SERVER"),
                                    std::string("PLEASE TRY AGAIN LATER.")));
    // The empty optional stands for a request that got no status at all. It gives the same alert
    // as a status other than 503, even a 2xx one such as 204.
    for (const std::optional<int> status : {std::optional(500), std::optional(404),
                                            std::optional(204), std::optional<int>()}) {
        EXPECT_EQ(networkAlertFor(status).kind, AlertKind::noInternet);
        EXPECT_EQ(texts(status),
                  std::pair(std::string("CONNECT TO THE INTERNET"),
                            std::string("YOU NEED TO CONNECT TO THE INTERNET TO USE THIS APP'S "
                                        "FUNCTIONS.")));
    }
}

// One outcome of the probe. The alert and the kept status vary separately: a 500 and a silent
// server both show noInternet, but only the 500 leaves a status code behind.
struct ProbeCase {
    const char* name;
    std::optional<PathBehaviour> behaviour;  // none: the server is gone
    std::optional<int> lastStatusCode;
    std::optional<AlertKind> alert;  // none: the check succeeds
};

class NetworkConnectingCheckTest : public testing::ContentServerTest {
protected:
    // The path both probes request. A style list page for qt52 uses the same one, which the last
    // test relies on.
    static constexpr const char* kProbe = "/listall/style/ZRD-QT52/0";
};

class ProbeOutcomeTest : public NetworkConnectingCheckTest,
                         public ::testing::WithParamInterface<ProbeCase> {};

// The check as the home page runs it, and the same probe awaited, on one server.
TEST_P(ProbeOutcomeTest, ChoosesTheAlertFromTheOutcome) {
    if (GetParam().behaviour) {
        // The answer is scripted for every call because the test sends the probe twice. A single
        // scripted answer would leave the second probe with the ordinary page.
        server.script(kProbe, *GetParam().behaviour, tools::Calls::Every);
    } else {
        server.stop();
    }
    NetworkConnectingCheck check;
    std::optional<NetworkAlert> shown;
    // Not awaited here. The result arrives through the callback, possibly after the second probe
    // has ended.
    check.showDialogIfNetworkError([&](const NetworkAlert& alert) { shown = alert; });
    const auto reachable = check.networkConnectingCheck();
    // A silent server never answers, so only a timeout ends the probes. Both requests must have
    // arrived before time is moved on, or a late one would still be waiting afterwards.
    if (GetParam().behaviour && GetParam().behaviour->silent) {
        ASSERT_TRUE(waitForRequests(kProbe, 2));
        advanceUntilDone(reachable);
    }

    EXPECT_EQ(await(reachable), !GetParam().alert);
    EXPECT_EQ(check.lastStatusCode(), GetParam().lastStatusCode);
    // The awaited probe being done says nothing about the other one, so the callback is waited for
    // separately.
    if (GetParam().alert) {
        ASSERT_TRUE(engine::testing::waitUntil([&] { return shown.has_value(); }));
        EXPECT_EQ(shown->kind, *GetParam().alert);
    }
    if (GetParam().behaviour) {
        // Two probes make exactly two requests, so a failed probe is not repeated. A stopped
        // server has no count to compare.
        EXPECT_EQ(server.requestCount(kProbe), 2u);
    }
}

// The 204 case is the odd one: the request succeeds but brings no page, so the check fails with an
// alert and keeps no status code.
INSTANTIATE_TEST_SUITE_P(
    Outcomes, ProbeOutcomeTest,
    ::testing::Values(
        ProbeCase{"Page", PathBehaviour{}, std::nullopt, std::nullopt},
        ProbeCase{"Maintenance", PathBehaviour::answering(503), 503, AlertKind::serverMaintenance},
        ProbeCase{"ServerError", PathBehaviour::answering(500), 500, AlertKind::noInternet},
        ProbeCase{"NotFound", PathBehaviour::answering(404), 404, AlertKind::noInternet},
        ProbeCase{"NoContent", PathBehaviour::answering(204), std::nullopt, AlertKind::noInternet},
        ProbeCase{"Silent", PathBehaviour::stalled(), std::nullopt, AlertKind::noInternet},
        ProbeCase{"ConnectionRefused", std::nullopt, std::nullopt, AlertKind::noInternet}),
    [](const auto& info) { return info.param.name; });

TEST_F(NetworkConnectingCheckTest, AFailureOfAnotherKindKeepsNoStatus) {
    server.script(kProbe, PathBehaviour::answering(503));
    NetworkConnectingCheck check;
    EXPECT_FALSE(await(check.fetchStyleListPage({model::Instruments::qt52})).has_value());
    EXPECT_EQ(check.lastStatusCode(), 503);

    // The request without an instrument goes to another path, which the pattern covers. Its answer
    // arrives but cannot be parsed, so the 503 kept from the request before must be cleared, not
    // carried over.
    server.script("/listall/style/*/0", PathBehaviour::malformed());
    EXPECT_FALSE(await(check.fetchStyleListPage({})).has_value());
    EXPECT_EQ(check.lastStatusCode(), std::nullopt);
}

}  // namespace
}  // namespace app::services
