/*
 * Turns drive-type and bus-type codes into the short labels used in drive reports.
 */
#include "sysinfo/SysinfoDisk.h"

QString DriveTypeText(uint32_t driveType)
{
    switch (driveType) {
    case DRIVE_UNKNOWN:
        return QStringLiteral("??? (Type 0)");
    case DRIVE_NO_ROOT_DIR:
        return QStringLiteral("??? (Type 1)");
    case DRIVE_REMOVABLE:
        return QStringLiteral("REMOVABLE");
    case DRIVE_FIXED:
        return QStringLiteral("FIXED");
    case DRIVE_REMOTE:
        return QStringLiteral("REMOTE");
    case DRIVE_CDROM:
        return QStringLiteral("CDROM");
    case DRIVE_RAMDISK:
        return QStringLiteral("RAMDISK");
    default:
        return QStringLiteral("??? (Type ?)");
    }
}

QString BusTypeText(int32_t busType)
{
    // Indexed by bus code; a null entry marks a code that has no label.
    static const char* const kNames[] = {
        nullptr,      "SCSI bus",  "ATAPI bus", "FIXED bus", "IEEE-1394 bus", "SSA bus",
        "Fibre bus",  "USB bus",   "RAID bus",  "iSCSI bus", "SAS bus",       "SATA bus",
        "SD bus",     "MMC bus",   "Virtual bus", "File Backed Virtual bus", "Spaces bus", "Nvme bus",
        nullptr,      nullptr,     nullptr,     "Max bus",
    };
    // Negative codes, codes past the table and null entries all give "Unknown bus".
    if (busType >= 0 && busType < int32_t(std::size(kNames)) && kNames[busType])
        return QLatin1String(kNames[busType]);
    return QStringLiteral("Unknown bus");
}
