#pragma once

#include <QString>

#include <cstdint>

// Five short identifiers of the machine for the log, crash events and
// support messages, always shown together in the order MAC, IDS, WTG, MAC2,
// MBSN. Each digested one is a salted MD5 of hardware values; nothing is
// kept, every call asks its sources again.

// From the main board's product and version: a 48-bit number.
uint64_t GetMachineIdMAC();

// From the vendor, model, revision and serial number of the disk that holds
// the system's shared application data (/var/lib): a 64-bit number.
int64_t GetMachineIdIDS();

// From the hardware address of the first network adapter that is a device
// (not a software one); twelve zeros stand for the address of a machine
// without one. Twelve upper-case hexadecimal digits.
void GetMachineIdMAC2(QString& text);

// From the main board's serial number: sixteen upper-case hexadecimal digits,
// all zeros when the serial's number is 0.
void GetMachineIdMBSN(QString& text);

// The number of the board's serial number ("" for none or the placeholder).
int64_t GetBoardSerialValue();

// The identifier texts of the two numbers: 12 and 16 upper-case hexadecimal
// digits (more when the number needs them; a negative IDS as its two's
// complement).
QString MachineIdMacText(uint64_t mac);
QString MachineIdIdsText(int64_t ids);
