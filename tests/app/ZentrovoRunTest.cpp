// The program itself, started as child processes under a home of their own:
// the single instance, the numbered start-up steps, a normal close and the
// runs that end early.

#include "foundation/LogReadBack.h"
#include "platform/FileNames.h"
#include "platform/InstanceLock.h"
#include "platform/MappedFile.h"
#include "platform/RegularFile.h"
#include "support/FileTree.h"
#include "support/ZipReader.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <grp.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>
#include <functional>

namespace {

// Bounds for the waits, so that a fault cannot hang the suite; no result
// depends on them.
constexpr int kRunBoundMs = 180000;

QString programPath()
{
    return QStringLiteral(ZENTROVO_PACKAGE_DIR "/zentrovo");
}

// By the name's bytes, so that a home whose name is no UTF-8 is read too.
QByteArray readAll(const QString& path)
{
    QByteArray content;
    QString problem;
    platform::readRegularFile(path, qsizetype(1) << 30, content, problem);
    return content;
}

// A home with its own working folder, registry and runtime folder.
class ProgramHome {
public:
    // The home is the temporary folder itself, or its sub-folder `homeName`
    // (any bytes).
    explicit ProgramHome(const QByteArray& homeName = {})
        : m_home(homeName.isEmpty() ? QFile::encodeName(dir.path()) : QFile::encodeName(dir.path()) + '/' + homeName)
    {
        ::mkdir(m_home.constData(), 0700);
        ::mkdir((m_home + "/run").constData(), 0700);
    }
    // A name that is no UTF-8 is beyond QTemporaryDir's own removal.
    ~ProgramHome()
    {
        std::error_code ignored;
        if (m_home != QFile::encodeName(dir.path()))
            std::filesystem::remove_all(m_home.toStdString(), ignored);
    }
    ProgramHome(const ProgramHome&) = delete;
    ProgramHome& operator=(const ProgramHome&) = delete;
    QString path() const { return platform::nameFromBytes(m_home); }
    QString runtime() const { return path() + QStringLiteral("/run"); }
    QString working() const { return path() + QStringLiteral("/data/Zentrovo"); }
    // The single-instance lock, whatever the run's environment.
    QString lock() const { return working() + QStringLiteral("/Pdihmd_DMPJL0230375832RELEASE.lock"); }

    // `unset` names variables of the home's environment the run goes without.
    void prepare(QProcess& process, const QStringList& arguments, const QStringList& unset = {}) const
    {
        QProcessEnvironment env = homeEnvironment();
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "ZENTROVO_SYSROOT"})
            env.remove(QString::fromLatin1(name));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        for (const QString& name : unset)
            env.remove(name);
        process.setProcessEnvironment(env);
        process.setProgram(programPath());
        process.setArguments(arguments);
    }

    struct Outcome {
        int exitCode = -1;
        QString standardError;
    };
    // A run that ends by itself.
    Outcome run(const QStringList& arguments) const
    {
        QProcess process;
        prepare(process, arguments);
        process.start();
        if (!process.waitForFinished(kRunBoundMs)) {
            process.kill();
            process.waitForFinished();
            return {};
        }
        return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
                QString::fromUtf8(process.readAllStandardError())};
    }

    // Descriptions of the records of the run's log, archived or not.
    QStringList logDescriptions() const
    {
        QByteArray bytes = readAll(working() + QStringLiteral("/Logs.dat"));
        if (bytes.isEmpty())
            if (const auto entries = zt::test::readZip(working() + QStringLiteral("/Logs.zip")))
                if (!entries->empty())
                    bytes = entries->front().data;
        return descriptionsOf(bytes);
    }
    // Only the log a running program writes: until it has one, the archive
    // holds an earlier run's, whose lines must not be taken for its own.
    QStringList runningLogDescriptions() const
    {
        return descriptionsOf(readAll(working() + QStringLiteral("/Logs.dat")));
    }

    QTemporaryDir dir;

private:
    QByteArray m_home;

    // This process's environment with the home's folders. A value inserted
    // as text would reach the program as UTF-8, an inherited one keeps its
    // bytes: the folders are set here for the moment of the copy.
    QProcessEnvironment homeEnvironment() const
    {
        const std::pair<const char*, QByteArray> folders[] = {
            {"HOME", m_home},
            {"XDG_DATA_HOME", m_home + "/data"},
            {"XDG_CONFIG_HOME", m_home + "/config"},
            {"XDG_CACHE_HOME", m_home + "/cache"},
            {"XDG_RUNTIME_DIR", m_home + "/run"},
            {"TMPDIR", m_home},
        };
        std::vector<std::pair<const char*, std::optional<QByteArray>>> saved;
        for (const auto& [name, value] : folders) {
            const char* was = std::getenv(name);
            saved.emplace_back(name, was ? std::optional<QByteArray>(was) : std::nullopt);
            ::setenv(name, value.constData(), 1);
        }
        const QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const auto& [name, was] : saved) {
            if (was)
                ::setenv(name, was->constData(), 1);
            else
                ::unsetenv(name);
        }
        return env;
    }

    static QStringList descriptionsOf(const QByteArray& bytes)
    {
        QStringList descriptions;
        if (const auto records = logtest::scrambledRecords(bytes))
            for (const QString& record : *records)
                descriptions.append(logtest::descOf(record) + QStringLiteral(" | ") + record);
        return descriptions;
    }
};

// Waits, within the bound, until `done` holds.
bool waitFor(const std::function<bool()>& done)
{
    for (int waited = 0; waited < kRunBoundMs; waited += 20) {
        if (done())
            return true;
        QThread::msleep(20);
    }
    return false;
}

// The record lines whose description starts with `prefix`, in their order.
QStringList withPrefix(const QStringList& descriptions, const QString& prefix)
{
    QStringList found;
    for (const QString& d : descriptions)
        if (d.startsWith(prefix))
            found.append(d.section(QStringLiteral(" | "), 0, 0));
    return found;
}

qsizetype indexOfPrefix(const QStringList& descriptions, const QString& prefix, qsizetype from = 0)
{
    for (qsizetype i = from; i < descriptions.size(); ++i)
        if (descriptions[i].startsWith(prefix))
            return i;
    return -1;
}

const QStringList kUnattended{QStringLiteral("Profile=\"Nightly\""), QStringLiteral("AutoStart=yes")};

// A normal run, a second start while it runs, its close; then an uninstall
// run. One home, since the numbered steps follow their table only once the
// settings are stored.
TEST(ZentrovoRun, SecondInstanceNormalCloseAndUninstall)
{
    ProgramHome home;
    // The first start stores the settings; it is closed as the session would.
    for (int round = 0; round < 2; ++round) {
        QProcess first;
        home.prepare(first, {});
        first.start();
        ASSERT_TRUE(first.waitForStarted());
        ASSERT_TRUE(waitFor([&] { return QFile(home.lock()).size() > 0 || first.state() == QProcess::NotRunning; }));
        ASSERT_EQ(first.state(), QProcess::Running) << first.readAllStandardError().toStdString();
        // An end asked for during the start-up ends it early: the session's
        // end comes once the window is being made.
        ASSERT_TRUE(waitFor([&] {
            return home.runningLogDescriptions().join(u'\n').contains(QStringLiteral("Fct:\"MainCreate\"")) ||
                   first.state() == QProcess::NotRunning;
        }));

        if (round == 1) {
            // Refused, an unattended run did not do what its script asked.
            const ProgramHome::Outcome second = home.run(kUnattended);
            EXPECT_EQ(second.exitCode, 1);
            EXPECT_EQ(second.standardError.trimmed().count(u'\n'), 0) << second.standardError.toStdString();
            EXPECT_TRUE(second.standardError.contains(QStringLiteral("Zentrovo is already running")))
                << second.standardError.toStdString();
            EXPECT_TRUE(second.standardError.contains(QStringLiteral("Only one instance at a time can be executed.")))
                << "the already-running text, said since nobody watches";
            EXPECT_EQ(first.state(), QProcess::Running) << "the first instance runs on";
        }
        ::kill(pid_t(first.processId()), SIGTERM);
        ASSERT_TRUE(first.waitForFinished(kRunBoundMs));
        ASSERT_EQ(first.exitStatus(), QProcess::NormalExit) << first.readAllStandardError().toStdString();
        EXPECT_EQ(first.exitCode(), 0) << first.readAllStandardError().toStdString();
    }

    const QString zip = home.working() + QStringLiteral("/Logs.zip");
    EXPECT_FALSE(QFile::exists(home.working() + QStringLiteral("/Logs.dat")));
    if (const std::optional<bool> accepted = zt::test::unzipAccepts(zip))
        EXPECT_TRUE(*accepted);
    const QStringList log = home.logDescriptions();
    ASSERT_FALSE(log.isEmpty());
    const auto functionOf = [&](const QString& prefix) {
        QStringList lines;
        for (const QString& d : log)
            if (d.startsWith(prefix))
                lines.append(d.section(QStringLiteral("Fct:\""), 1, 1).section(u'"', 0, 0) + u' '
                             + d.section(QStringLiteral(" | "), 0, 0));
        return lines;
    };
    const QStringList steps = functionOf(QStringLiteral("Begin Step ")) + functionOf(QStringLiteral("End Step "));
    const QStringList expected{
        QStringLiteral("RegistryLoadStep1 Begin Step 1"), QStringLiteral("PrepareNetServStep1 Begin Step 2"),
        QStringLiteral("InstallLibs Begin Step 3"),       QStringLiteral("PrepareLang Begin Step 4"),
        QStringLiteral("PrepareDBStep1 Begin Step 5"),    QStringLiteral("PrepareLogsStep1 End Step 0"),
        QStringLiteral("RegistryLoadStep1 End Step 1"),   QStringLiteral("PrepareLogsStep2 End Step 1"),
        QStringLiteral("PrepareNetServStep1 End Step 2"), QStringLiteral("InstallLibs End Step 3"),
        QStringLiteral("PrepareLang End Step 4"),         QStringLiteral("PrepareDBStep1 End Step 5"),
    };
    for (const QString& line : expected)
        EXPECT_TRUE(steps.contains(line)) << line.toStdString() << "\n" << steps.join(u'\n').toStdString();
    for (const char* line : {"Installed ZTV packages", "StartFile (", "Parameters (Command line)", "ScaleFactor"})
        EXPECT_GE(indexOfPrefix(log, QString::fromLatin1(line)), 0) << line;
    EXPECT_TRUE(withPrefix(log, QStringLiteral("Begin Step 6")).size() == 1) << "the main window goes on counting";

    // The end of the run, in its order: the settings written, then the
    // shutdown's lines and the log's end.
    qsizetype save = -1;
    for (qsizetype i = 0; i < log.size() && save < 0; ++i)
        if (log[i].startsWith(QStringLiteral("Begin Step ")) && log[i].contains(QStringLiteral("Fct:\"RegistrySaveStep1\"")))
            save = i;
    ASSERT_GT(save, indexOfPrefix(log, QStringLiteral("Begin Step 6")));
    const qsizetype saveEnd = indexOfPrefix(log, QStringLiteral("End Step "), save);
    const qsizetype media = indexOfPrefix(log, QStringLiteral("MMF: MFShutdown"), save);
    EXPECT_LT(indexOfPrefix(log, QStringLiteral("MFShutdownIfStarted: not available")), 0);
    const qsizetype end = indexOfPrefix(log, QStringLiteral("<End of log>"), save);
    EXPECT_LT(save, saveEnd);
    EXPECT_LT(saveEnd, media);
    EXPECT_LT(media, end);
    EXPECT_EQ(end, log.size() - 1);

    // The clean-up run: no window, the media libraries' folder gone.
    const QString mediaLibraries = home.working() + QStringLiteral("/Exe/13.004/Extra/x32/w7+");
    QDir().mkpath(mediaLibraries);
    const ProgramHome::Outcome uninstall = home.run({QStringLiteral("Uninstall=yes")});
    EXPECT_EQ(uninstall.exitCode, 0);
    EXPECT_TRUE(uninstall.standardError.contains(QStringLiteral("uninstall run"))) << uninstall.standardError.toStdString();
    EXPECT_FALSE(QFileInfo::exists(mediaLibraries));
    const QStringList cleanUp = home.logDescriptions();
    const QStringList begun = withPrefix(cleanUp, QStringLiteral("Begin Step "));
    EXPECT_EQ(begun, (QStringList{QStringLiteral("Begin Step 1"), QStringLiteral("Begin Step 2"),
                                  QStringLiteral("Begin Step 3"), QStringLiteral("Begin Step 4")}));
    for (const auto& [step, function] : {std::pair{"Begin Step 2", "InstallLibs"}, std::pair{"Begin Step 3", "PrepareLang"},
                                         std::pair{"Begin Step 4", "PrepareDBStep1"}})
        EXPECT_TRUE(cleanUp.value(indexOfPrefix(cleanUp, QString::fromLatin1(step)))
                        .contains(QStringLiteral("Fct:\"%1\"").arg(QString::fromLatin1(function))))
            << step;
    EXPECT_LT(indexOfPrefix(cleanUp, QStringLiteral("ScaleFactor")), 0) << "no display report in a clean-up run";
    EXPECT_LT(indexOfPrefix(cleanUp, QStringLiteral("<End of log>")), 0) << "a refused start keeps the services";
}

// Runs that end on an exception: the message, the log and the exit code.
TEST(ZentrovoRun, FailuresEndWithTheFatalBox)
{
    {
        // Before the logger: nothing logged, the fixed head text.
        ProgramHome home;
        QDir().mkpath(home.working() + QStringLiteral("/Logs.dat"));
        const ProgramHome::Outcome run = home.run(kUnattended);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(run.standardError.contains(QStringLiteral("Zentrovo: An error occurred. \"Cannot create the log file")))
            << run.standardError.toStdString();
        EXPECT_TRUE(QFileInfo(home.working() + QStringLiteral("/Logs.dat")).isDir());
        EXPECT_FALSE(QFile::exists(home.working() + QStringLiteral("/Logs.zip")));
    }
    {
        // The cache folder is a file: after the language, text 10110 heads
        // the box.
        ProgramHome home;
        QDir().mkpath(home.working());
        QFile db(home.working() + QStringLiteral("/DB"));
        ASSERT_TRUE(db.open(QIODevice::WriteOnly));
        db.close();
        const ProgramHome::Outcome run = home.run(kUnattended);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(run.standardError.contains(QStringLiteral("cannot open its cache database")))
            << run.standardError.toStdString();
        const QStringList log = home.logDescriptions();
        const qsizetype failure = indexOfPrefix(log, QStringLiteral("DbLite Failed! Cannot create Directory"));
        const qsizetype box = indexOfPrefix(log, QStringLiteral("Unattended run, no dialog shown (Error): An unexpected "
                                                                "error occurred during program execution."));
        EXPECT_GE(failure, 0);
        EXPECT_GT(box, failure);
    }
    {
        // A table that another process holds: text 10137, then the box with
        // text 10133.
        ProgramHome home;
        QDir().mkpath(home.working() + QStringLiteral("/DB"));
        const QString table = home.working() + QStringLiteral("/DB/TF.dbl");
        {
            QFile file(table);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
        platform::MappedFile held;
        ASSERT_EQ(held.open(table), 0u);
        const ProgramHome::Outcome run = home.run(kUnattended);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(run.standardError.contains(QStringLiteral("cannot open its cache database")));
        const QStringList log = home.logDescriptions();
        const qsizetype problem = indexOfPrefix(
            log, QStringLiteral("Unattended run, no dialog shown (Error): A problem has been detected with the memory cache."));
        const qsizetype box = indexOfPrefix(log, QStringLiteral("Unattended run, no dialog shown (Error): An unexpected "
                                                                "error occurred during program execution."));
        ASSERT_GE(problem, 0);
        EXPECT_GT(box, problem);
        EXPECT_TRUE(log[box].contains(QStringLiteral("\"Zentrovo will stop.\""))) << log[box].toStdString();
    }
}

TEST(ZentrovoRun, WithoutADisplayItSaysSo)
{
    ProgramHome home;
    QProcess process;
    home.prepare(process, {});
    QProcessEnvironment env = process.processEnvironment();
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    process.setProcessEnvironment(env);
    process.start();
    ASSERT_TRUE(process.waitForFinished(kRunBoundMs));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 1);
    EXPECT_TRUE(process.readAllStandardError().contains("needs a graphical display"));
    EXPECT_FALSE(QFile::exists(home.working())) << "nothing was started";
}

} // namespace

namespace {

// A run of the program under a time limit and a bound on its resident
// memory: a start that hangs on an input, or swallows memory, is killed and
// fails its row instead of the suite or the machine.
struct BoundedProgramRun {
    bool Finished = false;
    bool OverMemory = false;
    int ExitCode = -1;
    QString StandardError;
    long PeakKiB = 0;
    std::string Describe() const
    {
        if (OverMemory)
            return "killed: resident memory beyond the bound";
        if (!Finished)
            return "killed: no end within the time limit";
        return "exit " + std::to_string(ExitCode) + ", peak " + std::to_string(PeakKiB) + " KiB, stderr: " +
               StandardError.toStdString();
    }
};

long residentKiBOf(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return 0;
}

// Far above a sound start of the sanitised program on a loaded machine; a
// start that hangs never ends at all.
constexpr int kHostileRunMs = kRunBoundMs;
constexpr long kHostileRunKiB = 1536 * 1024;

BoundedProgramRun runBounded(const ProgramHome& home, const QStringList& arguments,
                             const std::function<void(QProcess&)>& whileRunning = {}, const QStringList& unset = {})
{
    BoundedProgramRun run;
    QProcess process;
    home.prepare(process, arguments, unset);
    process.start();
    if (!process.waitForStarted())
        return run;
    QElapsedTimer clock;
    clock.start();
    while (!process.waitForFinished(20)) {
        run.PeakKiB = std::max(run.PeakKiB, residentKiBOf(process.processId()));
        run.OverMemory = run.PeakKiB > kHostileRunKiB;
        if (run.OverMemory || clock.elapsed() > kHostileRunMs) {
            process.kill();
            process.waitForFinished();
            return run;
        }
        if (whileRunning)
            whileRunning(process);
    }
    run.Finished = process.exitStatus() == QProcess::NormalExit;
    run.ExitCode = process.exitCode();
    run.StandardError = QString::fromUtf8(process.readAllStandardError());
    return run;
}

// A settings file holding `keys` under Software\Zentrovo.
QByteArray registryWith(const QByteArray& keys)
{
    return R"({"name": "", "values": [], "keys": [{"name": "Software", "values": [], "keys": [)"
           R"({"name": "Zentrovo", "values": [], "keys": [)" + keys + "]}]}]}";
}

void writeBytes(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(path.section(u'/', 0, -2));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

bool holdsNothing(const QString& folder)
{
    return QDir(folder).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
}

const QString kNoSuchProfile = QStringLiteral("the profile \"Nightly\" does not exist");

} // namespace

// A home whose name is no UTF-8 (Latin-1 "hé me", as an older system or a
// copied disk leaves it): the start unpacks its packages into the folders
// below it, loads its language and opens its cache there, and the
// unattended run comes to its own answer (the profile it names is missing)
// in its one line on standard error, instead of "could not start".
TEST(ZentrovoRun, AHomeWhoseNameIsNoUtf8Starts)
{
    ProgramHome home("h\xE9 me");
    const BoundedProgramRun run = runBounded(home, kUnattended);
    ASSERT_TRUE(run.Finished) << run.Describe();
    EXPECT_EQ(run.ExitCode, 1) << run.Describe();
    EXPECT_TRUE(run.StandardError.contains(kNoSuchProfile)) << run.Describe();
    EXPECT_FALSE(run.StandardError.contains(QStringLiteral("could not start"))) << run.Describe();
    EXPECT_EQ(run.StandardError.trimmed().count(u'\n'), 0) << "the run's one line, no complaint about the runtime "
                                                               "folder: "
                                                            << run.Describe();
    const QStringList log = home.logDescriptions();
    // The steps' numbers depend on whether the settings were there before.
    for (const char* function : {"InstallLibs", "PrepareLang", "PrepareDBStep1"})
        EXPECT_TRUE(std::any_of(log.cbegin(), log.cend(),
                                [&](const QString& d) {
                                    return d.startsWith(QStringLiteral("End Step ")) &&
                                           d.contains(QStringLiteral("Fct:\"%1\"").arg(QLatin1String(function)));
                                }))
            << function;
    for (const char* package : {"Lang_x32.lib", "Misc1.lib", "Themes.lib"})
        EXPECT_GE(indexOfPrefix(log, QLatin1String(package) + QStringLiteral(" installation succeed")), 0) << package;
    EXPECT_LT(indexOfPrefix(log, QStringLiteral("InstallLib failed")), 0);
}

// A settings file that holds a value of the wrong type: the start goes on
// (the unattended run reaches its window and says the profile is missing)
// instead of hanging or failing at every start.
TEST(ZentrovoRun, HostileSettingsFilesNeitherHangNorLockTheUserOut)
{
    struct Case {
        const char* what;
        std::function<void(const QString& file)> make;
        QString said;
    };
    const Case cases[] = {
        {"the crash mode's end as a text",
         [](const QString& f) {
             writeBytes(f, registryWith(R"({"name": "Crash", "keys": [], "values": [)"
                                        R"({"name": "CrashModeUntil", "type": "REG_SZ", "data": "tomorrow"}]})"));
         },
         kNoSuchProfile},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ProgramHome home;
        const QString file = home.path() + QStringLiteral("/config/Zentrovo/registry.json");
        QDir().mkpath(home.path() + QStringLiteral("/config/Zentrovo"));
        c.make(file);
        const BoundedProgramRun run = runBounded(home, kUnattended);
        ASSERT_TRUE(run.Finished) << run.Describe();
        EXPECT_EQ(run.ExitCode, 1);
        EXPECT_TRUE(run.StandardError.contains(c.said)) << run.Describe();
    }
}

constexpr uid_t kNobody = 65534;

// A home lent to nobody for a run as that user: everything in it becomes
// nobody's, and the folders on the way let nobody through until it is given
// back.
class HomeLentToNobody {
public:
    ~HomeLentToNobody() { giveBack(); }

    void lend(const QString& home)
    {
        for (QString folder = home; folder.count(u'/') > 1; folder = folder.section(u'/', 0, -2)) {
            struct stat st {};
            const QByteArray name = QFile::encodeName(folder.section(u'/', 0, -2));
            if (::stat(name.constData(), &st) == 0 && !(st.st_mode & S_IXOTH)) {
                opened_.emplace_back(name, st.st_mode & 07777);
                ::chmod(name.constData(), (st.st_mode & 07777) | S_IXOTH);
            }
        }
        for (const QString& entry : QStringList{QString()} + zt::test::treeOf(home))
            EXPECT_EQ(::lchown(qPrintable(home + u'/' + entry), kNobody, kNobody), 0) << entry.toStdString();
    }

    // The folders on the way as they were.
    void giveBack()
    {
        for (const auto& [name, mode] : opened_)
            ::chmod(name.constData(), mode);
        opened_.clear();
    }

private:
    std::vector<std::pair<QByteArray, mode_t>> opened_;
};

// A settings file that is there but cannot be read (a start under sudo left
// it root's, a drive not mounted yet) is the user's all the same: the run
// nobody watches ends with one line that names it and the reason, fails, and
// leaves it as it was, with nothing beside it. Without root, a file of mode
// 000 stands for another user's; as root, the program runs as nobody on a
// home handed over to nobody but a settings file kept root's, mode 600.
TEST(ZentrovoRun, AnUnattendedRunEndsInOneLineOnASettingsFileItCannotRead)
{
    const bool root = ::geteuid() == 0;
    struct Case {
        const char* what;
        std::function<void(const QString& file)> make;
        const char* reason;
        bool asNobody = false;
    };
    const Case cases[] = {
        {"another user's file",
         [root](const QString& f) {
             writeBytes(f, registryWith(""));
             ASSERT_EQ(::chmod(qPrintable(f), root ? 0600 : 0000), 0);
         },
         "Permission denied", root},
        // Reading the process's own memory at offset 0 fails, even for root.
        {"an I/O error", [](const QString& f) { ASSERT_EQ(::symlink("/proc/self/mem", qPrintable(f)), 0); },
         "Input/output error"},
        {"a folder", [](const QString& f) { QDir().mkpath(f); }, "Is a directory"},
        {"a FIFO", [](const QString& f) { ASSERT_EQ(::mkfifo(qPrintable(f), 0600), 0); }, "not a regular file"},
        {"a link whose target is away",
         [](const QString& f) { ASSERT_EQ(::symlink(qPrintable(f + ".drive/registry.json"), qPrintable(f)), 0); },
         "No such file or directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ProgramHome home;
        const QString config = home.path() + QStringLiteral("/config/Zentrovo");
        const QString file = config + QStringLiteral("/registry.json");
        QDir().mkpath(config);
        // Everything the run makes or takes is nobody's: only the settings
        // file, made after, stays root's.
        HomeLentToNobody lent;
        if (c.asNobody)
            lent.lend(home.path());
        c.make(file);
        const std::string before = zt::test::entryFingerprint(file);
        const std::string entries = zt::test::treeOf(config).join(", ").toStdString();

        QProcess process;
        home.prepare(process, kUnattended);
        if (c.asNobody)
            process.setChildProcessModifier([] {
                if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)
                    ::_exit(125);
            });
        process.start();
        const bool ended = process.waitForFinished(kRunBoundMs);
        lent.giveBack();
        ASSERT_TRUE(ended) << "no end within the bound";
        const QString said = QString::fromUtf8(process.readAllStandardError());
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process.exitCode(), 1) << said.toStdString();
        EXPECT_EQ(said.count(u'\n'), 1) << said.toStdString();
        const QString head = QStringLiteral("The settings file \"") + file + QStringLiteral("\" cannot be read: ");
        EXPECT_TRUE(said.contains(head)) << said.toStdString();
        EXPECT_TRUE(said.contains(QLatin1String(c.reason))) << said.toStdString();
        EXPECT_EQ(zt::test::entryFingerprint(file), before);
        EXPECT_EQ(zt::test::treeOf(config).join(", ").toStdString(), entries)
            << "nothing set aside, nothing written beside it";
    }
}

// A first start whose settings folder takes no file keeps its settings in
// memory: the window is made all the same, the refused save is logged once
// and nothing is saved anywhere else; the run nobody watches ends as any
// first start with the profile it names, in one line that says the profile
// does not exist (a first start has none). The file systems are small disks
// of the run's own mount namespace, filled up or made read-only; another
// user's folder is met as nobody, on a home handed over to nobody but a
// folder kept root's (tests may run as root, whom permission bits do not
// stop).
TEST(ZentrovoRun, AFirstStartWhoseSettingsFolderTakesNoFileStillMakesItsWindow)
{
    enum class Folder { OtherUsersReadOnly, FullDisk, ReadOnlyDisk, AFileInItsPlace };
    struct Case {
        const char* what;
        Folder folder;
        const char* reason;
    };
    const Case cases[] = {
        {"another user's read-only folder", Folder::OtherUsersReadOnly, "Permission denied"},
        {"a full file system", Folder::FullDisk, "No space left on device"},
        {"a read-only file system", Folder::ReadOnlyDisk, "Read-only file system"},
        {"a file in the folder's place", Folder::AFileInItsPlace, "Not a directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ProgramHome home;
        const QString config = home.path() + QStringLiteral("/config/Zentrovo");
        const bool asNobody = c.folder == Folder::OtherUsersReadOnly;
        const bool onADisk = c.folder == Folder::FullDisk || c.folder == Folder::ReadOnlyDisk;
        if (c.folder == Folder::AFileInItsPlace)
            writeBytes(config, "not a folder");
        else
            QDir().mkpath(config);
        HomeLentToNobody lent;
        if (asNobody) {
            lent.lend(home.path());
            ASSERT_EQ(::chown(qPrintable(config), 0, 0), 0);
            ASSERT_EQ(::chmod(qPrintable(config), 0555), 0);
        }
        const std::string folderBefore = zt::test::entryFingerprint(config);
        const QStringList homeBefore = zt::test::treeOf(home.path());

        QProcess process;
        home.prepare(process, kUnattended);
        const QByteArray disk = QFile::encodeName(config);
        const QByteArray filler = disk + "/filler";
        const bool readOnlyDisk = c.folder == Folder::ReadOnlyDisk;
        process.setChildProcessModifier([=] {
            if (onADisk) {
                if (::unshare(CLONE_NEWNS) != 0 || ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0
                    || ::mount("tmpfs", disk.constData(), "tmpfs", 0, "size=64k") != 0)
                    ::_exit(97);
                if (readOnlyDisk) {
                    if (::mount(nullptr, disk.constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0)
                        ::_exit(98);
                } else {
                    const int fd = ::open(filler.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
                    static const char kBlock[4096] = {};
                    while (fd >= 0 && ::write(fd, kBlock, sizeof kBlock) > 0) {
                    }
                    if (fd < 0 || ::write(fd, kBlock, 1) >= 0)
                        ::_exit(99);
                    ::close(fd);
                }
            }
            if (asNobody && (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0))
                ::_exit(125);
        });
        process.start();
        const bool ended = process.waitForFinished(kRunBoundMs);
        lent.giveBack();
        ASSERT_TRUE(ended) << "no end within the bound";
        const QString said = QString::fromUtf8(process.readAllStandardError());
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process.exitCode(), 1) << said.toStdString();
        EXPECT_EQ(said.count(u'\n'), 1) << said.toStdString();
        EXPECT_TRUE(said.contains(kNoSuchProfile)) << "the window was made: " << said.toStdString();

        const QStringList log = home.logDescriptions();
        const QStringList refused = withPrefix(log, QStringLiteral("Failed to save the registry file"));
        EXPECT_EQ(refused.size(), 1) << log.join(u'\n').toStdString();
        EXPECT_TRUE(refused.value(0).contains(QLatin1String(c.reason))) << refused.value(0).toStdString();
        EXPECT_TRUE(withPrefix(log, QStringLiteral("Defaults not saved")).isEmpty()) << "told once, by the store";

        // Nothing saved anywhere else: the folder is as it was (a disk went
        // with the run's namespace and kept nothing beneath it), and no
        // settings file lies anywhere in the home.
        EXPECT_EQ(zt::test::entryFingerprint(config), folderBefore);
        if (onADisk)
            EXPECT_TRUE(holdsNothing(config));
        const QStringList homeAfter = zt::test::treeOf(home.path());
        for (const QString& entry : homeAfter)
            EXPECT_FALSE(entry.endsWith(QStringLiteral("registry.json"))) << entry.toStdString();
        for (const QString& entry : homeBefore)
            EXPECT_TRUE(homeAfter.contains(entry)) << entry.toStdString();
    }
}

// A settings file kept as a symbolic link into a dotfiles folder is saved
// through it: the link stays, the file it leads to takes the settings, and
// neither folder keeps a temporary file.
TEST(ZentrovoRun, ASettingsFileKeptAsALinkIsSavedThroughIt)
{
    ProgramHome home;
    const QString config = home.path() + QStringLiteral("/config/Zentrovo");
    const QString dotfiles = home.path() + QStringLiteral("/dotfiles");
    const QString file = config + QStringLiteral("/registry.json");
    const QString target = dotfiles + QStringLiteral("/zentrovo/registry.json");
    QDir().mkpath(config);
    writeBytes(target, registryWith(""));
    ASSERT_EQ(::symlink("../../dotfiles/zentrovo/registry.json", qPrintable(file)), 0);
    const std::string link = zt::test::entryFingerprint(file);
    const QByteArray before = readAll(target);

    const BoundedProgramRun run = runBounded(home, kUnattended);
    ASSERT_TRUE(run.Finished) << run.Describe();
    EXPECT_TRUE(run.StandardError.contains(kNoSuchProfile)) << run.Describe();
    EXPECT_EQ(zt::test::entryFingerprint(file), link);
    const QByteArray after = readAll(target);
    EXPECT_NE(after, before);
    EXPECT_TRUE(after.contains("\"NumStarts\"")) << "the settings of the run, stored where the link leads";
    // Beside the link only the scan's one-byte mark, which the program keeps there.
    EXPECT_EQ(zt::test::treeOf(config).join(", ").toStdString(), "ScanRunning.mark, registry.json");
    EXPECT_EQ(zt::test::treeOf(dotfiles).join(", ").toStdString(), "zentrovo, zentrovo/registry.json");
}

// Entries of the data folder the program makes itself: a link there is never
// written through, a FIFO never waited on, and a folder in a table's place
// is set aside and the table made anew.
TEST(ZentrovoRun, HostileDataFolderEntriesAreNeverWrittenThrough)
{
    struct Case {
        const char* what;
        const char* entry; // under the working folder
        std::function<void(const QString& entry, const QString& outside)> make;
        int setAside; // folders set aside beside a table
    };
    const auto link = [](const QString& e, const QString& o) { ASSERT_TRUE(QFile::link(o, e)); };
    const Case cases[] = {
        {"the log a link", "Logs.dat", link, 0},
        {"the log a FIFO", "Logs.dat",
         [](const QString& e, const QString&) { ASSERT_EQ(::mkfifo(qPrintable(e), 0600), 0); }, 0},
        // A link to a name not taken yet: creating the table through it
        // would make that file.
        {"a table a link to a file not there", "DB/TF.dbl",
         [](const QString& e, const QString& o) { ASSERT_TRUE(QFile::link(o + QStringLiteral(".dbl"), e)); }, 0},
        {"a table a folder", "DB/TF.dbl",
         [](const QString& e, const QString&) { ASSERT_TRUE(QDir().mkpath(e + QStringLiteral("/kept"))); }, 1},
    };
    const QByteArray precious("the user's own words\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ProgramHome home;
        const QString entry = home.working() + u'/' + QLatin1String(c.entry);
        const QString outside = home.path() + QStringLiteral("/precious.txt");
        writeBytes(outside, precious);
        QDir().mkpath(entry.section(u'/', 0, -2));
        c.make(entry, outside);
        const BoundedProgramRun run = runBounded(home, kUnattended);
        ASSERT_TRUE(run.Finished) << run.Describe();
        EXPECT_TRUE(run.StandardError.contains(kNoSuchProfile)) << run.Describe();
        EXPECT_EQ(readAll(outside), precious);
        EXPECT_FALSE(QFileInfo::exists(outside + QStringLiteral(".dbl")));
        const QFileInfo made(entry);
        if (QLatin1String(c.entry).startsWith(QLatin1String("DB/"))) {
            EXPECT_TRUE(made.isFile() && !made.isSymLink());
            const QStringList aside =
                QDir(home.working() + QStringLiteral("/DB")).entryList({QStringLiteral("TF.dbl.not-a-table-*")}, QDir::Dirs);
            ASSERT_EQ(aside.size(), c.setAside);
            for (const QString& folder : aside)
                EXPECT_TRUE(QFileInfo::exists(home.working() + QStringLiteral("/DB/") + folder + QStringLiteral("/kept")));
        }
    }
}

// An end asked for (SIGTERM) while a step of the start waits, on a message
// or on the web service: the program ends, its log archived and its lock
// freed.
TEST(ZentrovoRun, AnEndAskedForDuringTheStartTakesEffect)
{
    struct Case {
        const char* what;
        std::function<void(ProgramHome& home)> prepare;
        // True once the step waits.
        std::function<bool(QProcess& process, const QString& standardError)> waiting;
    };
    const auto saysCacheCannotOpen = [](QProcess&, const QString& standardError) {
        return standardError.contains(QStringLiteral("cannot open its cache database"));
    };
    std::unique_ptr<platform::MappedFile> held;
    const Case cases[] = {
        {"the cache's message: a table another process holds",
         [&](ProgramHome& home) {
             QDir().mkpath(home.working() + QStringLiteral("/DB"));
             const QString table = home.working() + QStringLiteral("/DB/TF.dbl");
             writeBytes(table, QByteArray());
             held = std::make_unique<platform::MappedFile>();
             ASSERT_EQ(held->open(table), 0u);
         },
         saysCacheCannotOpen},
        {"the error box: the cache folder is a file",
         [](ProgramHome& home) { writeBytes(home.working() + QStringLiteral("/DB"), QByteArray()); },
         saysCacheCannotOpen},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ProgramHome home;
        c.prepare(home);
        QString standardError;
        bool sent = false;
        const BoundedProgramRun run = runBounded(home, {}, [&](QProcess& process) {
            standardError += QString::fromUtf8(process.readAllStandardError());
            if (!sent && c.waiting(process, standardError)) {
                ::kill(pid_t(process.processId()), SIGTERM);
                sent = true;
            }
        });
        held.reset();
        ASSERT_TRUE(sent) << standardError.toStdString();
        ASSERT_TRUE(run.Finished) << run.Describe();
        EXPECT_FALSE(QFile::exists(home.working() + QStringLiteral("/Logs.dat")));
        EXPECT_TRUE(QFile::exists(home.working() + QStringLiteral("/Logs.zip")));
        EXPECT_FALSE(QFile::exists(home.lock()));
        const QStringList log = home.logDescriptions();
        EXPECT_GE(indexOfPrefix(log, QStringLiteral("End asked for during the start-up")), 0);
        // The scan services never started: their end is no fault to log.
        EXPECT_LT(indexOfPrefix(log, QStringLiteral("MFShutdownIfStarted: not available")), 0);
    }
}

// Whatever lies at the single-instance lock's name and is held by no running
// instance keeps no start out, and no link there, symbolic or hard, leads the
// program to write what it names; only a lock that a running process holds
// refuses a start, and an unattended run so refused says so and fails. The
// lock lies in the working folder whether the run has a runtime folder
// (XDG_RUNTIME_DIR) or not, as a run from cron has none.
TEST(ZentrovoRun, OnlyALockThatARunningInstanceHoldsKeepsAStartOut)
{
    const QByteArray precious("the user's own words\n");
    struct Case {
        const char* what;
        bool runtimeFolder; // false: the run goes without XDG_RUNTIME_DIR
        std::function<void(const QString& lock, const QString& outside)> make;
        bool heldByARunningInstance;
    };
    const auto writeJunk = [](const QByteArray& bytes) {
        return [bytes](const QString& lock, const QString&) { writeBytes(lock, bytes); };
    };
    const auto hardLink = [](const QString& lock, const QString& outside) {
        ASSERT_EQ(::link(qPrintable(outside), qPrintable(lock)), 0);
    };
    const Case cases[] = {
        {"an empty file", true, writeJunk({}), false},
        {"junk", true, writeJunk(QByteArray("\xff\xfe junk\n\x00\x01", 10)), false},
        {"junk, without a runtime folder", false, writeJunk("x\ny\nz\n"), false},
        {"a link to a file elsewhere", true,
         [](const QString& lock, const QString& outside) { ASSERT_TRUE(QFile::link(outside, lock)); }, false},
        {"a link to nothing, without a runtime folder", false,
         [](const QString& lock, const QString& outside) {
             ASSERT_TRUE(QFile::link(outside + QStringLiteral(".new"), lock));
         },
         false},
        {"a hard link to a file elsewhere", true, hardLink, false},
        {"a hard link to a file elsewhere, without a runtime folder", false, hardLink, false},
        {"held by a running process", true, writeJunk({}), true},
        {"held by a running process, without a runtime folder", false, writeJunk({}), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ProgramHome home;
        const QString lock = home.lock();
        const QString outside = home.path() + QStringLiteral("/precious.txt");
        writeBytes(outside, precious);
        QDir().mkpath(home.working());
        c.make(lock, outside);
        platform::InstanceLock holder;
        if (c.heldByARunningInstance)
            ASSERT_EQ(holder.take(lock), platform::InstanceLock::Outcome::Held);
        const QStringList removed = c.runtimeFolder ? QStringList() : QStringList{QStringLiteral("XDG_RUNTIME_DIR")};
        const BoundedProgramRun run = runBounded(home, kUnattended, {}, removed);
        ASSERT_TRUE(run.Finished) << run.Describe();
        EXPECT_NE(run.ExitCode, 0) << run.Describe();
        const QStringList said = run.StandardError.trimmed().split(u'\n');
        if (c.heldByARunningInstance) {
            ASSERT_EQ(said.size(), 1) << run.Describe();
            EXPECT_TRUE(said.first().startsWith(QStringLiteral("Zentrovo is already running"))) << run.Describe();
            EXPECT_TRUE(holder.held());
            EXPECT_EQ(readAll(lock), QByteArray::number(qint64(::getpid())) + '\n') << "the holder's file is untouched";
        } else {
            EXPECT_FALSE(run.StandardError.contains(QStringLiteral("already running"))) << run.Describe();
            EXPECT_TRUE(run.StandardError.contains(kNoSuchProfile)) << run.Describe();
            EXPECT_FALSE(QFileInfo(lock).exists() || QFileInfo(lock).isSymLink()) << "the run's lock went with it";
        }
        EXPECT_EQ(readAll(outside), precious);
        EXPECT_EQ(QFileInfo(outside).size(), precious.size());
        EXPECT_FALSE(QFileInfo::exists(outside + QStringLiteral(".new")));
        EXPECT_TRUE(holdsNothing(home.runtime())) << "nothing of the run's in the runtime folder";
    }
}

// A copy started from the desktop and a run from cron, which has no runtime
// folder, share one working folder and so one lock, whichever of them has
// the runtime folder: the second is refused as already running (not failed
// on the cache the first holds), the first runs on, and no lock file stays.
TEST(ZentrovoRun, ACopyWithARuntimeFolderAndOneWithoutMeetOneLock)
{
    const QStringList runtime{QStringLiteral("XDG_RUNTIME_DIR")};
    const struct {
        const char* what;
        QStringList firstGoesWithout;
        QStringList secondGoesWithout;
    } cases[] = {
        {"the desktop copy first, then the cron run", {}, runtime},
        {"a copy without a runtime folder first, then one with", runtime, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ProgramHome home;
        QProcess first;
        home.prepare(first, {}, c.firstGoesWithout);
        first.start();
        ASSERT_TRUE(first.waitForStarted());
        // The window is made once the cache is open and the lock held.
        ASSERT_TRUE(waitFor([&] {
            return home.runningLogDescriptions().join(u'\n').contains(QStringLiteral("Fct:\"MainCreate\"")) ||
                   first.state() == QProcess::NotRunning;
        }));
        ASSERT_EQ(first.state(), QProcess::Running) << first.readAllStandardError().toStdString();

        const BoundedProgramRun second = runBounded(home, kUnattended, {}, c.secondGoesWithout);
        ASSERT_TRUE(second.Finished) << second.Describe();
        EXPECT_EQ(second.ExitCode, 1) << second.Describe();
        const QStringList said = second.StandardError.trimmed().split(u'\n');
        ASSERT_EQ(said.size(), 1) << second.Describe();
        EXPECT_TRUE(said.first().startsWith(QStringLiteral("Zentrovo is already running"))) << second.Describe();
        EXPECT_EQ(first.state(), QProcess::Running) << "the first copy runs on";

        ::kill(pid_t(first.processId()), SIGTERM);
        ASSERT_TRUE(first.waitForFinished(kRunBoundMs));
        EXPECT_EQ(first.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(first.exitCode(), 0) << first.readAllStandardError().toStdString();
        EXPECT_FALSE(QFileInfo::exists(home.lock()));
        EXPECT_TRUE(holdsNothing(home.runtime())) << "nothing of either run's in the runtime folder";
    }
}
