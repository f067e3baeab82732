/*
 * Builds the image containers once per process. The first call runs the Python script into a
 * temporary folder that lasts for the whole run, and later calls reuse both the folder and the
 * script's result. The other two helpers join a name onto that folder or read a whole file from
 * it.
 */
#pragma once

// The image containers made by tests/data/media/make-image-containers.py,
// written once per test run into a temporary folder.

#include "MetadataTestSupport.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace metadatatest {

inline QString imageContainersFolder()
{
    static QTemporaryDir folder;
    static const bool made = [] {
        if (!folder.isValid())
            return false;
        QProcess python;
        python.start(QStringLiteral("python3"),
                     {mediaPath(QStringLiteral("make-image-containers.py")), folder.path()});
        return python.waitForFinished(60000) && python.exitStatus() == QProcess::NormalExit &&
               python.exitCode() == 0;
    }();
    // This check runs on every call, so each test that asks for a container fails when the script
    // did.
    EXPECT_TRUE(made) << "make-image-containers.py failed";
    return folder.path();
}

inline QString containerPath(const QString& name)
{
    return imageContainersFolder() + QLatin1Char('/') + name;
}

inline QByteArray containerBytes(const QString& name)
{
    QFile file(containerPath(name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
    return file.readAll();
}

} // namespace metadatatest
