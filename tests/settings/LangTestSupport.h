#pragma once

// Language files made on the fly for the language tests.

#include "settings/LangFile.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <cstdint>
#include <map>

namespace langtest {

using Entries = std::map<uint16_t, QByteArray>;

// The identity entries of a language file of this product.
inline Entries languageEntries(const QByteArray& name, const QByteArray& primaryLanguage,
                               const QByteArray& product = "<Zentrovo>")
{
    return {{1, "<LANGUAGE>"}, {2, product}, {4, name}, {5, "13.004"}, {6, "1"}, {7, "2026/05/01"},
            {8, "1252"},       {10, primaryLanguage}};
}

inline void writeBytes(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(path.section(QLatin1Char('/'), 0, -2));
    QFile file(path);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(bytes);
}

inline void writeLanguage(const QString& path, const Entries& entries)
{
    writeBytes(path, EncodeLangFile(entries));
}

} // namespace langtest
