/*
 * Decides when the new-version check and the install statistics run, and which announced versions
 * are shown, from NumStarts, LastCheckUpdate and LastCheckUpdateVersion. The caller checks
 * UpdateCheckDue, marks the check with MarkUpdateCheck before asking the service, and then passes
 * the reply to TakeAnnouncedVersion.
 */
#include "settings/SettingsUpdateCheck.h"

#include "settings/ProgramKey.h"
#include "settings/Settings.h"
#include "settings/SettingsClock.h"

namespace {
constexpr uint32_t kUpdateCheckPeriodSeconds = 432000;
}

TVersionNumber ParseVersionNumber(const QString& text)
{
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    if (point < 0)
        return {};
    bool majorOk = false;
    bool minorOk = false;
    // Only the first "." splits: "13.004" gives 13.4, and "1.2.3" gives 0.0 because "2.3" is not
    // an integer.
    const TVersionNumber version{text.left(point).toInt(&majorOk), text.mid(point + 1).toInt(&minorOk)};
    return majorOk && minorOk ? version : TVersionNumber{};
}

bool AutomaticUpdateCheckAllowed()
{
    return ReadSetting(Settings.NumStarts) > 2;
}

bool InstallStatisticsDue()
{
    return ReadSetting(Settings.NumStarts) == 3;
}

bool UpdateCheckDue(int64_t nowUtcSeconds)
{
    // Unsigned wrap-around: a stored 100 with now 50 gives an elapsed time near 2^32, so the check
    // is due.
    const uint32_t elapsed = RegistrySeconds(nowUtcSeconds) - uint32_t(ReadSetting(Settings.LastCheckUpdate));
    return elapsed > kUpdateCheckPeriodSeconds;
}

void MarkUpdateCheck(int64_t nowUtcSeconds)
{
    Settings.LastCheckUpdate.store(int32_t(RegistrySeconds(nowUtcSeconds)), std::memory_order_relaxed);
}

bool AnnouncedVersionIsNew(const QString& announced)
{
    const TVersionNumber version = ParseVersionNumber(announced);
    // Versions compare by Major, then Minor, through the defaulted <=>; the announced version must
    // beat both the running version and the last one shown.
    return version > ParseVersionNumber(ProgramVersionText()) &&
           version > ParseVersionNumber(Settings.LastCheckUpdateVersion.get());
}

bool TakeAnnouncedVersion(const QString& announced)
{
    if (!AnnouncedVersionIsNew(announced))
        return false;
    Settings.LastCheckUpdateVersion.set(announced);
    return true;
}
