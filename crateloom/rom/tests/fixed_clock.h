#pragma once
// The clock the ROM writers read in the tests, so that the dates they write are known.

#include <ctime>

namespace VSF::TEST {

// 5 March 2025, 09:07 local time.
inline std::time_t FixedNow()
{
    std::tm time{};
    time.tm_year = 125;
    time.tm_mon = 2;
    time.tm_mday = 5;
    time.tm_hour = 9;
    time.tm_min = 7;
    time.tm_isdst = -1;
    return std::mktime(&time);
}

}  // namespace VSF::TEST
