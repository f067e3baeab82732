#pragma once

#include <QString>
#include <QStringList>

#include <map>

// Values of the machine's firmware tables (SMBIOS, as the kernel shows them
// in /sys/class/dmi/id), asked for by the WMI class and property names that
// the reports use: Win32_BaseBoard Manufacturer, Product, Version and
// SerialNumber; Win32_BIOS Manufacturer, Name, SMBIOSBIOSVersion and
// ReleaseDate (as the firmware writes it, "12/25/2019").
//
// For each property of `properties` that has a value: `values`, when given,
// gets it under "<class>::<property>" (e.g. "Win32_BaseBoard::Product"), and
// the first property's value goes to `text`. A property without a value -
// unknown, unreadable (the serial numbers are for the administrator only),
// empty or the firmware's placeholder "Default string" - writes nothing, so
// `text` and `values` keep what they held. Nothing is raised: a machine
// without these tables simply has no values.
void GetHardwareInformation(QString& text, std::map<QString, QString>* values, const QString& className,
                            const QStringList& properties);

// One property's value, or the empty text.
QString GetHardwareInformation(const QString& className, const QString& property);
