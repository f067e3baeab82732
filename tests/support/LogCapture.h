#pragma once

// For tests of code that logs; header-only, since only executables that link
// the logger use it.

#include "foundation/Logs.h"

#include <QFile>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <optional>

namespace zt::test {

// Installs a logger writing plain (unscrambled) records as the process-wide
// one for the life of the object, and reads back what it wrote. The log goes
// to `folder` when given, else to a temporary folder of its own. Threads that
// log must have ended before it goes.
class LogCapture {
public:
    explicit LogCapture(int32_t levelIndex = 3, const QString& folder = QString())
        : folder_(folder.isEmpty() ? ownFolder_.emplace().path() : folder)
        , logs_(levelIndex, false, folder_)
    {
        gLogs.store(&logs_);
    }
    ~LogCapture() { gLogs.store(nullptr); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // The log's text after its byte-order mark.
    QString text() const
    {
        QFile file(folder_ + QStringLiteral("/Logs.dat"));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        const QByteArray bytes = file.readAll().mid(2);
        return QString(reinterpret_cast<const QChar*>(bytes.constData()), bytes.size() / 2);
    }

    // How many times `fragment` stands in the log.
    qsizetype count(const QString& fragment) const { return text().count(fragment); }

    // "function: message" of each record written by `sourceFile` so far.
    QStringList records(const QString& sourceFile) const
    {
        static const QRegularExpression record(
            QStringLiteral("File:\"([^\"]*)\"  Ln:\\d+  Fct:\"([^\"]*)\"\r\nDesc: ([^\r]*)"));
        QStringList found;
        for (const QRegularExpressionMatch& m : record.globalMatch(text()))
            if (m.captured(1) == sourceFile)
                found.append(m.captured(2) + QStringLiteral(": ") + m.captured(3));
        return found;
    }

    // The folder the log is written to.
    const QString& folder() const { return folder_; }

private:
    std::optional<QTemporaryDir> ownFolder_;
    QString folder_;
    TLogs logs_;
};

} // namespace zt::test
