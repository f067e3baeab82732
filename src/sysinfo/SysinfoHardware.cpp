/*
 * Reads firmware values by WMI class and property name. A fixed table maps each known pair to a
 * file under /sys/class/dmi/id. GetHardwareInformation looks up each property's file, reads it,
 * drops empty or placeholder values, and fills the optional map and the first property's text.
 */
#include "sysinfo/SysinfoHardware.h"

#include "platform/SystemFiles.h"
#include "sysinfo/SysinfoText.h"

namespace {

// One row of the name-to-file table.
struct FirmwareValue {
    const char* className;
    const char* property;
    const char* file; // in /sys/class/dmi/id
};

// Name and SMBIOSBIOSVersion both read bios_version.
constexpr FirmwareValue kFirmwareValues[] = {
    {"Win32_BaseBoard", "Manufacturer", "board_vendor"},
    {"Win32_BaseBoard", "Product", "board_name"},
    {"Win32_BaseBoard", "Version", "board_version"},
    {"Win32_BaseBoard", "SerialNumber", "board_serial"},
    {"Win32_BIOS", "Manufacturer", "bios_vendor"},
    {"Win32_BIOS", "Name", "bios_version"},
    {"Win32_BIOS", "SMBIOSBIOSVersion", "bios_version"},
    {"Win32_BIOS", "ReleaseDate", "bios_date"},
};

// Makers leave this in the fields they do not fill.
constexpr QLatin1StringView kPlaceholder("Default string");

// WMI names have no case.
const char* FirmwareFileOf(const QString& className, const QString& property)
{
    for (const FirmwareValue& value : kFirmwareValues)
        if (className.compare(QLatin1String(value.className), Qt::CaseInsensitive) == 0
            && property.compare(QLatin1String(value.property), Qt::CaseInsensitive) == 0)
            return value.file;
    return nullptr;
}

bool ReadFirmwareValue(const char* file, QString& value)
{
    QByteArray bytes;
    // At most 1024 bytes are read; any nonzero result, such as a file readable only by the
    // administrator, means no value.
    if (platform::readSystemFileHead(QStringLiteral("/sys/class/dmi/id/") + QLatin1String(file), bytes, 1024) != 0)
        return false;
    value = SystemValueText(bytes);
    // Empty and placeholder values are refused even though they were read.
    return !value.isEmpty() && value != kPlaceholder;
}

} // namespace

void GetHardwareInformation(QString& text, std::map<QString, QString>* values, const QString& className,
                            const QStringList& properties)
{
    for (qsizetype i = 0; i < properties.size(); ++i) {
        const char* file = FirmwareFileOf(className, properties[i]);
        QString value;
        if (!file || !ReadFirmwareValue(file, value))
            continue;
        if (values)
            (*values)[className + QStringLiteral("::") + properties[i]] = value;
        // Only index 0 writes text, so if the first property has no value, text keeps its old
        // content even when later properties have values.
        if (i == 0)
            text = value;
    }
}

QString GetHardwareInformation(const QString& className, const QString& property)
{
    QString text;
    // A one-element list; the map is not wanted.
    GetHardwareInformation(text, nullptr, className, {property});
    return text;
}
