/*
 * Reports the primary screen's scale as a percentage, 0 without a screen, and the firmware type
 * from whether the EFI directory exists.
 */
#include "sysinfo/Getprocaddress.h"

#include "platform/SystemFiles.h"

#include <QGuiApplication>
#include <QScreen>

#include <cmath>

namespace {

constexpr int32_t kFirmwareTypeBios = 1;
constexpr int32_t kFirmwareTypeUefi = 2;

} // namespace

int32_t ScaleFactorOfPrimaryDevice()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    // A ratio of 1.25 rounds to 125.
    return screen ? int32_t(std::lround(screen->devicePixelRatio() * 100.0)) : 0;
}

int32_t FirmwareTypeOfMachine()
{
    return platform::systemPathExists(QStringLiteral("/sys/firmware/efi")) ? kFirmwareTypeUefi : kFirmwareTypeBios;
}
