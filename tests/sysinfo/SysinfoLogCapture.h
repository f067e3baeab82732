#pragma once

#include "foundation/Logs.h"

#include <QFile>
#include <QTemporaryDir>

#include <memory>

// Installs a plain logger that keeps every level as the process-wide one for
// the life of the object, and reads back what it wrote.
class LogCapture {
public:
    LogCapture() : logs_(std::make_unique<TLogs>(3, false, dir_.path())) { gLogs.store(logs_.get()); }
    ~LogCapture() { gLogs.store(nullptr); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // The log's text after its byte-order mark.
    QString text() const
    {
        QFile file(dir_.path() + QStringLiteral("/Logs.dat"));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        const QByteArray bytes = file.readAll().mid(2);
        return QString(reinterpret_cast<const QChar*>(bytes.constData()), bytes.size() / 2);
    }

    // How many records of the run carry `fragment`.
    qsizetype count(const QString& fragment) const { return text().count(fragment); }

private:
    QTemporaryDir dir_;
    std::unique_ptr<TLogs> logs_;
};
