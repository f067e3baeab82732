#include "app/HttpReplyReader.h"

#include <gtest/gtest.h>

namespace {

using State = THttpReplyReader::TState;

struct Read {
    State state;
    QByteArray body;
    int status;
};

// The answer fed in pieces of `step` bytes, then the connection's end when
// `closed`.
Read readInSteps(const QByteArray& bytes, qsizetype step, bool closed, int64_t bodyCap = 1 << 20)
{
    THttpReplyReader reader(bodyCap);
    State state = THttpReplyReader::Reading;
    for (qsizetype at = 0; at < bytes.size() && state == THttpReplyReader::Reading; at += step)
        state = reader.Feed(bytes.mid(at, step));
    if (closed)
        state = reader.Closed();
    return {state, reader.Body(), reader.Status()};
}

TEST(HttpReplyReader, FramingsGiveTheirBodiesWhateverTheCuts)
{
    struct Case {
        const char* name;
        QByteArray bytes;
        bool closed;
        State state;
        QByteArray body;
        int status;
    };
    const Case cases[] = {
        {"length", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello", false, THttpReplyReader::Done, "hello", 200},
        {"length, bare LF lines", "HTTP/1.0 500 X\nContent-Length: 2\n\nok", false, THttpReplyReader::Done, "ok", 500},
        {"chunks with an extension and a trailer",
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3;x=y\r\nhel\r\n2\r\nlo\r\n0\r\nT: 1\r\n\r\n", false,
         THttpReplyReader::Done, "hello", 200},
        {"until closed", "HTTP/1.1 200 OK\r\n\r\nhello", true, THttpReplyReader::Done, "hello", 200},
        {"an interim answer first", "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 404 No\r\nContent-Length: 1\r\n\r\nx",
         false, THttpReplyReader::Done, "x", 404},
        {"no body for 204", "HTTP/1.1 204 None\r\n\r\n", false, THttpReplyReader::Done, "", 204},
        {"cut short", "HTTP/1.1 200 OK\r\nContent-Length: 9\r\n\r\nhello", true, THttpReplyReader::Failed, "hello", 200},
        {"cut in a chunk", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhel", true,
         THttpReplyReader::Failed, "hel", 200},
        {"not HTTP", "SSH-2.0-OpenSSH\r\n\r\n", false, THttpReplyReader::Failed, "", 0},
        {"a malformed chunk size", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n", false,
         THttpReplyReader::Failed, "", 200},
        {"a length that is no number", "HTTP/1.1 200 OK\r\nContent-Length: -1\r\n\r\n", false,
         THttpReplyReader::Failed, "", 200},
        {"a length beyond the body cap", "HTTP/1.1 200 OK\r\nContent-Length: 1048577\r\n\r\n", false,
         THttpReplyReader::TooLong, "", 200},
    };
    for (const Case& c : cases) {
        for (const qsizetype step : {qsizetype(1), qsizetype(7), c.bytes.size()}) {
            SCOPED_TRACE(std::string(c.name) + ", pieces of " + std::to_string(step));
            const Read read = readInSteps(c.bytes, step, c.closed);
            EXPECT_EQ(read.state, c.state);
            EXPECT_EQ(read.body, c.body);
            EXPECT_EQ(read.status, c.status);
        }
    }
}

TEST(HttpReplyReader, TheHeadAndTheTotalAreBounded)
{
    const QByteArray status = "HTTP/1.1 200 OK\r\n";
    const QByteArray line = "X-Pad: " + QByteArray(57, 'p') + "\r\n"; // 66 bytes
    // A head just within the bound is read; one byte more is refused.
    QByteArray within = status;
    while (within.size() + line.size() + 2 <= kHttpHeadCap)
        within += line;
    // The last line fills the room left before the blank line that ends the head.
    const qsizetype room = kHttpHeadCap - within.size() - 2;
    within += "X-Last:" + QByteArray(room - 9, 'l') + "\r\n\r\n";
    ASSERT_EQ(within.size(), kHttpHeadCap);
    QByteArray over = within;
    over.insert(status.size(), "Y: 1\r\n");
    EXPECT_EQ(readInSteps(within, 4096, true).state, THttpReplyReader::Done);
    EXPECT_EQ(readInSteps(over, 4096, true).state, THttpReplyReader::TooLong);

    // Framing counts: a body of one-byte chunks stops at the total bound.
    QByteArray chunks = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
    while (chunks.size() <= kHttpTotalCap)
        chunks += "1\r\nc\r\n";
    EXPECT_EQ(readInSteps(chunks, 65536, false).state, THttpReplyReader::TooLong);

    // The answer to CONNECT ends at its head; what follows is kept for the tunnel.
    THttpReplyReader tunnel(0, true);
    EXPECT_EQ(tunnel.Feed(QByteArray("HTTP/1.1 200 Connection established\r\n\r\n\x16\x03")), THttpReplyReader::Done);
    EXPECT_EQ(tunnel.Rest(), QByteArray("\x16\x03"));
}

} // namespace
