#pragma once

// Shared by the metadata tests: the media fixtures (tests/data/media, made
// by make-fixtures.sh) and the reference tools' answers.

#include "support/SystemRoot.h"

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

namespace metadatatest {

inline QString mediaPath(const QString& name)
{
    return zt::test::testDataPath(QStringLiteral("media/") + name);
}

inline QByteArray mediaBytes(const QString& name)
{
    QFile file(mediaPath(name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
    return file.readAll();
}

// Standard output of a tool the setup script installs; empty when it fails.
inline QByteArray runTool(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(program, arguments);
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return {};
    return process.readAllStandardOutput();
}

// The value of "key=value" or "Key: value" lines (ffprobe -of flat without
// quotes, exiftool -s -n); empty when the key is absent.
inline QString toolValue(const QByteArray& out, const QString& key)
{
    for (const QByteArray& raw : out.split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        for (const QString& separator : {QStringLiteral("="), QStringLiteral(":")}) {
            const qsizetype at = line.indexOf(separator);
            if (at > 0 && line.left(at).trimmed() == key) {
                QString value = line.mid(at + 1).trimmed();
                if (value.size() >= 2 && value.startsWith(u'"') && value.endsWith(u'"'))
                    value = value.mid(1, value.size() - 2);
                return value;
            }
        }
    }
    return {};
}

// exiftool -n -s of the named tags.
inline QByteArray exiftool(const QString& path, const QStringList& tags)
{
    QStringList arguments{QStringLiteral("-n"), QStringLiteral("-s")};
    for (const QString& tag : tags)
        arguments << QLatin1Char('-') + tag;
    return runTool(QStringLiteral("exiftool"), arguments << path);
}

// exiftool's arguments that write what a camera puts into a photo: model,
// serial number, exposure, ISO, F-number, focal length, date taken, a west
// longitude with its altitude, and a quarter turn; the file goes last.
inline QStringList cameraTagArguments()
{
    return {QStringLiteral("-q"), QStringLiteral("-overwrite_original"), QStringLiteral("-n"),
            QStringLiteral("-Make=Maker"), QStringLiteral("-Model=Cam 9"),
            QStringLiteral("-CameraSerialNumber=SN123"), QStringLiteral("-ExposureTime=0.004"),
            QStringLiteral("-ISO=400"), QStringLiteral("-FNumber=2.8"), QStringLiteral("-FocalLength=35"),
            QStringLiteral("-DateTimeOriginal=2023:01:02 03:04:05"),
            QStringLiteral("-GPSLatitude=48.8566"), QStringLiteral("-GPSLatitudeRef=N"),
            QStringLiteral("-GPSLongitude=2.35"), QStringLiteral("-GPSLongitudeRef=W"),
            QStringLiteral("-GPSAltitude=123.4"), QStringLiteral("-GPSAltitudeRef=0"),
            QStringLiteral("-Orientation=6")};
}

} // namespace metadatatest
