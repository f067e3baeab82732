#include "support/HungProcessReport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

namespace zt::test {

namespace {

QString firstLineOf(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("?");
    return QString::fromUtf8(file.readLine()).trimmed();
}

// The state letter comes after the name, which may hold spaces and brackets.
QString stateOf(const QString& statPath)
{
    const QString stat = firstLineOf(statPath);
    const qsizetype close = stat.lastIndexOf(u')');
    return close < 0 ? QStringLiteral("?") : stat.mid(close + 2, 1);
}

QString threadsOf(pid_t pid)
{
    const QString task = QStringLiteral("/proc/%1/task").arg(pid);
    QString text;
    for (const QString& tid : QDir(task).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString dir = task + u'/' + tid;
        text += QStringLiteral("  %1 %2 state %3 waits in %4\n")
                    .arg(tid, firstLineOf(dir + QStringLiteral("/comm")), stateOf(dir + QStringLiteral("/stat")),
                         firstLineOf(dir + QStringLiteral("/wchan")));
    }
    return text;
}

QString stacksOf(pid_t pid)
{
    const QString gdb = QStandardPaths::findExecutable(QStringLiteral("gdb"));
    if (gdb.isEmpty())
        return QStringLiteral("(no gdb for the stacks)\n");
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(gdb, {QStringLiteral("-p"), QString::number(pid), QStringLiteral("-batch"), QStringLiteral("-nx"),
                        QStringLiteral("-ex"), QStringLiteral("thread apply all bt 16")});
    if (!process.waitForFinished(120000)) {
        process.kill();
        process.waitForFinished();
        return QStringLiteral("(gdb took too long)\n");
    }
    QString text;
    for (const QString& line : QString::fromUtf8(process.readAll()).split(u'\n'))
        if (line.startsWith(u'#') || line.startsWith(QLatin1String("Thread ")))
            text += line.left(200) + u'\n';
    return text;
}

} // namespace

std::string describeHungProcess(pid_t pid)
{
    return ("threads of " + QString::number(pid) + ":\n" + threadsOf(pid) + stacksOf(pid)).toStdString();
}

} // namespace zt::test
