/*
 * Builds one text line per drive root for the support and computer reports. AnalyseDisks gets the
 * roots, logs them in the detailed form, and then appends each root's line. DriveLine queries the
 * root's volume once and adds bracketed fields, short or detailed, always ending with the device
 * identity and CRLF.
 */
#include "sysinfo/SysinfoDriveAnalysis.h"

#include "foundation/LibGenNetwork.h"
#include "foundation/LibGenSizes.h"
#include "sysinfo/SysinfoDisk.h"
#include "sysinfo/SysinfoDrives.h"
#include "sysinfo/SysinfoLog.h"

namespace {

// Turns the IsSSD result into text: 1 yes, 0 no, -1 undetermined.
QString SolidStateText(int32_t guess)
{
    switch (guess) {
    case 1:
        return QStringLiteral("SSD");
    case 0:
        return QStringLiteral("No SSD");
    case -1:
        return QStringLiteral("SSD undefined");
    default:
        return QStringLiteral("Unexpected case!!!");
    }
}

QString SizeText(int64_t bytes)
{
    return FormatByteSize(bytes, 0, QStringLiteral(" "));
}

QString DriveLine(const QString& root, bool shortForm)
{
    // All fields of the line come from this single query.
    const SysInfo info(root);
    QString line = root + QStringLiteral(": ") + DriveTypeText(info.DriveType);
    if (info.DriveType == DRIVE_REMOTE)
        line += QLatin1Char('(') + GetDriveRemoteName(root) + QLatin1Char(')');
    if (!shortForm) {
        const bool onDisk = info.DriveType == DRIVE_REMOVABLE || info.DriveType == DRIVE_FIXED;
        // Non-disk types show -1, the same rule the disk list uses when grouping volumes.
        line += QStringLiteral("[DiskNumber=") + QString::number(onDisk ? info.DiskNumber : -1) + QLatin1Char(']');
    }
    line += QLatin1Char('[') + SolidStateText(info.IsSSD()) + QLatin1Char(']');
    if (shortForm) {
        line += QLatin1Char('[') + SizeText(info.TotalBytes) + QStringLiteral("B]");
    } else {
        if (info.bCommandQueueing)
            line += QStringLiteral("[NCQ]");
        line += QLatin1Char('[') + BusTypeText(info.BusType) + QLatin1Char(']');
        line += QLatin1Char('[') + (info.bMounted ? QStringLiteral("Mounted-") : QStringLiteral("Not_Mounted"))
                + info.FileSystemName + QStringLiteral("][HD space=") + SizeText(info.TotalFreeBytes)
                + QStringLiteral("B/") + SizeText(info.TotalBytes) + QStringLiteral("B]");
        line += QStringLiteral("[Cluster size=")
                + QString::number(uint64_t(info.SectorsPerCluster) * info.BytesPerSector) + QStringLiteral(" bytes]");
        // Tabs separate the detailed fields from the device identity.
        line += QStringLiteral("\t\t\t\t");
    }
    line += QLatin1Char('[') + info.VendorId + QLatin1Char('|') + info.ProductId + QLatin1Char('|')
            + info.ProductRevision + QLatin1Char('|') + info.SerialNumber + QLatin1Char(']');
    return line + QStringLiteral("\r\n");
}

} // namespace

void AnalyseDisks(QString& text, bool shortForm)
{
    const QStringList roots = GetLogicalDriveRoots();
    // The drive list is logged only for the detailed form.
    if (!shortForm) {
        QString dump = QStringLiteral("# drives=") + QString::number(roots.size()) + QStringLiteral(" Drives=");
        for (const QString& root : roots)
            dump += root + QLatin1Char(' ');
        SYSINFO_LOG(QStringLiteral("Local drives"), LOG_INIT, dump, -1);
    }
    for (const QString& root : roots)
        text += DriveLine(root, shortForm);
}
