#include "app/model/date_time.h"

#include <cerrno>
#include <cstdio>
#include <ctime>

#include "app/model/record.h"
#include "app/model/record_io.h"

namespace app::model {

namespace {

using namespace std::chrono;

// Civil fields of a date and clock time.
struct CivilTime {
    int year = 0;
    unsigned month = 1, day = 1, hour = 0, minute = 0, second = 0;
    std::int64_t microsecond = 0;
};

// A cursor over the text with the small steps of the grammar.
class Reader {
public:
    explicit Reader(std::string_view text) : text_(text) {}
    bool atEnd() const { return pos_ == text_.size(); }
    bool accept(std::string_view chars) {
        if (atEnd() || chars.find(text_[pos_]) == std::string_view::npos) return false;
        ++pos_;
        return true;
    }
    char peek() const { return atEnd() ? '\0' : text_[pos_]; }
    bool isDigit() const { return peek() >= '0' && peek() <= '9'; }
    // Exactly `count` digits.
    std::optional<int> digits(int count) {
        int value = 0;
        for (int i = 0; i < count; ++i) {
            if (!isDigit()) return std::nullopt;
            value = value * 10 + (text_[pos_++] - '0');
        }
        return value;
    }
    // One or more digits as microseconds: the first six count, later ones are dropped.
    std::optional<std::int64_t> fraction() {
        std::int64_t micros = 0;
        int count = 0;
        while (isDigit()) {
            if (count < 6) micros = micros * 10 + (text_[pos_] - '0');
            ++count;
            ++pos_;
        }
        if (count == 0) return std::nullopt;
        for (; count < 6; ++count) micros *= 10;
        return micros;
    }

private:
    std::string_view text_;
    std::size_t pos_ = 0;
};

// Reads `[sep] digits` where the separator must be present in the extended form and absent in
// the basic one.
std::optional<int> field(Reader& reader, bool extended, char separator, int count) {
    if (extended && !reader.accept(std::string_view(&separator, 1))) return std::nullopt;
    return reader.digits(count);
}

bool validCivil(const CivilTime& t) {
    const year_month_day date{year{t.year}, month{t.month}, day{t.day}};
    return date.ok() && t.hour < 24 && t.minute < 60 && t.second < 60;
}

sys_time<microseconds> utcInstant(const CivilTime& t) {
    const sys_days days{year_month_day{year{t.year}, month{t.month}, day{t.day}}};
    return time_point_cast<microseconds>(days) + hours{t.hour} + minutes{t.minute} +
           seconds{t.second} + microseconds{t.microsecond};
}

std::optional<sys_time<microseconds>> localInstant(const CivilTime& t) {
    std::tm fields{};
    fields.tm_year = t.year - 1900;
    fields.tm_mon = static_cast<int>(t.month) - 1;
    fields.tm_mday = static_cast<int>(t.day);
    fields.tm_hour = static_cast<int>(t.hour);
    fields.tm_min = static_cast<int>(t.minute);
    fields.tm_sec = static_cast<int>(t.second);
    fields.tm_isdst = -1;
    errno = 0;
    const std::time_t time = std::mktime(&fields);
    if (time == static_cast<std::time_t>(-1) && errno != 0) return std::nullopt;
    return sys_seconds{seconds{time}} + microseconds{t.microsecond};
}

CivilTime utcCivil(sys_time<microseconds> instant) {
    const auto days = floor<std::chrono::days>(instant);
    const year_month_day date{days};
    const hh_mm_ss clock{floor<seconds>(instant - days)};
    return {static_cast<int>(date.year()),
            static_cast<unsigned>(date.month()),
            static_cast<unsigned>(date.day()),
            static_cast<unsigned>(clock.hours().count()),
            static_cast<unsigned>(clock.minutes().count()),
            static_cast<unsigned>(clock.seconds().count()),
            (instant - floor<seconds>(instant)).count()};
}

CivilTime localCivil(sys_time<microseconds> instant) {
    const auto wholeSeconds = floor<seconds>(instant);
    const std::time_t time = wholeSeconds.time_since_epoch().count();
    std::tm fields{};
    localtime_r(&time, &fields);
    return {fields.tm_year + 1900,
            static_cast<unsigned>(fields.tm_mon + 1),
            static_cast<unsigned>(fields.tm_mday),
            static_cast<unsigned>(fields.tm_hour),
            static_cast<unsigned>(fields.tm_min),
            static_cast<unsigned>(fields.tm_sec),
            (instant - wholeSeconds).count()};
}

}  // namespace

DateTime DateTime::nowUtc() {
    return utc(time_point_cast<microseconds>(system_clock::now()));
}

std::optional<DateTime> DateTime::parse(std::string_view text) {
    Reader reader(text);
    CivilTime t;
    // The year: four digits, or a sign and six digits.
    if (reader.peek() == '+' || reader.peek() == '-') {
        const bool negative = reader.peek() == '-';
        reader.accept("+-");
        const auto yearValue = reader.digits(6);
        if (!yearValue) return std::nullopt;
        t.year = negative ? -*yearValue : *yearValue;
    } else {
        const auto yearValue = reader.digits(4);
        if (!yearValue) return std::nullopt;
        t.year = *yearValue;
    }
    const bool extendedDate = reader.peek() == '-';
    const auto monthValue = field(reader, extendedDate, '-', 2);
    const auto dayValue = field(reader, extendedDate, '-', 2);
    if (!monthValue || !dayValue) return std::nullopt;
    t.month = static_cast<unsigned>(*monthValue);
    t.day = static_cast<unsigned>(*dayValue);

    bool utc = false;
    std::int64_t offsetMinutes = 0;
    if (reader.accept("Tt ")) {
        const auto hourValue = reader.digits(2);
        if (!hourValue) return std::nullopt;
        t.hour = static_cast<unsigned>(*hourValue);
        // Minutes and seconds may follow, with ":" before each or (basic form) without.
        const bool extendedTime = reader.peek() == ':';
        auto another = [&] { return extendedTime ? reader.peek() == ':' : reader.isDigit(); };
        if (another()) {
            const auto minuteValue = field(reader, extendedTime, ':', 2);
            if (!minuteValue) return std::nullopt;
            t.minute = static_cast<unsigned>(*minuteValue);
            if (another()) {
                const auto secondValue = field(reader, extendedTime, ':', 2);
                if (!secondValue) return std::nullopt;
                t.second = static_cast<unsigned>(*secondValue);
                if (reader.accept(".,")) {
                    const auto micros = reader.fraction();
                    if (!micros) return std::nullopt;
                    t.microsecond = *micros;
                }
            }
        }
        if (reader.accept("Zz")) {
            utc = true;
        } else if (reader.peek() == '+' || reader.peek() == '-') {
            const int sign = reader.peek() == '-' ? -1 : 1;
            reader.accept("+-");
            const auto offsetHours = reader.digits(2);
            if (!offsetHours || *offsetHours > 23) return std::nullopt;
            int offsetMinutePart = 0;
            if (!reader.atEnd()) {
                reader.accept(":");
                const auto value = reader.digits(2);
                if (!value || *value > 59) return std::nullopt;
                offsetMinutePart = *value;
            }
            utc = true;
            offsetMinutes = sign * (*offsetHours * 60 + offsetMinutePart);
        }
    }
    if (!reader.atEnd() || !validCivil(t)) return std::nullopt;

    if (utc) return DateTime::utc(utcInstant(t) - minutes{offsetMinutes});
    const auto instant = localInstant(t);
    if (!instant) return std::nullopt;
    return DateTime::local(*instant);
}

std::string DateTime::toIso8601() const {
    const CivilTime t = utc_ ? utcCivil(instant_) : localCivil(instant_);
    char yearText[16];
    if (t.year >= 0 && t.year <= 9999) {
        std::snprintf(yearText, sizeof yearText, "%04d", t.year);
    } else {
        std::snprintf(yearText, sizeof yearText, "%c%06d", t.year < 0 ? '-' : '+',
                      t.year < 0 ? -t.year : t.year);
    }
    char text[64];
    std::snprintf(text, sizeof text, "%s-%02u-%02uT%02u:%02u:%02u.%03d", yearText, t.month, t.day,
                  t.hour, t.minute, t.second, static_cast<int>(t.microsecond / 1000));
    std::string out = text;
    if (t.microsecond % 1000 != 0) {
        std::snprintf(text, sizeof text, "%03d", static_cast<int>(t.microsecond % 1000));
        out += text;
    }
    if (utc_) out += 'Z';
    return out;
}

Decoded<DateTime> Date::read(const Json* json) {
    return Text::read(json).and_then([](const std::string& text) -> Decoded<DateTime> {
        const auto time = DateTime::parse(text);
        if (!time) {
            return tl::unexpected(
                DecodeError{{}, {}, "expected an ISO-8601 date, found \"" + text + "\""});
        }
        return *time;
    });
}

Json Date::write(const Value& value) {
    return value.toIso8601();
}

}  // namespace app::model
