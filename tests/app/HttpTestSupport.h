#pragma once

// What the web service's tests share: a payload coded as the service codes
// it, the answer body around it, a parameter read back from a request, and
// the client's log lines recorded.

#include "app/Http.h"
#include "app/HttpWire.h"
#include "settings/Lang.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <zlib.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace webtest {

inline QByteArray xorWith(QByteArray bytes, const QByteArray& key)
{
    for (qsizetype i = 0; !key.isEmpty() && i < bytes.size(); ++i)
        bytes[i] = char(bytes[i] ^ key[i % key.size()]);
    return bytes;
}

inline QByteArray deflated(const QByteArray& bytes)
{
    uLongf size = compressBound(uLong(bytes.size()));
    QByteArray out(qsizetype(size), '\0');
    compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(bytes.constData()),
              uLong(bytes.size()), 9);
    out.resize(qsizetype(size));
    return out;
}

inline QByteArray inflated(const QByteArray& bytes)
{
    QByteArray out(qsizetype(16) << 20, '\0');
    uLongf size = uLongf(out.size());
    if (uncompress(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(bytes.constData()),
                   uLong(bytes.size())) != Z_OK)
        return "<not zlib>";
    out.resize(qsizetype(size));
    return out;
}

// The payload field's text as the service writes it (standard Base64).
inline QByteArray payloadOf(const QByteArray& text, const QByteArray& key = {}, bool zlib = false)
{
    return xorWith(zlib ? deflated(text) : text, key).toBase64();
}

inline QByteArray bodyOf(const QByteArray& status, const QByteArray& payload)
{
    return "<html><zs>" + status + "</zs><zp>" + payload + "</zp></html>";
}

// Parameter `index` of a recorded request target, decoded back to its text.
inline QString parameterOf(const QByteArray& target, int index, const QByteArray& key, bool zlib)
{
    const QByteArray name = (zlib ? "&PZ" : "&P") + QByteArray::number(index) + '=';
    const qsizetype at = target.indexOf(name);
    if (at < 0)
        return QStringLiteral("<missing>");
    const qsizetype from = at + name.size();
    const qsizetype end = target.indexOf('&', from);
    const QByteArray coded = target.mid(from, end < 0 ? -1 : end - from);
    const QByteArray bytes = xorWith(
        QByteArray::fromBase64(coded, QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals), key);
    return QString::fromUtf8(zlib ? inflated(bytes) : bytes);
}

// The English texts for the life of the object.
class EnglishTexts {
public:
    EnglishTexts()
    {
        auto lang = std::make_shared<TLang>(m_folder.path(), QStringLiteral("<Zentrovo>"));
        lang->SetSource(3);
        SetLang(std::move(lang));
    }
    ~EnglishTexts() { SetLang(nullptr); }

private:
    QTemporaryDir m_folder;
};

struct LogLine {
    int32_t Level;
    QString Message;
    QString Detail;
    int32_t DelayMs;
};

class LogRecorder {
public:
    THttpLog Sink()
    {
        return [this](int32_t level, const QString& message, const QString& detail, int32_t delayMs) {
            std::lock_guard guard(m_lock);
            m_lines.push_back({level, message, detail, delayMs});
        };
    }
    std::vector<LogLine> Lines() const
    {
        std::lock_guard guard(m_lock);
        return m_lines;
    }
    QStringList Messages() const
    {
        QStringList messages;
        for (const LogLine& line : Lines())
            messages << line.Message;
        return messages;
    }

private:
    mutable std::mutex m_lock;
    std::vector<LogLine> m_lines;
};

} // namespace webtest
