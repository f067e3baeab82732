#include "decode/AVcodecLibraries.h"

#include "decode/AVcodecFfmpegLog.h"
#include "decode/AVcodecLog.h"
#include "decode/AVcodecMediaState.h"
#include "platform/FfmpegLibraries.h"

#include <QStringList>

using platform::FfmpegLibrary;
using platform::FfmpegLibraryReport;
using platform::FfmpegLoadReport;

namespace {

QString soname(FfmpegLibrary library)
{
    return QString::fromLatin1(platform::ffmpegSoname(library));
}

// Loads and binds, logging each library that does not load.
FfmpegLoadReport LoadAndReport(platform::FfmpegLoader& loader)
{
    const FfmpegLoadReport report = platform::loadFfmpegLibraries(loader);
    for (const FfmpegLibraryReport& library : report.libraries)
        if (!library.loaded)
            AVCODEC_LOG("LoadRessources",
                        QStringLiteral("AVcodec: LoadLibraryEx %1 failed!")
                            .arg(QLatin1String(platform::ffmpegShortName(library.library))),
                        LOG_ERROR, soname(library.library) + QStringLiteral(": ") + library.loadError, -1);
    return report;
}

// What went wrong with one library, in the loader's own words.
QString FailureText(const FfmpegLibraryReport& library)
{
    if (!library.loaded)
        return library.loadError;
    if (!library.missing.isEmpty()) {
        QString text = library.missing.first();
        if (library.missing.size() > 1)
            text += QStringLiteral(" (and %1 more names)").arg(library.missing.size() - 1);
        return text;
    }
    return QStringLiteral("major version %1, expected %2")
        .arg(AV_VERSION_MAJOR(library.version))
        .arg(platform::ffmpegHeaderMajor(library.library));
}

QString MediaOffTextOf(const FfmpegLoadReport& report)
{
    QStringList failures;
    QStringList packages;
    for (const FfmpegLibraryReport& library : report.libraries) {
        if (!library.failed())
            continue;
        failures << soname(library.library) + QStringLiteral(" (") + FailureText(library) + u')';
        packages << platform::ffmpegDebianPackage(library.library);
    }
    return QStringLiteral("FFmpeg libraries unusable: %1. Debian packages providing them: %2. "
                          "Similar images, videos and audio cannot be searched.")
        .arg(failures.join(QStringLiteral("; ")), packages.join(QStringLiteral(", ")));
}

// "libavutil 57.28.100, libavcodec 59.37.100, ..." as `ffmpeg -version`
// names them, and where each was found.
void LogVersions(const FfmpegLoadReport& report)
{
    QStringList versions;
    QStringList paths;
    for (FfmpegLibrary library : {platform::ffAvutil, platform::ffAvcodec, platform::ffAvformat, platform::ffSwscale,
                                  platform::ffSwresample}) {
        const FfmpegLibraryReport& loaded = report.libraries[library];
        versions << QStringLiteral("lib%1 %2")
                        .arg(QLatin1String(platform::ffmpegShortName(library)),
                             platform::ffmpegVersionText(loaded.version));
        paths << (loaded.path.isEmpty() ? soname(library) : loaded.path);
    }
    AVCODEC_LOG("InstallAndLoadLib", QStringLiteral("FFmpeg loaded: ") + versions.join(QStringLiteral(", ")),
                LOG_INFO, paths.join(QStringLiteral(" ")), -1);
}

// The folder the libraries came from, for the failure's record: that of
// the first one found, or none.
QString LibraryFolder(const FfmpegLoadReport& report)
{
    for (const FfmpegLibraryReport& library : report.libraries) {
        const qsizetype slash = library.path.lastIndexOf(u'/');
        if (slash > 0)
            return library.path.left(slash);
    }
    return {};
}

} // namespace

QString GetAvcodecDllName()
{
    return soname(platform::ffAvcodec);
}

QString GetAvformatDllName()
{
    return soname(platform::ffAvformat);
}

QString GetAvutilDllName()
{
    return soname(platform::ffAvutil);
}

QString GetSwresampleDllName()
{
    return soname(platform::ffSwresample);
}

QString GetSwscaleDllName()
{
    return soname(platform::ffSwscale);
}

bool LoadRessources(platform::FfmpegLoader& loader)
{
    return !LoadAndReport(loader).succeeded();
}

bool LoadRessources()
{
    return LoadRessources(platform::systemFfmpegLoader());
}

int32_t InstallAndLoadLib(platform::FfmpegLoader& loader)
{
    const FfmpegLoadReport report = LoadAndReport(loader);
    if (!report.succeeded()) {
        AVCODEC_LOG("InstallAndLoadLib", QStringLiteral("Extra_x32.lib load Dll failed!"), LOG_INIT,
                    QStringLiteral("usDestDirLib=") + LibraryFolder(report), -1);
        const QString offText = MediaOffTextOf(report);
        AVCODEC_LOG("InstallAndLoadLib", offText, LOG_ERROR, QString(), -1);
        // A half-loaded set must not pass the wrapper's loaded test.
        platform::freeFfmpegLibraries();
        SetMediaState(false, offText);
        return 2;
    }
    LogVersions(report);
    InstallFfmpegLogBridge();
    SetMediaState(true, QString());
    return 0;
}

int32_t InstallAndLoadLib()
{
    return InstallAndLoadLib(platform::systemFfmpegLoader());
}

void FreeRessources()
{
    platform::freeFfmpegLibraries();
}

bool IsAVcodecLoaded()
{
    return platform::ffmpegLibrariesLoaded();
}
