/*
 * Holds the pure rules behind the main window's messages: the keep-awake timing, the sleep
 * threshold and countdown decision, the conversion of dropped URLs into names, and the log banner.
 * None of them touches a window, so each can be called with plain values.
 */
#include "ui/main/scans/MainMessages.h"

#include "model/ScanGroup.h"
#include "platform/FileUrl.h"

#include <algorithm>

// Example: a first call at 1000 records 1000 and answers false. A call at 21000 is not past 1000 +
// 20000, so it answers false. A call at 21001 answers true and becomes the new mark.
bool TKeepAwakeTicks::Due(uint64_t nowMs)
{
    if (!m_started) {
        m_started = true;
        m_last = nowMs;
        return false;
    }
    if (nowMs <= m_last + kEveryMs)
        return false;
    m_last = nowMs;
    return true;
}

uint64_t SleepThresholdMs(const QString& minutesText)
{
    bool ok = false;
    const qlonglong minutes = minutesText.trimmed().toLongLong(&ok);
    // Minutes beyond any uptime are as good as none: keep the product in range.
    constexpr qlonglong kMaxMinutes = qlonglong(UINT64_MAX / 60000);
    // " 15 " gives 900000 ms; "abc", "1.5", "0" and "-3" all give 0, the countdown off.
    if (!ok || minutes <= 0)
        return 0;
    return uint64_t(std::min(minutes, kMaxMinutes)) * 60000;
}

bool SleepCountdownDue(uint64_t thresholdMs, uint64_t startTick, uint64_t nowMs, int32_t scanStatus)
{
    // A startTick of 0 means no start was recorded. nowMs > startTick guards the unsigned
    // subtraction. Example: threshold 900000 and start 1000; at 901001 the scans ran 900000 ms,
    // not more than the threshold, so no countdown; at 901002 it is due if the status is ssEnded.
    return thresholdMs != 0 && startTick != 0 && nowMs > startTick && nowMs - startTick > thresholdMs &&
           scanStatus == ssEnded;
}

QString DroppedName(const QUrl& url)
{
    // The URL's percent-encoded bytes are the name's own: Qt's decoding
    // would turn a byte that is not UTF-8 into U+FFFD, another name.
    if (const QString path = platform::pathFromFileUrl(url.toEncoded()); !path.isEmpty())
        return path;
    if (url.isLocalFile())
        return url.toLocalFile();
    if (url.scheme().compare(QLatin1String("smb"), Qt::CaseInsensitive) == 0 && !url.host().isEmpty()) {
        QString path = url.path(QUrl::FullyDecoded);
        while (path.endsWith(u'/') && path.size() > 1)
            path.chop(1);
        return QStringLiteral("//") + url.host() + (path == QLatin1String("/") ? QString() : path);
    }
    return QString();
}

QStringList DroppedNames(const QList<QUrl>& urls)
{
    QStringList names;
    for (const QUrl& url : urls)
        if (const QString name = DroppedName(url); !name.isEmpty())
            names << name;
    return names;
}

QString DroppedServerNodeName(const QString& serverPart)
{
    QString name = serverPart;
    while (name.startsWith(u'/'))
        name.remove(0, 1);
    return name.toUpper();
}

QString ScanBanner(const QString& title, int32_t searchId)
{
    const QString rule = QStringLiteral("|-------------------------------------------|\r\n");
    // Lines end in CR LF; the id follows the title directly, as in "title(7)".
    return QStringLiteral("\r\n") + rule + QStringLiteral("|\t         ") + title + u'(' + QString::number(searchId) +
           QStringLiteral(")            |\r\n") + rule;
}
