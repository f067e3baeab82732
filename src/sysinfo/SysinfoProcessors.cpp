#include "sysinfo/SysinfoProcessors.h"

#include "foundation/LibGenSizes.h"
#include "platform/SystemFiles.h"
#include "sysinfo/SysinfoText.h"

#include <QList>

#include <cmath>
#include <set>
#include <utility>
#include <vector>

namespace {

// Far above any kernel's processor limit; a list beyond it is not believed.
constexpr int kMaxProcessors = 1 << 16;

// A kernel processor list, "0-3,8,10-11", as the processor numbers in it;
// empty when the text is no such list.
std::vector<int> ParseProcessorList(const QByteArray& text)
{
    std::vector<int> numbers;
    for (const QByteArray& range : text.trimmed().split(',')) {
        const QList<QByteArray> ends = range.split('-');
        bool firstOk = false;
        bool lastOk = false;
        const int first = ends.value(0).toInt(&firstOk);
        const int last = ends.size() == 2 ? ends[1].toInt(&lastOk) : first;
        if (!firstOk || (ends.size() == 2 && !lastOk) || ends.size() > 2 || first < 0 || last < first
            || last - first >= kMaxProcessors || numbers.size() + size_t(last - first) >= size_t(kMaxProcessors))
            return {};
        for (int n = first; n <= last; ++n)
            numbers.push_back(n);
    }
    return numbers;
}

// The value of the first "key: value" line of a /proc text with that key.
QByteArray ProcLineValue(const QByteArray& content, const QByteArray& key)
{
    for (const QByteArray& line : content.split('\n')) {
        const qsizetype colon = line.indexOf(':');
        if (colon > 0 && line.left(colon).trimmed() == key)
            return line.mid(colon + 1);
    }
    return {};
}

// The processors this process may run on: its affinity, as the kernel prints
// it, less the processors that are offline.
std::vector<int> AllowedProcessors()
{
    QByteArray status;
    if (!platform::readSystemFile(QStringLiteral("/proc/self/status"), status))
        return {};
    std::vector<int> allowed = ParseProcessorList(ProcLineValue(status, "Cpus_allowed_list"));

    QByteArray online;
    if (platform::readSystemFileHead(QStringLiteral("/sys/devices/system/cpu/online"), online) == 0) {
        const std::vector<int> onlineList = ParseProcessorList(online);
        const std::set<int> onlineSet(onlineList.begin(), onlineList.end());
        if (!onlineSet.empty())
            std::erase_if(allowed, [&](int cpu) { return !onlineSet.contains(cpu); });
    }
    return allowed;
}

bool ReadTopologyNumber(int cpu, const char* name, int& value)
{
    QByteArray text;
    const QString path = QStringLiteral("/sys/devices/system/cpu/cpu%1/topology/%2").arg(cpu).arg(QLatin1String(name));
    if (platform::readSystemFileHead(path, text, 64) != 0)
        return false;
    bool ok = false;
    value = text.trimmed().toInt(&ok);
    return ok;
}

// The clock of the first processor in MHz: its nominal frequency when the
// kernel knows one, else the highest, else the current one; 0 when none.
int64_t FirstProcessorMegahertz(const QByteArray& cpuinfo)
{
    for (const char* name : {"base_frequency", "cpuinfo_max_freq"}) {
        QByteArray text;
        if (platform::readSystemFileHead(QStringLiteral("/sys/devices/system/cpu/cpu0/cpufreq/") + QLatin1String(name),
                                         text, 64)
            != 0)
            continue;
        bool ok = false;
        const qlonglong kilohertz = text.trimmed().toLongLong(&ok);
        if (ok && kilohertz > 0)
            return (kilohertz + 500) / 1000;
    }
    bool ok = false;
    const double megahertz = ProcLineValue(cpuinfo, "cpu MHz").trimmed().toDouble(&ok);
    return ok && megahertz > 0 && megahertz < 1e9 ? int64_t(std::llround(megahertz)) : 0;
}

} // namespace

int32_t GetLogicalProcessorInformation(int32_t* logicalCount, int32_t* coreCount)
{
    if (logicalCount)
        *logicalCount = 0;
    if (coreCount)
        *coreCount = 0;

    const std::vector<int> allowed = AllowedProcessors();
    if (allowed.empty())
        return 1;

    // A processor whose place is not told counts as a core of its own.
    std::set<std::pair<int, int>> cores;
    int unplaced = 0;
    for (const int cpu : allowed) {
        int package = 0;
        int core = 0;
        if (ReadTopologyNumber(cpu, "physical_package_id", package) && ReadTopologyNumber(cpu, "core_id", core))
            cores.emplace(package, core);
        else
            ++unplaced;
    }

    if (logicalCount)
        *logicalCount = int32_t(allowed.size());
    if (coreCount)
        *coreCount = int32_t(cores.size()) + unplaced;
    return 0;
}

QString GetProcessorNameText()
{
    QByteArray cpuinfo;
    platform::readSystemFile(QStringLiteral("/proc/cpuinfo"), cpuinfo, 16 << 20);
    const QString name = SystemValueText(ProcLineValue(cpuinfo, "model name"));
    const int64_t hertz = FirstProcessorMegahertz(cpuinfo) * 1'000'000;
    return name + QStringLiteral(", ") + FormatMetricValue(hertz, 2, QStringLiteral(" ")) + QStringLiteral("Hz");
}
