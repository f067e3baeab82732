#pragma once

#include "foundation/SystemTime.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace zt::test {

// A calendar record with the day of week left at 0; fields out of range are
// kept as given, so that tests can build invalid dates too.
inline SYSTEMTIME systemTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0, int ms = 0)
{
    SYSTEMTIME st;
    st.wYear = uint16_t(year);
    st.wMonth = uint16_t(month);
    st.wDay = uint16_t(day);
    st.wHour = uint16_t(hour);
    st.wMinute = uint16_t(minute);
    st.wSecond = uint16_t(second);
    st.wMilliseconds = uint16_t(ms);
    return st;
}

// The FILETIME of a valid UTC date; a failed expectation otherwise.
inline FILETIME fileTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0, int ms = 0)
{
    FILETIME time = 0;
    EXPECT_TRUE(SystemTimeToFileTime(systemTime(year, month, day, hour, minute, second, ms), time));
    return time;
}

} // namespace zt::test
