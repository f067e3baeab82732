/*
 * Builds the one-line description of the firmware and main board from the machine's firmware type
 * and its hardware information queries, and reads the board's serial number. GetMotherboardText
 * appends to whatever the caller's text already holds. GetBoardSerialNumber is also used on its
 * own to derive a machine identifier.
 */
#include "sysinfo/SysinfoMotherboard.h"

#include "sysinfo/Getprocaddress.h"
#include "sysinfo/SysinfoHardware.h"

#include <map>

namespace {

// Any value other than 1, 2 or 3 shows as "(?);".
QString FirmwareTypeText(int32_t type)
{
    switch (type) {
    case 1:
        return QStringLiteral("(BIOS);");
    case 2:
        return QStringLiteral("(UEFI);");
    case 3:
        return QStringLiteral("(MAX);");
    default:
        return QStringLiteral("(?);");
    }
}

} // namespace

void GetMotherboardText(QString& text)
{
    text += FirmwareTypeText(FirmwareTypeOfMachine());

    std::map<QString, QString> values;
    QString first;
    // Both queries fill one map keyed "class::property". The lambda below reads it with
    // operator[], so a property the query did not give inserts and returns an empty text, which
    // leaves its field empty.
    GetHardwareInformation(first, &values, QStringLiteral("Win32_BIOS"),
                           {QStringLiteral("Name"), QStringLiteral("ReleaseDate")});
    GetHardwareInformation(first, &values, QStringLiteral("Win32_BaseBoard"),
                           {QStringLiteral("Manufacturer"), QStringLiteral("Product"), QStringLiteral("Version")});
    const auto value = [&values](const char* key) { return values[QLatin1String(key)]; };

    QString serial;
    GetBoardSerialNumber(serial);
    // The serial is the fourth field inside MB=[...]. A board without a serial gives
    // "MB=[maker;model;version;]".
    text += QStringLiteral("MB=[") + value("Win32_BaseBoard::Manufacturer") + QLatin1Char(';')
            + value("Win32_BaseBoard::Product") + QLatin1Char(';') + value("Win32_BaseBoard::Version")
            + QLatin1Char(';') + serial + QLatin1Char(']');
    text += QStringLiteral("BIOS=[") + value("Win32_BIOS::ReleaseDate") + QLatin1Char(';') + value("Win32_BIOS::Name")
            + QLatin1Char(']');
}

void GetBoardSerialNumber(QString& serial)
{
    // The firmware tables' reader already turns the placeholder "Default
    // string" into no value.
    serial = GetHardwareInformation(QStringLiteral("Win32_BaseBoard"), QStringLiteral("SerialNumber"));
}
