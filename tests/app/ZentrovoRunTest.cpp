// The program itself, started as child processes under a home of their own:
// the single instance, the numbered start-up steps, a normal close and the
// runs that end early.

#include "foundation/LogReadBack.h"
#include "platform/MappedFile.h"
#include "support/ZipReader.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>
#include <functional>

namespace {

// Bounds for the waits, so that a fault cannot hang the suite; no result
// depends on them.
constexpr int kRunBoundMs = 180000;

QString programPath()
{
    return QStringLiteral(ZENTROVO_PACKAGE_DIR "/zentrovo");
}

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A home with its own working folder, registry and runtime folder.
class ProgramHome {
public:
    ProgramHome()
    {
        QDir().mkpath(runtime());
        QFile::setPermissions(runtime(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    QString path() const { return dir.path(); }
    QString runtime() const { return dir.path() + QStringLiteral("/run"); }
    QString working() const { return dir.path() + QStringLiteral("/data/Zentrovo"); }

    void prepare(QProcess& process, const QStringList& arguments) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "ZENTROVO_SYSROOT"})
            env.remove(QString::fromLatin1(name));
        env.insert(QStringLiteral("HOME"), path());
        env.insert(QStringLiteral("XDG_DATA_HOME"), path() + QStringLiteral("/data"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), path() + QStringLiteral("/config"));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), path() + QStringLiteral("/cache"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime());
        env.insert(QStringLiteral("TMPDIR"), path());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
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
        QStringList descriptions;
        if (const auto records = logtest::scrambledRecords(bytes))
            for (const QString& record : *records)
                descriptions.append(logtest::descOf(record) + QStringLiteral(" | ") + record);
        return descriptions;
    }

    QTemporaryDir dir;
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
        const QString lock = home.runtime() + QStringLiteral("/Pdihmd_DMPJL0230375832RELEASE.lock");
        ASSERT_TRUE(waitFor([&] { return QFile(lock).size() > 0 || first.state() == QProcess::NotRunning; }));
        ASSERT_EQ(first.state(), QProcess::Running) << first.readAllStandardError().toStdString();

        if (round == 1) {
            const ProgramHome::Outcome second = home.run(kUnattended);
            EXPECT_EQ(second.exitCode, 0);
            EXPECT_TRUE(second.standardError.contains(QStringLiteral("Zentrovo is already running")))
                << second.standardError.toStdString();
            EXPECT_TRUE(second.standardError.contains(QStringLiteral("Only one instance at a time can be executed.")))
                << "the already-running text, logged since nobody watches";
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
