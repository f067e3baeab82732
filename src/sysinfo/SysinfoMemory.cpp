/*
 * Reads the system's and this process's memory figures from the kernel's proc files and formats
 * them as an eleven-line report. ReadKilobyteLines turns each file into a map from names to bytes.
 * ReadMemoryFigures turns the system's commit and physical figures into pages with the page size
 * and keeps the rest in bytes. FormatMemoryStatusText turns pages back into kilobytes through
 * PagesToShownKilobytes and divides bytes by 1024, so the page size has to travel inside the
 * figures.
 */
#include "sysinfo/SysinfoMemory.h"

#include "platform/SystemFiles.h"

#include <QByteArray>
#include <QList>

#include <map>
#include <unistd.h>

namespace {

// "Name:   1234 kB" lines, as /proc/meminfo and /proc/<pid>/status write
// them, to bytes; a line whose value is not a number is left out.
std::map<QByteArray, uint64_t> ReadKilobyteLines(const QString& path)
{
    std::map<QByteArray, uint64_t> values;
    QByteArray content;
    // An unreadable file gives an empty map, so every figure taken from it reads 0.
    if (!platform::readSystemFile(path, content))
        return values;
    for (const QByteArray& line : content.split('\n')) {
        const qsizetype colon = line.indexOf(':');
        // A line without a colon, or one that starts with a colon, has no name and is skipped.
        if (colon <= 0)
            continue;
        const QList<QByteArray> words = line.mid(colon + 1).simplified().split(' ');
        bool ok = false;
        const qulonglong number = words.value(0).toULongLong(&ok);
        if (!ok)
            continue;
        // Values without the "kB" unit, such as counts, are kept as they stand. "MemTotal: 16384
        // kB" gives 16777216, while "HugePages_Total: 0" gives 0. A later line with the same name
        // replaces an earlier one.
        const bool inKilobytes = words.value(1) == "kB";
        values[line.left(colon)] = inKilobytes ? uint64_t(number) * 1024 : uint64_t(number);
    }
    return values;
}

uint64_t ValueOf(const std::map<QByteArray, uint64_t>& values, const char* name)
{
    const auto found = values.find(QByteArray(name));
    return found == values.end() ? 0 : found->second;
}

// Block 1 counts pages and shows them as whole kilobytes rounded down to a
// multiple of the page size, which is how the figures have always read.
uint64_t PagesToShownKilobytes(uint64_t pages, uint64_t pageSize)
{
    // This divides first and multiplies after. 262144 pages of 4096 bytes give 256 * 4096 =
    // 1048576. 1000 such pages give 0 * 4096 = 0.
    return pages / 1024 * pageSize;
}

} // namespace

MemoryFigures ReadMemoryFigures()
{
    MemoryFigures figures;
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    // A failing sysconf leaves the page size 0. The page conversions below then give zero page
    // counts instead of dividing by zero.
    figures.PageSize = pageSize > 0 ? uint64_t(pageSize) : 0;

    const auto system = ReadKilobyteLines(QStringLiteral("/proc/meminfo"));
    const auto toPages = [&](const char* name) {
        return figures.PageSize ? ValueOf(system, name) / figures.PageSize : 0;
    };
    figures.CommitTotal = toPages("Committed_AS");
    figures.CommitLimit = toPages("CommitLimit");
    figures.PhysicalTotal = toPages("MemTotal");
    figures.PhysicalAvailable = toPages("MemAvailable");

    figures.TotalPhys = ValueOf(system, "MemTotal");
    figures.AvailPhys = ValueOf(system, "MemAvailable");
    // The load is set only when the total is known and the available figure does not exceed it;
    // otherwise it stays 0. A total of 16 GiB with 4 GiB available gives 75.
    if (figures.TotalPhys > 0 && figures.AvailPhys <= figures.TotalPhys)
        figures.MemoryLoad = uint32_t((figures.TotalPhys - figures.AvailPhys) * 100 / figures.TotalPhys);
    figures.TotalPageFile = ValueOf(system, "SwapTotal");
    figures.AvailPageFile = ValueOf(system, "SwapFree");

    const auto process = ReadKilobyteLines(QStringLiteral("/proc/self/status"));
    figures.PagefileUsage = ValueOf(process, "RssAnon") + ValueOf(process, "VmSwap");
    return figures;
}

QString FormatMemoryStatusText(const MemoryFigures& f)
{
    const auto line = [](const char* label, uint64_t value, const char* unit) {
        return QLatin1String(label) + QString::number(value) + QLatin1String(unit);
    };
    const auto shown = [&](uint64_t pages) { return PagesToShownKilobytes(pages, f.PageSize); };

    QString text;
    text += line("CommitTotal=\t\t", shown(f.CommitTotal), " kB\r\n");
    text += line("CommitLimit=\t\t", shown(f.CommitLimit), " kB\r\n");
    // ReadMemoryFigures never fills CommitPeak, so this line reads 0 unless the caller set the
    // figure.
    text += line("CommitPeak=\t\t\t", shown(f.CommitPeak), " kB\r\n");
    text += line("PhysicalTotal=\t\t", shown(f.PhysicalTotal), " kB\r\n");
    text += line("PhysicalAvailable=\t", shown(f.PhysicalAvailable), " kB\r\n");
    text += line("MemoryLoad=\t\t\t", f.MemoryLoad, " %\r\n");
    // The byte figures are shown as whole kilobytes, rounded down.
    text += line("TotalPhys=\t\t\t", f.TotalPhys / 1024, " kB\r\n");
    text += line("AvailPhys=\t\t\t", f.AvailPhys / 1024, " kB\r\n");
    text += line("TotalPageFile=\t\t", f.TotalPageFile / 1024, " kB\r\n");
    text += line("AvailPageFile=\t\t", f.AvailPageFile / 1024, " kB\r\n");
    text += line("PagefileUsage=", f.PagefileUsage / 1024, " kB\r\n");
    return text;
}

QString GetMemoryStatusText()
{
    return FormatMemoryStatusText(ReadMemoryFigures());
}
