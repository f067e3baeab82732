#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <cstdint>

// The numbered messages the main window handles besides those the scans and
// the logger define (engine/ScanViews.h, engine/PrepareGroupPool.h,
// foundation/Logs.h). Any other number reaching the window is consumed
// without effect.
constexpr uint32_t WM_ScanProgressTick = 1059;     // the progress timer, every 800 ms
constexpr uint32_t WM_NetworkDiscoveryEnded = 1097; // a network discovery has ended
constexpr uint32_t WM_NetworkDiscoveryTick = 1104;  // time to look at the network again

// The system is asked to stay awake at most once every 20 s, the first time
// 20 s after the first check. Times are milliseconds of the scans' monotonic
// tick (GetScanTick).
class TKeepAwakeTicks {
public:
    static constexpr uint64_t kEveryMs = 20000;
    // Whether this check asks the system to stay awake.
    bool Due(uint64_t nowMs);

private:
    bool m_started = false;
    uint64_t m_last = 0;
};

// The sleep threshold of the edit (whole minutes) in milliseconds; a text
// that is no whole number, or a negative one, switches the countdown off (0).
uint64_t SleepThresholdMs(const QString& minutesText);

// Whether the end of the last running scan opens the sleep countdown: a
// threshold is set, scans were running since `startTick`, longer than the
// threshold, and the scan ended normally (an aborted one never sleeps).
bool SleepCountdownDue(uint64_t thresholdMs, uint64_t startTick, uint64_t nowMs, int32_t scanStatus);

// The log's banner of a scan: a rule, "|", a tab, the title (its spaces
// included) with the search id in brackets, and a rule again.
QString ScanBanner(const QString& title, int32_t searchId);

// The name a dropped URL stands for: a local file's path, or "//host/share/…"
// for a network share's smb:// URL; "" for anything else.
QString DroppedName(const QUrl& url);
QStringList DroppedNames(const QList<QUrl>& urls);

// The server node's name for a dropped network path's server part
// ("//nas" gives "NAS").
QString DroppedServerNodeName(const QString& serverPart);

// What a drop reads of the dropped names. The program's answers come from
// the file system; tests put their own in place.
class TDropFacts {
public:
    virtual ~TDropFacts() = default;
    virtual bool IsFile(const QString& name) const;
    virtual bool IsFolder(const QString& name) const;
    // Every file below the folder, its sub-folders' included.
    virtual QStringList FilesBelow(const QString& folder) const;
};
// Null puts the file system's back.
void SetDropFacts(const TDropFacts* facts);
const TDropFacts& DropFacts();
