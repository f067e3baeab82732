#include "app/HttpReplyReader.h"

#include <limits>

namespace {

// A chunk-size line is a few hex digits and maybe an extension.
constexpr qsizetype kMaxChunkLine = 1024;

bool parseDecimal(QByteArrayView text, int64_t& value)
{
    if (text.isEmpty() || text.size() > 18)
        return false;
    value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
    }
    return true;
}

bool parseHex(QByteArrayView text, int64_t& value)
{
    if (text.isEmpty() || text.size() > 15)
        return false;
    value = 0;
    for (const char c : text) {
        const int digit = c >= '0' && c <= '9' ? c - '0'
                          : c >= 'a' && c <= 'f' ? c - 'a' + 10
                          : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                 : -1;
        if (digit < 0)
            return false;
        value = value * 16 + digit;
    }
    return true;
}

} // namespace

THttpReplyReader::THttpReplyReader(int64_t bodyCap, bool headOnly)
    : m_bodyCap(bodyCap)
    , m_headOnly(headOnly)
{
}

QByteArray THttpReplyReader::Header(const QByteArray& name) const
{
    for (const auto& [key, value] : m_headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    return {};
}

THttpReplyReader::TState THttpReplyReader::fail(const QString& error)
{
    m_error = error;
    return m_state = Failed;
}

THttpReplyReader::TState THttpReplyReader::tooLong(const QString& error)
{
    m_error = error;
    return m_state = TooLong;
}

bool THttpReplyReader::takeLine(QByteArrayView& line)
{
    const qsizetype end = m_pending.indexOf('\n', m_at);
    if (end < 0)
        return false;
    line = QByteArrayView(m_pending).sliced(m_at, end - m_at);
    if (line.endsWith('\r'))
        line.chop(1);
    m_at = end + 1;
    return true;
}

THttpReplyReader::TState THttpReplyReader::Feed(const char* data, qsizetype size)
{
    if (m_state != Reading)
        return m_state;
    m_total += size;
    if (m_total > kHttpTotalCap)
        return tooLong(QStringLiteral("Answer longer than %1 bytes in all").arg(kHttpTotalCap));
    m_pending.append(data, size);
    const TState state = step();
    // Used bytes go once per feed, not once per line or chunk: a flood of
    // tiny chunks must not cost a move of the whole buffer each.
    m_pending.remove(0, m_at);
    m_at = 0;
    return state;
}

THttpReplyReader::TState THttpReplyReader::Closed()
{
    if (m_state != Reading)
        return m_state;
    if (m_part == UntilClosed) {
        m_body += m_pending.mid(m_at);
        m_pending.clear();
        m_at = 0;
        return m_state = Done;
    }
    return fail(m_part == StatusLine && m_total == 0 ? QStringLiteral("Connection closed without an answer")
                                                      : QStringLiteral("Connection closed before the answer's end"));
}

THttpReplyReader::TState THttpReplyReader::startBody()
{
    if (m_headOnly)
        return m_state = Done;
    // 1xx, 204 and 304 carry no body.
    if (m_status == 204 || m_status == 304)
        return m_state = Done;
    const QByteArray coding = Header("Transfer-Encoding").trimmed().toLower();
    if (!coding.isEmpty()) {
        if (!coding.endsWith("chunked"))
            return fail(QStringLiteral("Transfer coding not supported: ") + QString::fromLatin1(coding.left(64)));
        m_part = ChunkSize;
        return Reading;
    }
    const QByteArray length = Header("Content-Length").trimmed();
    if (!length.isEmpty()) {
        if (!parseDecimal(length, m_left))
            return fail(QStringLiteral("Unreadable Content-Length"));
        if (m_left > m_bodyCap)
            return tooLong(QStringLiteral("Answer longer than %1 bytes").arg(m_bodyCap));
        m_part = FixedBody;
        return m_left == 0 ? (m_state = Done) : Reading;
    }
    m_part = UntilClosed;
    return Reading;
}

THttpReplyReader::TState THttpReplyReader::step()
{
    for (;;) {
        switch (m_part) {
        case StatusLine:
        case HeaderLines:
        case Trailers: {
            QByteArrayView line;
            const qsizetype before = m_at;
            const bool whole = takeLine(line);
            m_headBytes += whole ? m_at - before : 0;
            if (m_headBytes + (whole ? 0 : available()) > kHttpHeadCap)
                return tooLong(QStringLiteral("Header block longer than %1 bytes").arg(kHttpHeadCap));
            if (!whole)
                return Reading;
            if (m_part == StatusLine) {
                // "HTTP/1.1 200 OK"
                if (!line.startsWith("HTTP/1.") || line.size() < 12 || line.at(8) != ' ')
                    return fail(QStringLiteral("Not an HTTP answer"));
                int64_t status = 0;
                if (!parseDecimal(line.sliced(9, 3), status) || status < 100)
                    return fail(QStringLiteral("Not an HTTP answer"));
                m_status = int(status);
                m_headers.clear();
                m_part = HeaderLines;
                continue;
            }
            if (!line.isEmpty()) {
                if (m_part == HeaderLines) {
                    const qsizetype colon = line.indexOf(':');
                    if (colon <= 0)
                        return fail(QStringLiteral("Malformed header line"));
                    m_headers.append({line.first(colon).trimmed().toByteArray(),
                                      line.sliced(colon + 1).trimmed().toByteArray()});
                }
                continue;
            }
            if (m_part == Trailers) {
                m_state = Done;
                return m_state;
            }
            // The end of a head. An interim answer is followed by the real one.
            if (m_status < 200 && !m_headOnly) {
                m_part = StatusLine;
                m_headBytes = 0;
                continue;
            }
            if (const TState state = startBody(); state != Reading)
                return state;
            continue;
        }
        case FixedBody: {
            const qsizetype take = qsizetype(std::min<int64_t>(m_left, available()));
            m_body.append(m_pending.constData() + m_at, take);
            m_at += take;
            m_left -= take;
            if (m_left == 0)
                return m_state = Done;
            return Reading;
        }
        case ChunkSize: {
            QByteArrayView line;
            if (!takeLine(line))
                return available() > kMaxChunkLine ? fail(QStringLiteral("Malformed chunk")) : Reading;
            const qsizetype extension = line.indexOf(';');
            if (!parseHex(line.first(extension < 0 ? line.size() : extension).trimmed(), m_left))
                return fail(QStringLiteral("Malformed chunk"));
            if (m_left > m_bodyCap - m_body.size())
                return tooLong(QStringLiteral("Answer longer than %1 bytes").arg(m_bodyCap));
            m_part = m_left == 0 ? Trailers : ChunkData;
            m_headBytes = 0;
            continue;
        }
        case ChunkData: {
            const qsizetype take = qsizetype(std::min<int64_t>(m_left, available()));
            m_body.append(m_pending.constData() + m_at, take);
            m_at += take;
            m_left -= take;
            if (m_left > 0)
                return Reading;
            m_part = ChunkEnd;
            continue;
        }
        case ChunkEnd: {
            QByteArrayView line;
            if (!takeLine(line))
                return available() > 2 ? fail(QStringLiteral("Malformed chunk")) : Reading;
            if (!line.isEmpty())
                return fail(QStringLiteral("Malformed chunk"));
            m_part = ChunkSize;
            continue;
        }
        case UntilClosed:
            m_body.append(m_pending.constData() + m_at, available());
            m_at = m_pending.size();
            if (m_body.size() > m_bodyCap)
                return tooLong(QStringLiteral("Answer longer than %1 bytes").arg(m_bodyCap));
            return Reading;
        }
    }
}
