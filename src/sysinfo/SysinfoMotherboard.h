#pragma once

#include <QString>

// The firmware and the main board in one line:
// "(UEFI);MB=[maker;model;version;serial]BIOS=[date;name]". The firmware type
// is "(BIOS);", "(UEFI);", "(MAX);" or "(?);". A value the firmware tables do
// not give (unreadable, or the maker's placeholder "Default string") leaves
// its field empty; the brackets and separators are always there.
void GetMotherboardText(QString& text); // appends to `text`

// The board's serial number, or the empty text.
void GetBoardSerialNumber(QString& serial);
