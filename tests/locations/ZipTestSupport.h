#pragma once

#include "support/FileTree.h"
#include "sysinfo/QStringPrinter.h"
#include "support/TempHome.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <ctime>

// Archives for the tests, made by the real tool in a temporary home.
namespace ziptest {

inline QString tool()
{
    return QStandardPaths::findExecutable(QStringLiteral("7zz"));
}

#define SKIP_WITHOUT_7ZZ()                                  \
    do {                                                    \
        if (ziptest::tool().isEmpty())                      \
            GTEST_SKIP() << "7zz is not installed";         \
    } while (0)

// Runs the tool in `folder`; true when it ends with 0.
inline bool run7zz(const QString& folder, const QStringList& arguments)
{
    QProcess process;
    process.setWorkingDirectory(folder);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(tool(), arguments);
    process.waitForFinished(-1);
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// A local wall-clock time as the file's modification time: the listing
// shows it back unchanged.
inline void setLocalWriteTime(const QString& path, int year, int month, int day, int hour, int minute, int second)
{
    struct tm local {};
    local.tm_year = year - 1900;
    local.tm_mon = month - 1;
    local.tm_mday = day;
    local.tm_hour = hour;
    local.tm_min = minute;
    local.tm_sec = second;
    local.tm_isdst = -1;
    zt::test::setWriteTime(path, ::mktime(&local));
}

inline QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Writes an executable shell script that stands for the tool.
inline QString makeScript(const QString& path, const QByteArray& body)
{
    zt::test::makeFile(path, "#!/bin/sh\n" + body + "\n", 0755);
    return path;
}

} // namespace ziptest
