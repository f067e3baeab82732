#pragma once

// Builders of tagged audio files for the tag reader tests, and a way to read
// such bytes through the reader as a file.

#include "MetadataTestSupport.h"

#include "decode/MediaInfoRecord.h"
#include "metadata/MetadataAudio.h"

#include <QByteArray>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

#include <clocale>
#include <cstdint>
#include <cstdlib>
#include <cwctype>

namespace audiotest {

inline QByteArray be32(uint32_t v)
{
    QByteArray b(4, 0);
    for (int i = 0; i < 4; ++i)
        b[i] = char(v >> (24 - 8 * i));
    return b;
}

inline QByteArray le32(uint32_t v)
{
    QByteArray b(4, 0);
    for (int i = 0; i < 4; ++i)
        b[i] = char(v >> (8 * i));
    return b;
}

inline QByteArray syncsafe(uint32_t v)
{
    QByteArray b(4, 0);
    for (int i = 0; i < 4; ++i)
        b[i] = char((v >> (21 - 7 * i)) & 0x7F);
    return b;
}

// Some MPEG audio frame bytes to stand after a tag.
inline QByteArray audioBody(int size = 400)
{
    QByteArray b(size, char(0x55));
    b[0] = char(0xFF);
    b[1] = char(0xFB);
    return b;
}

// Reads `bytes` as a file of the given format through the reader.
struct ReadOutcome {
    int32_t result = -1;
    int32_t tagCode = 0;
};

class AudioFiles {
public:
    QString write(const QByteArray& bytes, const QString& name = QStringLiteral("a.mp3"))
    {
        const QString path = dir_.path() + QLatin1Char('/') + name;
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        return path;
    }

    ReadOutcome read(const QByteArray& bytes, uint16_t format, MediaInfoRecord& record, uint64_t mask = 0xFFFFFFFFu,
                     const QString& name = QStringLiteral("a.mp3"))
    {
        TMetadataAudio reader;
        EXPECT_EQ(reader.OpenFile(write(bytes, name), format), 0);
        ReadOutcome out;
        out.result = reader.Read(mask, record);
        out.tagCode = reader.Id3TagCode();
        return out;
    }

private:
    QTemporaryDir dir_;
};

// A Turkish locale of the C library, built into a folder of its own with
// localedef (the locales package's sources): under it a locale-aware
// upper-casing turns "title" into "TİTLE" and lower-casing "TITLE" into
// "tıtle".
class TurkishLocale {
public:
    TurkishLocale()
    {
        metadatatest::runTool(QStringLiteral("localedef"), {QStringLiteral("-i"), QStringLiteral("tr_TR"),
                                                            QStringLiteral("-f"), QStringLiteral("UTF-8"),
                                                            dir_.path() + QStringLiteral("/tr_TR.UTF-8")});
        ::setenv("LOCPATH", QFile::encodeName(dir_.path()).constData(), 1);
        active_ = std::setlocale(LC_ALL, "tr_TR.UTF-8") != nullptr;
        QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
    }
    ~TurkishLocale()
    {
        std::setlocale(LC_ALL, "C");
        ::unsetenv("LOCPATH");
        QLocale::setDefault(saved_);
    }
    TurkishLocale(const TurkishLocale&) = delete;
    TurkishLocale& operator=(const TurkishLocale&) = delete;

    bool active() const { return active_ && std::towupper(L'i') == L'\u0130'; }

private:
    QTemporaryDir dir_;
    QLocale saved_;
    bool active_ = false;
};

} // namespace audiotest
