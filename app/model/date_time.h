#pragma once

// A point in time that remembers whether it was given in UTC or in local time, as the history
// records store it.

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "app/model/record.h"

namespace app::model {

class DateTime {
public:
    using Instant = std::chrono::sys_time<std::chrono::microseconds>;

    DateTime() = default;
    static DateTime utc(Instant instant) { return DateTime(instant, true); }
    static DateTime local(Instant instant) { return DateTime(instant, false); }
    static DateTime nowUtc();

    // An ISO-8601 date, with or without a time (extended or basic form, up to six fraction
    // digits are kept). A text ending in "Z" or an offset gives a UTC time, one without either a
    // local time in the process's time zone. None for anything else, impossible dates included.
    static std::optional<DateTime> parse(std::string_view text);

    Instant instant() const { return instant_; }
    bool isUtc() const { return utc_; }
    DateTime toUtc() const { return utc(instant_); }
    DateTime toLocal() const { return local(instant_); }

    // "2024-05-08T09:30:00.125Z"; three more fraction digits only when the microseconds are not
    // zero ("2024-05-08T09:30:00.125250Z"). A local time is written as its clock time, without
    // "Z", so that it reads back as the same local time.
    std::string toIso8601() const;
    std::string toString() const { return toIso8601(); }

    // The same instant and both UTC or both local.
    bool operator==(const DateTime&) const = default;

private:
    DateTime(Instant instant, bool utc) : instant_(instant), utc_(utc) {}

    Instant instant_{};
    bool utc_ = true;
};

// A date as a JSON string in ISO-8601.
CRATELOOM_MODEL_FIELD_KIND_WITH_WRITE(Date, DateTime)

}  // namespace app::model

template <>
struct std::hash<app::model::DateTime> {
    std::size_t operator()(const app::model::DateTime& time) const noexcept {
        return std::hash<std::int64_t>{}(time.instant().time_since_epoch().count()) ^
               static_cast<std::size_t>(time.isUtc());
    }
};
