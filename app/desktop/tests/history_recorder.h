/*
 * Drives the history notifiers of a provider container from one settable time. The constructor
 * gives each notifier a clock that reads the recorder's current time and switches the process's
 * TZ; the destructor puts TZ back. Each recording method first moves that time, then adds its
 * entry through the notifier, so the entry is made while the clock reads the chosen moment.
 */
#pragma once

// Histories written at chosen times, for the history pages' tests: the install history and the
// four preview histories take their time from the recorder, and the time zone is the test's while
// the recorder lives.

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include "app/model/content_type.h"
#include "app/model/date_time.h"
#include "app/services/history_lists.h"
#include "app/services/state.h"

namespace app::desktop::testing {

// The text must be one that parse accepts, since its result is dereferenced directly.
inline model::DateTime at(const char* iso) {
    return *model::DateTime::parse(iso);
}

class HistoryRecorder {
public:
    HistoryRecorder(services::ProviderContainer& container, const char* timeZone)
        : container_(container) {
        // Read before setTimeZone replaces the value, and copied because a later setenv may
        // invalidate getenv's pointer.
        if (const char* before = std::getenv("TZ")) timeZoneBefore_ = before;
        setTimeZone(timeZone);
        // Captures this rather than a time, so a later change of now reaches every notifier
        // without setting the clock again.
        const auto clock = [this] { return now; };
        container.notifier(services::installedHistoryListProvider)->setWallClock(clock);
        for (const services::ItemType type : services::kItemTypes)
            container.notifier(services::previewHistoryListProvider(type))->setWallClock(clock);
    }
    ~HistoryRecorder() {
        if (timeZoneBefore_) {
            setenv("TZ", timeZoneBefore_->c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        // Makes the C library take up the restored TZ.
        tzset();
    }
    // The clocks hold this object's address, and a copy would restore TZ a second time.
    HistoryRecorder(const HistoryRecorder&) = delete;
    HistoryRecorder& operator=(const HistoryRecorder&) = delete;

    // A POSIX TZ text: "Europe/Berlin", or "<+0030>-00:30" for half an hour ahead of UTC.
    static void setTimeZone(const char* timeZone) {
        setenv("TZ", timeZone, 1);
        tzset();
    }

    void installNow(const char* when, model::ContentType type, const std::string& id) {
        now = at(when);
        container_.notifier(services::installedHistoryListProvider)
            ->addHistoryFromInstallNow(type, id);
    }
    void installQueue(const char* when, const std::string& name, services::StringList styleIds,
                      services::StringList voiceIds, services::StringList multipadIds = {},
                      services::StringList songIds = {}) {
        now = at(when);
        container_.notifier(services::installedHistoryListProvider)
            ->addHistoryFromInstallQueue(name, std::move(styleIds), std::move(voiceIds),
                                         std::move(multipadIds), std::move(songIds));
    }
    void preview(const char* when, model::ContentType type, const std::string& id) {
        // The time stays here after the call, until another call or a direct assignment moves it,
        // backwards too.
        now = at(when);
        container_
            .notifier(services::previewHistoryListProvider(static_cast<services::ItemType>(type)))
            ->addHistory(id);
    }

    model::DateTime now = at("2024-05-01T00:00:00Z");

private:
    services::ProviderContainer& container_;
    // Empty when TZ was unset, which is distinct from TZ set to an empty text.
    std::optional<std::string> timeZoneBefore_;
};

}  // namespace app::desktop::testing
