/*
 * Tests processor counts and the processor name text against snapshot roots, built sysfs and proc
 * trees, and the live machine. WriteTopology lays out core and package ids the way the kernel
 * numbers threads. The cases then vary Cpus_allowed_list in /proc/self/status and the online list,
 * to check that GetLogicalProcessorInformation counts only processors that are both allowed and
 * online, plus the cores they sit on. When the affinity cannot be read, it returns 1 with both
 * counts at zero. The last test checks that GetLogicalProcessorCount and GetPhysicalCoreCount keep
 * their first values after the root changes.
 */
#include "sysinfo/SysinfoProcessorCounts.h"
#include "sysinfo/SysinfoProcessors.h"

#include "QStringPrinter.h"
#include "support/SystemRoot.h"

#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include <set>

namespace {

using zt::test::SystemRoot;
using zt::test::SystemTree;

// A machine of `cores` cores with two threads each, processors numbered as
// the kernel does (the second threads after all first ones).
void WriteTopology(const SystemTree& tree, int cores)
{
    // With cores = 4, cpu0 to cpu3 get core_id 0 to 3 and cpu4 to cpu7 get 0 to 3 again, so cpuN
    // and cpuN+4 are the two threads of one core.
    for (int cpu = 0; cpu < 2 * cores; ++cpu) {
        const QString folder = QStringLiteral("/sys/devices/system/cpu/cpu%1/topology/").arg(cpu);
        tree.write(folder + QStringLiteral("physical_package_id"), "0\n");
        tree.write(folder + QStringLiteral("core_id"), QByteArray::number(cpu % cores) + "\n");
    }
}

TEST(Processors, SnapshotCountsThreadsAndCores)
{
    SystemRoot root(zt::test::testDataPath(QStringLiteral("sysroot-debian12")));
    int32_t logical = -1;
    int32_t cores = -1;
    // A return of 0 means the counts were found.
    EXPECT_EQ(GetLogicalProcessorInformation(&logical, &cores), 0);
    EXPECT_EQ(logical, 8);
    EXPECT_EQ(cores, 4);

    int32_t only = -1;
    EXPECT_EQ(GetLogicalProcessorInformation(nullptr, &only), 0) << "an out not given is skipped";
    EXPECT_EQ(only, 4);
}

// A process held to some processors (taskset, a container's cpuset) must
// size its threads by those, and never count processors that are offline.
TEST(Processors, CountsOnlyTheProcessorsThisProcessMayUse)
{
    const struct {
        const char* allowed;
        const char* online; // nullptr: no such file
        int32_t logical;
        int32_t cores;
    } cases[] = {
        {"0-7", "0-7", 8, 4},
        {"1,4-5", "0-7", 3, 2},  // cpu1 and cpu5 share core 1
        {"0-7", "0-3", 4, 4},    // the second threads are offline
        {"0-7", nullptr, 8, 4},
        {"0-9", "0-9", 10, 6},   // cpu8 and cpu9 have no topology: a core each
    };
    // Each case gets a fresh tree, so no file carries over from the case before.
    for (const auto& c : cases) {
        SystemTree tree;
        WriteTopology(tree, 4);
        // The allowed list sits between other status fields, so the reader must pick its line out
        // of the file.
        tree.write(QStringLiteral("/proc/self/status"),
                   QByteArray("Name:\tzentrovo\nCpus_allowed_list:\t") + c.allowed + "\nThreads:\t1\n");
        if (c.online)
            tree.write(QStringLiteral("/sys/devices/system/cpu/online"), QByteArray(c.online) + "\n");
        SystemRoot root(tree.path());
        int32_t logical = -1;
        int32_t cores = -1;
        EXPECT_EQ(GetLogicalProcessorInformation(&logical, &cores), 0) << c.allowed;
        EXPECT_EQ(logical, c.logical) << c.allowed << " online " << (c.online ? c.online : "-");
        EXPECT_EQ(cores, c.cores) << c.allowed << " online " << (c.online ? c.online : "-");
    }
}

TEST(Processors, UnknownAffinityIsAFailureWithZeroCounts)
{
    // The cases are: no status file, no Cpus_allowed_list line, a reversed range, and a range far
    // beyond the processors written.
    for (const QByteArray& status : {QByteArray(), QByteArray("Name:\tx\n"), QByteArray("Cpus_allowed_list:\t3-1\n"),
                                     QByteArray("Cpus_allowed_list:\t0-99999999\n")}) {
        SystemTree tree;
        WriteTopology(tree, 2);
        // An empty entry means no status file is written at all.
        if (!status.isEmpty())
            tree.write(QStringLiteral("/proc/self/status"), status);
        SystemRoot root(tree.path());
        int32_t logical = -1;
        int32_t cores = -1;
        EXPECT_EQ(GetLogicalProcessorInformation(&logical, &cores), 1) << status.constData();
        EXPECT_EQ(logical, 0);
        EXPECT_EQ(cores, 0);
    }
}

TEST(Processors, NameAndClock)
{
    {
        SystemRoot root(zt::test::testDataPath(QStringLiteral("sysroot-debian12")));
        EXPECT_EQ(GetProcessorNameText(), QStringLiteral("Intel(R) Core(TM) i7-6700 CPU @ 3.40GHz, 3.40 GHz"))
            << "the nominal clock, the name without its trailing blanks";
    }

    const struct {
        const char* cpufreqFile;
        const char* cpufreqValue;
        const char* cpuinfo;
        const char* expected;
    } cases[] = {
        {"cpuinfo_max_freq", "1000000", "model name\t: \t Cortex  \ncpu MHz\t: 600.0\n", "Cortex, 1.00 GHz"},
        {nullptr, nullptr, "model name\t: X\ncpu MHz\t\t: 799.6\n", "X, 800.00 MHz"},
        {nullptr, nullptr, "processor\t: 0\nBogoMIPS\t: 48.00\n", ", 0 kHz"}, // nothing known: empty and 0
        {nullptr, nullptr, "", ", 0 kHz"},
    };
    // In the first case the clock comes from cpuinfo_max_freq in kHz: 1000000 kHz shows as 1.00
    // GHz, ahead of cpuinfo's 600 MHz, and the blanks around "Cortex" are trimmed. Without that
    // file the "cpu MHz" line is used, so 799.6 shows as 800.00 MHz.
    for (const auto& c : cases) {
        SystemTree tree;
        if (c.cpufreqFile)
            tree.write(QStringLiteral("/sys/devices/system/cpu/cpu0/cpufreq/") + QLatin1String(c.cpufreqFile),
                       c.cpufreqValue);
        // An empty cpuinfo string means no /proc/cpuinfo file is written.
        if (*c.cpuinfo)
            tree.write(QStringLiteral("/proc/cpuinfo"), c.cpuinfo);
        SystemRoot root(tree.path());
        EXPECT_EQ(GetProcessorNameText(), QLatin1String(c.expected)) << c.cpuinfo;
    }
}

TEST(Processors, ThisMachine)
{
    ::unsetenv("ZENTROVO_SYSROOT");
    int32_t logical = 0;
    int32_t cores = 0;
    ASSERT_EQ(GetLogicalProcessorInformation(&logical, &cores), 0);
    EXPECT_EQ(logical, QThread::idealThreadCount()) << "the processors of this process's affinity";
    EXPECT_GE(cores, 1);
    EXPECT_LE(cores, logical);
    EXPECT_FALSE(GetProcessorNameText().startsWith(QLatin1Char(',')));

    // lscpu counts the cores of all processors; compare when this process
    // may use them all.
    QProcess lscpu;
    // -p prints one comma-separated line per processor with the fields CPU, CORE and SOCKET;
    // header lines start with '#'.
    lscpu.start(QStringLiteral("lscpu"), {QStringLiteral("-p=CPU,CORE,SOCKET")});
    if (!lscpu.waitForFinished(30000) || lscpu.exitCode() != 0)
        return;
    int processors = 0;
    std::set<QByteArray> places;
    for (const QByteArray& line : lscpu.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> fields = line.split(',');
        if (line.startsWith('#') || fields.size() != 3)
            continue;
        ++processors;
        // A core is identified by its core and socket pair, so places holds one entry per distinct
        // core.
        places.insert(fields[1] + ',' + fields[2]);
    }
    // The counts are compared only when this process may use every processor lscpu lists; under a
    // narrower affinity the core counts differ.
    if (processors == logical) {
        EXPECT_EQ(cores, int32_t(places.size()));
    }
}

// The counts are computed once for the run: a changed system root later
// does not change them.
TEST(ProcessorCounts, KeptForTheRun)
{
    // These first calls fix the counts for the rest of the run.
    const int32_t logical = GetLogicalProcessorCount();
    const int32_t cores = GetPhysicalCoreCount();
    EXPECT_GE(logical, 1);
    EXPECT_GE(cores, 1);

    SystemTree tree;
    // Forty cores and eighty allowed processors are far from any real count, so a recomputation
    // from the new root would show.
    WriteTopology(tree, 40);
    tree.write(QStringLiteral("/proc/self/status"), "Cpus_allowed_list:\t0-79\n");
    SystemRoot root(tree.path());
    EXPECT_EQ(GetLogicalProcessorCount(), logical);
    EXPECT_EQ(GetPhysicalCoreCount(), cores);
}

} // namespace
