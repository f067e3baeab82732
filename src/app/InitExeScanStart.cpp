#include "app/InitExeScanStart.h"

#include "app/InitExeScanServices.h"
#include "app/InitExeServices.h"
#include "decode/AVcodecLibraries.h"
#include "decode/MicrosoftMediaFoundation.h"

void StartScanServices()
{
    InstallScanServices();
    RunStartUpHook(StartUpHooks().HeifLoadRessources, "heif::LoadRessources");
    RunStartUpHook(StartUpHooks().MFStartup, "MFStartup");
}

int32_t StartHeadlessScanServices()
{
    const int32_t ffmpeg = InstallAndLoadLib();
    StartScanServices();
    return ffmpeg;
}

void StopHeadlessScanServices()
{
    MicrosoftMediaFoundation::MFShutdownIfStarted();
    FreeRessources();
}
