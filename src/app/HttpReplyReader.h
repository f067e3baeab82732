#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QPair>
#include <QString>

#include <cstdint>

// An HTTP/1.1 answer read as its bytes arrive, within bounds that a server
// or a proxy cannot push aside: the status line and header lines together
// (kHttpHeadCap), the body (the caller's cap), and every byte received,
// framing and interim answers included (kHttpTotalCap). Interim answers
// (1xx) are skipped. A body is framed by chunks, by Content-Length, or by the
// end of the connection.
//
//   answer  = status-line *(header-line) CRLF [body]
//   chunked = *(hex-size [";" ext] CRLF data CRLF) "0" CRLF *(trailer) CRLF

// The status line and headers of one answer; a longer head is refused.
constexpr int64_t kHttpHeadCap = int64_t(64) << 10;
// Every byte of one exchange, whatever it carries.
constexpr int64_t kHttpTotalCap = int64_t(4) << 20;

class THttpReplyReader {
public:
    enum TState {
        Reading, // more bytes are needed
        Done,    // the answer is complete
        Failed,  // not HTTP, a framing error, or cut short (Error says which)
        TooLong, // a bound was passed (Error says which)
    };

    // `bodyCap` bounds the body; `headOnly` ends at the head (the answer to
    // CONNECT, which has no body).
    explicit THttpReplyReader(int64_t bodyCap, bool headOnly = false);

    // Takes the next bytes of the connection.
    TState Feed(const char* data, qsizetype size);
    TState Feed(const QByteArray& bytes) { return Feed(bytes.constData(), bytes.size()); }
    // The connection ended: a body framed by the end is complete; anything
    // else was cut short.
    TState Closed();

    TState State() const { return m_state; }
    int Status() const { return m_status; }
    // The first header of that name (any case), "" when none.
    QByteArray Header(const QByteArray& name) const;
    const QByteArray& Body() const { return m_body; }
    const QString& Error() const { return m_error; }
    // Bytes received after a complete head-only answer (the start of a
    // tunnelled stream, which must not be lost).
    QByteArray Rest() const { return m_pending.mid(m_at); }

private:
    enum TPart { StatusLine, HeaderLines, FixedBody, ChunkSize, ChunkData, ChunkEnd, Trailers, UntilClosed };
    TState fail(const QString& error);
    TState tooLong(const QString& error);
    // The next line of the head or of the chunk framing, without its CRLF,
    // seen in the pending bytes without a copy (a flood of tiny chunks costs
    // no allocation per line); false when it has not come whole yet.
    bool takeLine(QByteArrayView& line);
    TState startBody();
    TState step();
    qsizetype available() const { return m_pending.size() - m_at; }

    const int64_t m_bodyCap;
    const bool m_headOnly;
    TState m_state = Reading;
    TPart m_part = StatusLine;
    QByteArray m_pending; // received; what lies before m_at is used
    qsizetype m_at = 0;
    int64_t m_total = 0;
    int64_t m_headBytes = 0;
    int64_t m_left = 0; // of the fixed body or of the current chunk
    int m_status = 0;
    QList<QPair<QByteArray, QByteArray>> m_headers;
    QByteArray m_body;
    QString m_error;
};
