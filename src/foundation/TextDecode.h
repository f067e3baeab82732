#pragma once

#include <QByteArrayView>
#include <QString>

// 8-bit text read from files (start files, theme settings, text previews):
// a byte-order mark decides (UTF-8, UTF-16 LE or BE); without one the bytes
// are UTF-8 when they are valid UTF-8, else Windows-1252. An incomplete
// UTF-8 sequence at the very end (a cut preview) does not count as invalid;
// it is left out. With `keepBom` the mark stays as the text's first
// character (U+FEFF).
QString DecodeFileText(QByteArrayView bytes, bool keepBom);
