#pragma once

// The analytics client: named events with parameters, kept on this machine as JSON Lines in
// "analytics_events.jsonl" in the user's data folder; nothing goes over the network. Logging
// does nothing until the client is started, for the whole process when it was started with
// collection disabled, and from the moment the user switches data sending off.

#include <cstdint>
#include <map>
#include <string>
#include <variant>

namespace app::services {

// The analytics project's client settings, read from the deployment settings (empty defaults).
struct AnalyticsOptions {
    std::string apiKey;
    std::string appId;
    std::string messagingSenderId;
    std::string projectId;
    std::string storageBucket;
    std::string iosBundleId;

    static AnalyticsOptions fromSettings();
};

using AnalyticsValue = std::variant<std::string, std::int64_t, double>;
using AnalyticsParameters = std::map<std::string, AnalyticsValue>;

class Analytics {
public:
    // Starts the client once per process; later calls change nothing. Returns false when the
    // events file cannot be placed: the client then stays unstarted.
    bool start(bool collectionDisabled, const AnalyticsOptions& options);

    // Records one event. Parameters that would carry the user's paths, song titles or file names
    // are left out; the event keeps its name and its other parameters.
    void log(const std::string& name, const AnalyticsParameters& parameters = {});

    // The user switched data sending off: nothing more is recorded in this process. Switching it
    // on again takes effect at the next start, which reads the stored choice.
    void stopCollection() { collecting_ = false; }

    bool isStarted() const { return started_; }
    bool isCollecting() const { return started_ && collecting_; }
    const AnalyticsOptions& options() const { return options_; }
    const std::string& eventsFilePath() const { return eventsFilePath_; }

private:
    bool started_ = false;
    bool collecting_ = false;
    AnalyticsOptions options_;
    std::string eventsFilePath_;
};

// The process's client.
Analytics& analytics();

}  // namespace app::services
