/*
 * Starts the built program as a child process under the test's home and collects its exit code,
 * standard error and log records. ProgramHome's constructor turns off the network features in the
 * registry file the child reads; Environment builds the child's variables from this process's
 * home. Run, RunWith and RunWatched each start the program with those variables, directly or under
 * xvfb-run or a wrapper. runToEnd bounds each plain run, while RunWatched polls the child so that
 * it can act on it, measure its memory and describe a hang.
 */
#include "ProgramRun.h"

#include "foundation/LogReadBack.h"
#include "platform/Locations.h"
#include "platform/Registry.h"
#include "platform/RegistryStore.h"
#include "settings/ProgramKey.h"
#include "support/ChildProcess.h"
#include "support/HungProcessReport.h"
#include "support/ZipReader.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>

namespace endtoend {

namespace {

// A bound on every run, so that a fault cannot hang the suite; no result
// depends on it.
constexpr int kRunBoundMs = 120000;

// Several X servers may start at once (tests run in parallel): xvfb-run then
// picks a number another server takes first, and says so.
constexpr int kXvfbTries = 4;

// An absent or unreadable file gives an empty array, which LogLines takes as no plain log.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A run past the bound is killed and reported as -1, and so is a crash; only a program that
// returned by itself keeps its own code.
Outcome runToEnd(QProcess& process)
{
    process.start();
    if (!process.waitForFinished(kRunBoundMs)) {
        process.kill();
        // Waiting after the kill reaps the child before its standard error is read.
        process.waitForFinished();
        return {-1, QString::fromUtf8(process.readAllStandardError())};
    }
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardError())};
}

} // namespace

const char* DisplayName(Display display)
{
    return display == Display::Xvfb ? "xvfb" : "offscreen";
}

QString ProgramPath()
{
    return QStringLiteral(ZENTROVO_PROGRAM);
}

QString ScriptPath(const QString& name)
{
    return QStringLiteral(ZENTROVO_SCRIPTS_DIR "/") + name;
}

ProgramHome::ProgramHome()
    : m_home(qEnvironmentVariable("HOME"))
{
    // Qt refuses a runtime folder that others may read.
    QFile::setPermissions(qEnvironmentVariable("XDG_RUNTIME_DIR"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // The program started here never looks at the machine's network.
    platform::RegistryStore store(platform::configDir() + QStringLiteral("/registry.json"));
    // The NetServ key is opened, or created, with full access; the three values are written as 0
    // only when it opens, and the file is saved either way.
    Registry registry(Registry::Access::All, store);
    if (registry.openKey(ProgramSubKey(QStringLiteral("NetServ")), true))
        for (const char* name : {"ScanOnStart", "EnumNetEnabled", "EnumIpScanEnabled"})
            registry.writeInt32(QLatin1String(name), 0);
    registry.closeKey();
    store.save();
}

QProcessEnvironment ProgramHome::Environment(Display display) const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Any display, sysroot or X authority inherited from the caller is dropped, so the child sees
    // only the platform chosen below.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "ZENTROVO_SYSROOT", "XAUTHORITY"})
        env.remove(QString::fromLatin1(name));
    env.insert(QStringLiteral("HOME"), m_home);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home + QStringLiteral("/.config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), m_home + QStringLiteral("/.local/share"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), m_home + QStringLiteral("/.cache"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), qEnvironmentVariable("XDG_RUNTIME_DIR"));
    env.insert(QStringLiteral("TMPDIR"), qEnvironmentVariable("TMPDIR"));
    // A sanitized build reports at exit what the X libraries keep.
    QString leaks = env.value(QStringLiteral("LSAN_OPTIONS"));
    // Options already set are kept, with the suppressions appended after a colon: "detect_leaks=1"
    // becomes "detect_leaks=1:suppressions=…". With none set, only the suppressions entry is
    // written.
    if (!leaks.isEmpty())
        leaks += u':';
    env.insert(QStringLiteral("LSAN_OPTIONS"), leaks + QStringLiteral("suppressions=" ZENTROVO_LEAK_SUPPRESSIONS));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), display == Display::Xvfb ? QStringLiteral("xcb")
                                                                           : QStringLiteral("offscreen"));
    return env;
}

Outcome ProgramHome::Run(const QStringList& arguments, Display display) const
{
    // A retry happens only under Xvfb, when standard error says the server failed to start, up to
    // kXvfbTries runs in all. Any other outcome, including that failure on the last try, is
    // returned as it stands.
    for (int attempt = 1;; ++attempt) {
        QProcess process;
        process.setProcessEnvironment(Environment(display));
        if (display == Display::Xvfb) {
            process.setProgram(QStringLiteral("xvfb-run"));
            // -a lets xvfb-run pick a free server number; -s passes the screen geometry to the
            // server.
            process.setArguments(QStringList{QStringLiteral("-a"), QStringLiteral("-s"),
                                             QStringLiteral("-screen 0 1366x768x24"), ProgramPath()}
                                 + arguments);
        } else {
            process.setProgram(ProgramPath());
            process.setArguments(arguments);
        }
        const Outcome outcome = runToEnd(process);
        if (display != Display::Xvfb || attempt == kXvfbTries
            || !outcome.StandardError.contains(QStringLiteral("Xvfb failed to start")))
            return outcome;
    }
}

Outcome ProgramHome::RunWith(const QStringList& arguments, const QStringList& overrides,
                             const QStringList& wrapper) const
{
    QProcessEnvironment env = Environment(Display::Offscreen);
    for (const QString& entry : overrides) {
        // "A=b=c" splits at the first '=', giving name A and value b=c; a later entry with the
        // same name replaces an earlier one.
        const qsizetype equals = entry.indexOf(u'=');
        env.insert(entry.left(equals), entry.mid(equals + 1));
    }
    QProcess process;
    process.setProcessEnvironment(env);
    if (wrapper.isEmpty()) {
        process.setProgram(ProgramPath());
        process.setArguments(arguments);
    } else {
        process.setProgram(wrapper.first());
        process.setArguments(wrapper.mid(1) + QStringList{ProgramPath()} + arguments);
    }
    return runToEnd(process);
}

// Memory is checked first, then the act, then whether the run ended normally. A run that did not
// end normally but has ExitCode 0 or above was ended by a signal, so 137 reads as "ended by signal
// 9". ExitCode -1 means the run was killed for lateness.
std::string WatchedOutcome::Describe() const
{
    if (OverMemory)
        return "killed: resident memory beyond the bound";
    if (!Acted)
        return "the program ended before the act";
    if (!Finished)
        return ExitCode >= 0 ? "ended by signal " + std::to_string(ExitCode - 128)
                             : "killed: no end within the bound after the act; " + Hang + "its standard error:\n"
                                 + StandardError.toStdString();
    return "exit " + std::to_string(ExitCode) + ", peak " + std::to_string(PeakKiB) + " KiB, stderr: "
        + StandardError.toStdString();
}

WatchedOutcome ProgramHome::RunWatched(const QStringList& arguments, const std::function<bool(qint64 pid)>& act,
                                       int boundAfterActMs, long memoryBoundKiB, const QStringList& wrapper) const
{
    WatchedOutcome outcome;
    QProcess process;
    process.setProcessEnvironment(Environment(Display::Offscreen));
    if (wrapper.isEmpty()) {
        process.setProgram(ProgramPath());
        process.setArguments(arguments);
    } else {
        process.setProgram(wrapper.first());
        process.setArguments(wrapper.mid(1) + QStringList{ProgramPath()} + arguments);
    }
    process.start();
    // A program that fails to start returns the default outcome: not acted, not finished, exit -1.
    if (!process.waitForStarted())
        return outcome;
    QElapsedTimer clock;
    clock.start();
    QElapsedTimer sinceAct;
    // Each pass waits up to 10 ms, then samples resident memory, checks both bounds and asks
    // `act`.
    while (!process.waitForFinished(10)) {
        outcome.PeakKiB = std::max(outcome.PeakKiB, zt::test::residentKiB(pid_t(process.processId())));
        outcome.OverMemory = outcome.PeakKiB > memoryBoundKiB;
        // Before the act, the general bound counts from the start; after it, only boundAfterActMs
        // counts, from the act.
        const bool late = outcome.Acted ? sinceAct.elapsed() > boundAfterActMs : clock.elapsed() > kRunBoundMs;
        if (outcome.OverMemory || late) {
            // Only lateness records a hang report with the log's last 12 lines, each cut to 160
            // characters; a log of 5 lines gives all 5.
            if (late) {
                outcome.Hang = zt::test::describeHungProcess(pid_t(process.processId()));
                const QList<LogLine> log = LogLines();
                outcome.Hang += "its log's last lines:\n";
                for (qsizetype i = std::max<qsizetype>(0, log.size() - 12); i < log.size(); ++i)
                    outcome.Hang += "  " + log[i].Description.left(160).toStdString() + '\n';
            }
            process.kill();
            process.waitForFinished();
            outcome.StandardError = QString::fromUtf8(process.readAllStandardError());
            return outcome;
        }
        // `act` is asked after the checks and never again once it has answered true.
        if (!outcome.Acted && act(process.processId())) {
            outcome.Acted = true;
            sinceAct.start();
        }
    }
    outcome.Finished = process.exitStatus() == QProcess::NormalExit;
    // A crash is stored as 128 plus Qt's exit code, which Describe decodes.
    outcome.ExitCode = outcome.Finished ? process.exitCode() : 128 + process.exitCode();
    outcome.StandardError = QString::fromUtf8(process.readAllStandardError());
    return outcome;
}

void ProgramHome::ForgetLog() const
{
    // Both the plain log and its archive are removed, so LogLines cannot read an earlier run's
    // records.
    QFile::remove(Working() + QStringLiteral("/Logs.dat"));
    QFile::remove(Working() + QStringLiteral("/Logs.zip"));
}

QList<LogLine> ProgramHome::LogLines() const
{
    // The plain log is preferred; only when it is empty or missing is the archive's last entry
    // used.
    QByteArray bytes = readAll(Working() + QStringLiteral("/Logs.dat"));
    if (bytes.isEmpty())
        if (const auto entries = zt::test::readZip(Working() + QStringLiteral("/Logs.zip")))
            if (!entries->empty())
                bytes = entries->back().data;
    QList<LogLine> lines;
    if (const auto records = logtest::scrambledRecords(bytes))
        for (const QString& record : *records)
            lines.append({logtest::levelAndId(record).first, logtest::descOf(record), record});
    return lines;
}

Outcome RunScript(const QString& script, const QStringList& arguments)
{
    QProcess process;
    // The script inherits this process's environment, not the home's.
    process.setProgram(QStringLiteral(ZENTROVO_PYTHON3));
    process.setArguments(QStringList{ScriptPath(script)} + arguments);
    return runToEnd(process);
}

qsizetype IndexOfPrefix(const QList<LogLine>& lines, const QString& prefix, qsizetype from)
{
    // A negative `from` starts at 0; a `from` at or past the end gives -1.
    for (qsizetype i = std::max<qsizetype>(from, 0); i < lines.size(); ++i)
        if (lines[i].Description.startsWith(prefix))
            return i;
    return -1;
}

} // namespace endtoend
