#include "platform/ChildProcess.h"

#include "platform/FileNames.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>

namespace platform {

namespace {

// QProcess hands texts to the child as UTF-8, so a name that holds bytes that
// are not UTF-8 would reach it changed: such a child is not started at all.
bool passesUnchanged(const QString& program, const QStringList& arguments)
{
    if (hasEscapedBytes(program))
        return false;
    for (const QString& argument : arguments) {
        if (hasEscapedBytes(argument))
            return false;
    }
    return true;
}

void prepare(QProcess& process, const QString& program, const QStringList& arguments, bool captureOutput)
{
    process.setProgram(program);
    process.setArguments(arguments);
    process.setStandardInputFile(QProcess::nullDevice());
    if (captureOutput) {
        process.setProcessChannelMode(QProcess::MergedChannels);
    } else {
        process.setStandardOutputFile(QProcess::nullDevice());
        process.setStandardErrorFile(QProcess::nullDevice());
    }
}

bool asked(const std::function<bool()>& shouldStop)
{
    return shouldStop && shouldStop();
}

} // namespace

int runChildAndWait(const QString& program, const QStringList& arguments)
{
    ChildRunOptions options;
    options.sliceMs = -1;
    const ChildRun run = runChildWatched(program, arguments, options);
    return run.end == ChildEnd::Exited ? run.exitCode : kChildFailed;
}

bool startChildDetached(const QString& program, const QStringList& arguments)
{
    if (program.isEmpty() || !passesUnchanged(program, arguments))
        return false;
    QProcess process;
    prepare(process, program, arguments, false);
    return process.startDetached();
}

ChildRun runChildWatched(const QString& program, const QStringList& arguments, const ChildRunOptions& options)
{
    ChildRun run;
    if (program.isEmpty() || !passesUnchanged(program, arguments) || asked(options.shouldStop))
        return run;
    QProcess process;
    prepare(process, program, arguments, options.captureOutput);
    if (!options.environment.isEmpty()) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const auto& [name, value] : options.environment)
            environment.insert(name, value);
        process.setProcessEnvironment(environment);
    }
    QElapsedTimer clock;
    clock.start();
    process.start();
    if (!process.waitForStarted(-1))
        return run;
    while (process.state() != QProcess::NotRunning && !process.waitForFinished(options.sliceMs)) {
        if (process.state() == QProcess::NotRunning)
            break;
        if (asked(options.shouldStop)) {
            process.kill();
            process.waitForFinished(-1);
            run.end = ChildEnd::Stopped;
            if (options.captureOutput)
                run.output = process.readAll();
            return run;
        }
        if (options.stillRunning)
            options.stillRunning(clock.elapsed());
    }
    if (options.captureOutput)
        run.output = process.readAll();
    if (process.exitStatus() != QProcess::NormalExit) {
        run.end = ChildEnd::Crashed;
        return run;
    }
    run.end = ChildEnd::Exited;
    run.exitCode = process.exitCode();
    return run;
}

} // namespace platform
