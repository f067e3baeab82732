// The start-up joins the media readers that sit on different floors: the
// still-image pass takes a TIFF's turn from the EXIF reader, and the metadata
// gathering reads containers through the FFmpeg wrapper.

#include "AppTestHome.h"
#include "app/InitExeScanServices.h"
#include "app/InitExeServices.h"
#include "decode/AVcodecImage.h"
#include "decode/AVcodecLibraries.h"
#include "decode/BitmapEx.h"
#include "decode/GetImage.h"
#include "decode/Thumbnail2Image.h"
#include "settings/Settings.h"
#include "decode/MediaInfoRecord.h"
#include "decode/MicrosoftMediaFoundation.h"
#include "filekinds/IdCardsCard.h"
#include "metadata/MediaInfo.h"
#include "metadata/MetadataImageDispatch.h"
#include "metadata/MetadataImageExif.h"
#include "model/ScanItemServices.h"
#include "similarity/ScanItemMediaServices.h"
#include "support/LogCapture.h"
#include "support/SystemRoot.h"
#include "ui/main/scans/MainScanStartScans.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

int runTool(const QString& tool, const QStringList& arguments)
{
    QProcess process;
    process.start(tool, arguments);
    if (!process.waitForStarted())
        return -1;
    process.waitForFinished(-1);
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

} // namespace

TEST(InitExeScanServices, ATiffTurnedByExifReachesTheStillImagePass)
{
    QTemporaryDir dir;
    const QString tiff = dir.path() + QStringLiteral("/turned.tif");
    ASSERT_EQ(runTool(QStringLiteral("convert"),
                      {QStringLiteral("-size"), QStringLiteral("40x60"), QStringLiteral("xc:red"), tiff}),
              0);
    ASSERT_EQ(runTool(QStringLiteral("exiftool"), {QStringLiteral("-q"), QStringLiteral("-overwrite_original"),
                                                    QStringLiteral("-n"), QStringLiteral("-Orientation=6"), tiff}),
              0);
    gGetFileRotation.store(nullptr);
    EXPECT_EQ(FileRotationOf(tiff), 0);
    InstallScanServices();
    EXPECT_EQ(FileRotationOf(tiff), 270);
    gGetFileRotation.store(nullptr);
}

TEST(InitExeScanServices, ScanItemsReadTheirInformationThroughTheMediaReaders)
{
    gScanItemServices.store(nullptr);
    InstallScanServices();
    EXPECT_EQ(gScanItemServices.load(), ScanItemMediaServices());
    gScanItemServices.store(nullptr);
}

// Without the similar-media pools the window refuses every similar-media start.
TEST(InitExeScanServices, TheWindowsScansGetTheSimilarMediaPools)
{
    TMainScanMakers::MediaPools() = nullptr;
    InstallScanServices();
    EXPECT_TRUE(static_cast<bool>(TMainScanMakers::MediaPools()));
    TMainScanMakers::MediaPools() = nullptr;
}

TEST(InitExeScanServices, ContainerMetadataIsReadThroughTheWrapper)
{
    ASSERT_EQ(InstallAndLoadLib(), 0);
    InstallScanServices();
    IdCard card{};
    card.Metadata = 8192; // the FFmpeg metadata reader
    MediaInfoRecord record;
    RetreiveInfo(record, &card, nullptr, zt::test::testDataPath(QStringLiteral("media/located.mp4")), MI_TITLE | MI_ARTIST);
    EXPECT_EQ(record.Title, QStringLiteral("Tower"));
    EXPECT_EQ(record.Artist, QStringLiteral("Someone"));
    SetMediaMetadataReader(nullptr);
    FreeRessources();
}

TEST(InitExeScanServices, TheStartUpStartsTheAudioReadersOnceFfmpegLoaded)
{
    const auto saved = StartUpHooks().MFStartup;
    InstallScanServices();
    ASSERT_TRUE(StartUpHooks().MFStartup);
    // Without FFmpeg the readers stay off, and every read of them fails.
    FreeRessources();
    StartUpHooks().MFStartup();
    EXPECT_EQ(MicrosoftMediaFoundation::StartState(), -1);
    ASSERT_EQ(InstallAndLoadLib(), 0);
    StartUpHooks().MFStartup();
    EXPECT_EQ(MicrosoftMediaFoundation::StartState(), 1);
    MicrosoftMediaFoundation::MFShutdownIfStarted();
    SetMediaMetadataReader(nullptr);
    FreeRessources();
    StartUpHooks().MFStartup = saved;
}

// The release at program end goes through the hook the start-up installs:
// an attempted start, good or failed, is released once and logged.
TEST(InitExeScanServices, TheShutdownReleasesTheAudioReadersThroughItsHook)
{
    const auto saved = StartUpHooks().MFShutdownIfStarted;
    StartUpHooks().MFShutdownIfStarted = nullptr;
    InstallScanServices();
    ASSERT_TRUE(StartUpHooks().MFShutdownIfStarted);
    const struct {
        const char* what;
        bool loaded;
        bool started;
        int releases;
    } cases[] = {
        {"started", true, true, 1},
        {"failed start", false, true, 1},
        {"never started", true, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.loaded)
            ASSERT_EQ(InstallAndLoadLib(), 0);
        else
            FreeRessources();
        if (c.started)
            MicrosoftMediaFoundation::MFStartup();
        zt::test::LogCapture log;
        StartUpHooks().MFShutdownIfStarted();
        EXPECT_EQ(MicrosoftMediaFoundation::StartState(), 0);
        EXPECT_EQ(log.count(QStringLiteral("MMF: MFShutdown")), c.releases);
        StartUpHooks().MFShutdownIfStarted();
        EXPECT_EQ(log.count(QStringLiteral("MMF: MFShutdown")), c.releases) << "released once";
    }
    SetMediaMetadataReader(nullptr);
    FreeRessources();
    StartUpHooks().MFShutdownIfStarted = saved;
}

TEST(InitExeScanServices, APsdGivesItsOrientationThroughTheExifReader)
{
    const QString psd = zt::test::testDataPath(QStringLiteral("decode/exif-thumb.psd"));
    SetPsdExifReader(nullptr);
    {
        TExif exif;
        ASSERT_EQ(exif.Open(psd), 0);
        exif.Read();
        EXPECT_EQ(exif.GetOrientation(), 1);
    }
    InstallScanServices();
    TExif exif;
    ASSERT_EQ(exif.Open(psd), 0);
    EXPECT_EQ(exif.Read(), 0);
    EXPECT_EQ(exif.GetOrientation(), 6);
    SetPsdExifReader(nullptr);
    gGetFileRotation.store(nullptr);
}

// The loader reads embedded previews through the EXIF reader; a camera
// listed as embedding unfit ones falls back to the full picture.
TEST(InitExeScanServices, TheDisplayLoaderTakesPreviewsUnlessTheCameraIsListed)
{
    InstallScanServices();
    const QString camera = zt::test::testDataPath(QStringLiteral("media/camera-MM.jpg"));
    sGetImageOptions options;
    options.eCodec = 4;
    const QByteArray listed = Settings.ETDMM.get();
    for (const bool excluded : {false, true}) {
        Settings.ETDMM.set(excluded ? QByteArray("Other:One|Maker:Model 7|") : QByteArray("Panasonic:DMC-FX12|"));
        TBitmapEx target;
        sGetImageResult result;
        GetImage(result, camera, nullptr, target, &options);
        EXPECT_EQ(result.Status, 1) << excluded;
        EXPECT_EQ(result.Width, 320) << excluded;
        EXPECT_EQ(result.FileRotation, 270) << excluded;
        // The preview is smaller than the picture itself.
        EXPECT_EQ(target.MaxX + 1 == 320, excluded) << excluded;
    }
    Settings.ETDMM.set(listed);
    options.eCodec = 128;
    TBitmapEx target;
    sGetImageResult result;
    GetImage(result, zt::test::testDataPath(QStringLiteral("decode/pattern.jpg")), nullptr, target, &options);
    EXPECT_EQ(result.Status, 2);
    SetExifPreviewDecoder(nullptr);
    SetPsdExifReader(nullptr);
    SetThumbnailRecordReader(nullptr);
    gGetFileRotation.store(nullptr);
}
