/*
 * Checks that platform::fileUrl and platform::pathFromFileUrl carry a path's raw bytes unchanged,
 * with nameFromBytes and nameToBytes converting between bytes and QString. The paths include
 * non-ASCII bytes, characters with meaning in URLs, control characters and the root. A second
 * table takes URLs written in other programs' styles and expects the bytes they encode. URLs that
 * name no local path give an empty result.
 */
#include "platform/FileUrl.h"

#include "platform/FileNames.h"

#include <gtest/gtest.h>

namespace {

TEST(FileUrl, APathGoesToAUrlAndBackByteForByte)
{
    const QByteArray paths[] = {
        "/home/u/Photos",
        "/tmp/caf\xE9",
        "/tmp/caf\xC3\xA9/\xFF\x80",
        "/a b/100% done",
        "/line\nbreak/tab\there",
        "/what?/#hash/;semi/+plus",
        "/",
    };
    for (const QByteArray& bytes : paths) {
        // The path is printed percent-encoded, so raw bytes and line breaks stay readable in
        // failure output.
        SCOPED_TRACE(bytes.toPercentEncoding().toStdString());
        const QByteArray url = platform::fileUrl(platform::nameFromBytes(bytes));
        // The comparison is on bytes, not QString, so any lossy step in the round trip shows up.
        EXPECT_EQ(platform::nameToBytes(platform::pathFromFileUrl(url)), bytes);
    }
}

TEST(FileUrl, UrlsAsOtherProgramsWriteThemNameTheBytesTheyEncode)
{
    const struct {
        const char* url;
        QByteArray bytes;
    } cases[] = {
        {"file:///tmp/caf%E9", "/tmp/caf\xE9"},
        {"file:///tmp/caf%c3%a9", "/tmp/caf\xC3\xA9"},
        {"file:///tmp/caf\xC3\xA9", "/tmp/caf\xC3\xA9"},
        {"file:///tmp/a%20b", "/tmp/a b"},
        {"file:///tmp/100%25", "/tmp/100%"},
        {"file:///tmp/a%0Ab", "/tmp/a\nb"},
        {"FILE://LocalHost/tmp/x", "/tmp/x"},
        {"file:///tmp/x?query#fragment", "/tmp/x"},
        // Not a name on this machine.
        {"file://nas/share/x", ""},
        {"file:relative", ""},
        {"file://", ""},
        {"smb://nas/share", ""},
        {"https://example.org/x", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        // An empty expected byte string marks a URL the parser must reject, such as another host
        // or another scheme.
        EXPECT_EQ(platform::nameToBytes(platform::pathFromFileUrl(QByteArrayView(c.url))), c.bytes);
    }
}

} // namespace
