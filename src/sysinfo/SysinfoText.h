#pragma once

#include <QByteArray>
#include <QString>

// Texts the system keeps as 8-bit bytes (device names, firmware strings,
// /proc and /etc files) as the program's text: UTF-8 when they are valid
// UTF-8, else Windows-1252.
QString SystemText(const QByteArray& bytes);

// The text without the blanks and control characters (codes below 33) at
// either end, as the device descriptors' texts are shown.
QString TrimBlanksAndControls(const QString& text);

// Both at once: the usual way a system value becomes a field.
QString SystemValueText(const QByteArray& bytes);
