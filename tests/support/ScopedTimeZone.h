#pragma once

#include <QByteArray>

#include <cstdlib>
#include <ctime>

namespace zt::test {

// Sets TZ (a POSIX rule such as "CET-1CEST,M3.5.0,M10.5.0/3", so that no
// zone database is needed) for the life of the object, then restores it.
class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const char* tz)
    {
        if (const char* old = std::getenv("TZ")) {
            hadOld_ = true;
            old_ = old;
        }
        ::setenv("TZ", tz, 1);
        ::tzset();
    }
    ~ScopedTimeZone()
    {
        if (hadOld_)
            ::setenv("TZ", old_.constData(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }
    ScopedTimeZone(const ScopedTimeZone&) = delete;
    ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

private:
    bool hadOld_ = false;
    QByteArray old_;
};

// The zones the date tests run under: UTC, and one whose offset changes with
// the date (UTC+1 in winter, UTC+2 in summer).
inline constexpr const char* kZoneUtc = "UTC0";
inline constexpr const char* kZoneCentralEurope = "CET-1CEST,M3.5.0,M10.5.0/3";

} // namespace zt::test
