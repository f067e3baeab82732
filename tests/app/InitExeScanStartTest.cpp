// The program and the headless scan tools start the same services through
// one function: a tool decodes HEIF pictures, reads sounds and compares
// pairs as the program does.

#include "app/InitExeScanStart.h"
#include "decode/BitmapEx.h"
#include "decode/Heif.h"
#include "decode/MicrosoftMediaFoundation.h"
#include "metadata/MediaInfo.h"
#include "model/ScanItemPairServices.h"
#include "model/ScanItemServices.h"
#include "similarity/ScanFilePairServices.h"
#include "similarity/ScanItemMediaServices.h"
#include "support/SystemRoot.h"
#include "ui/main/scans/MainScanStartScans.h"

#include <gtest/gtest.h>

TEST(InitExeScanStart, AToolStartsWhatTheProgramStarts)
{
    const QString heic = zt::test::testDataPath(QStringLiteral("decode/turn0.heic"));
    gScanItemServices.store(nullptr);
    gScanItemPairServices.store(nullptr);
    TMainScanMakers::MediaPools() = nullptr;

    ASSERT_EQ(StartHeadlessScanServices(), 0);
    TBitmapEx picture;
    EXPECT_EQ(heif::Decode(heic, picture, pf24bit), 0);
    EXPECT_GT(picture.Width(), 0);
    EXPECT_EQ(MicrosoftMediaFoundation::StartState(), 1);
    EXPECT_EQ(gScanItemServices.load(), ScanItemMediaServices());
    EXPECT_EQ(gScanItemPairServices.load(), ScanFilePairServices());
    EXPECT_TRUE(static_cast<bool>(TMainScanMakers::MediaPools()));

    StopHeadlessScanServices();
    EXPECT_NE(MicrosoftMediaFoundation::StartState(), 1);
    gScanItemServices.store(nullptr);
    gScanItemPairServices.store(nullptr);
    TMainScanMakers::MediaPools() = nullptr;
    SetMediaMetadataReader(nullptr);
}
