#include "locations/ZipRunner.h"

#include "locations/ZipLog.h"
#include "locations/ZipRunObserver.h"
#include "platform/ChildProcess.h"
#include "platform/FileNames.h"

namespace {

const QString kExitCodeError = QStringLiteral("Zip.exe Exit code error!");

int32_t resultOf(const platform::ChildRun& run)
{
    switch (run.end) {
    case platform::ChildEnd::Exited:
        return run.exitCode;
    case platform::ChildEnd::NotStarted:
        return kZipFailed;
    case platform::ChildEnd::Crashed:
    case platform::ChildEnd::Stopped:
        break;
    }
    return kZipBroken;
}

} // namespace

bool ZipStopRequested(ZipRunObserver* observer)
{
    return observer && observer->StopRequested();
}

QString ZipCommandLineText(const QString& toolPath, const QStringList& arguments)
{
    QString text = toolPath;
    bool names = false;
    for (const QString& argument : arguments) {
        text += u' ';
        if (names)
            text += u'"' + argument + u'"';
        else if (argument.startsWith(QStringLiteral("-p")))
            text += QStringLiteral("-p***");
        else if (argument.startsWith(QStringLiteral("-o")))
            text += QStringLiteral("-o\"") + argument.mid(2) + u'"';
        else
            text += argument;
        names = names || argument == QStringLiteral("--");
    }
    return text;
}

ZipToolRun RunZipTool(const QString& toolPath, const QStringList& arguments, int32_t mode,
                      const QString& archivePath, ZipRunObserver* observer)
{
    ZipToolRun run;
    run.commandLine = ZipCommandLineText(toolPath, arguments);

    platform::ChildRunOptions options;
    // The tool reads its arguments and writes names as UTF-8 only under a
    // UTF-8 locale.
    options.environment = {{QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8")}};
    options.captureOutput = mode != kZipCaptureNone;
    options.shouldStop = [observer] { return ZipStopRequested(observer); };
    if (observer)
        options.stillRunning = [observer, &archivePath](int64_t elapsedMs) {
            observer->ToolRunning(archivePath, elapsedMs);
        };
    const platform::ChildRun child = platform::runChildWatched(toolPath, arguments, options);
    run.result = resultOf(child);
    run.output = platform::nameFromBytes(child.output);

    if (run.result != kZipOk) {
        ZIP_LOG("End", kExitCodeError, LOG_ERROR,
                run.commandLine + QStringLiteral("\r\nExitCode=") + QString::number(run.result));
        if (observer)
            observer->RunFailed(archivePath, run.result, kExitCodeError);
    }
    return run;
}
