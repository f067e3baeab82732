/*
 * Checks that nameFromBytes and nameToBytes convert file names between raw bytes and QString
 * without loss. Valid UTF-8 is decoded, and each byte that is not part of valid UTF-8 becomes one
 * code unit 0xDC00 plus the byte. displayName shows such units as the replacement character, and
 * nameToBytes turns them back into the same bytes.
 */
#include "platform/FileNames.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace {

struct NameCase {
    const char* label;
    QByteArray bytes;
    QString expected; // empty: only the round trip is checked
};

// Builds a string from raw UTF-16 units, so that lone 0xDCxx units can be written.
QString fromUnits(std::initializer_list<char16_t> units)
{
    QString s;
    for (char16_t u : units)
        s.append(QChar(u));
    return s;
}

TEST(FileNames, BytesRoundTripExactly)
{
    const NameCase cases[] = {
        {"ascii", "photo.jpg", QStringLiteral("photo.jpg")},
        {"utf8 accents", "caf\xC3\xA9", QString::fromUtf8("caf\xC3\xA9")},
        {"astral", "\xF0\x9F\x98\x80.png", QString::fromUtf8("\xF0\x9F\x98\x80.png")},
        {"latin1 byte", "caf\xE9", fromUnits({u'c', u'a', u'f', 0xDCE9})},
        {"lone continuation", "\x80", fromUnits({0xDC80})},
        {"truncated sequence", "a\xE2\x82", fromUnits({u'a', 0xDCE2, 0xDC82})},
        {"overlong slash", "\xC0\xAF", fromUnits({0xDCC0, 0xDCAF})},
        {"encoded surrogate", "\xED\xA0\x80", fromUnits({0xDCED, 0xDCA0, 0xDC80})},
        {"above U+10FFFF", "\xF4\x90\x80\x80", fromUnits({0xDCF4, 0xDC90, 0xDC80, 0xDC80})},
        {"astral then escape", "\xF0\x90\x80\x80\xFF", {}},
        {"all high bytes", [] {
             QByteArray b;
             for (int c = 0x80; c <= 0xFF; ++c)
                 b.append(char(c));
             return b;
         }(), {}},
        {"empty", "", QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const QString name = platform::nameFromBytes(c.bytes);
        // A null expected value means only the round trip is checked. The empty case also has a
        // null expected value, so it is compared through its empty bytes.
        if (!c.expected.isNull() || c.bytes.isEmpty()) {
            EXPECT_EQ(name, c.expected);
        }
        // Every case must give back exactly the bytes it started from.
        EXPECT_EQ(platform::nameToBytes(name), c.bytes);
    }
}

TEST(FileNames, DisplayShowsEscapedBytesAsReplacement)
{
    const QString name = platform::nameFromBytes("a\xE9\xF0\x9F\x98\x80");
    EXPECT_TRUE(platform::hasEscapedBytes(name));
    EXPECT_EQ(platform::displayName(name), QString::fromUtf8("a\xEF\xBF\xBD\xF0\x9F\x98\x80"));
    // A valid surrogate pair is not taken for escaped bytes.
    EXPECT_FALSE(platform::hasEscapedBytes(QString::fromUtf8("\xF0\x9F\x98\x80")));
}

TEST(FileNames, NonUtf8NameOnDiskIsFoundAndOpenedAgain)
{
    zt::test::TempHome home;
    const QByteArray dir = home.bytes();
    const QByteArray rawName = "r\xE9sum\xE9-\xFF.txt";
    const QByteArray rawPath = dir + "/" + rawName;
    const int fd = ::open(rawPath.constData(), O_CREAT | O_WRONLY | O_EXCL, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, "x", 1), 1);
    ::close(fd);

    QString found;
    DIR* d = ::opendir(dir.constData());
    ASSERT_NE(d, nullptr);
    // readdir gives the stored bytes, which are turned into the escaped form the program works
    // with.
    while (dirent* e = ::readdir(d)) {
        if (QByteArray(e->d_name).startsWith('r'))
            found = platform::nameFromBytes(e->d_name);
    }
    ::closedir(d);
    ASSERT_FALSE(found.isEmpty());

    const QString path = platform::nameFromBytes(dir) + u'/' + found;
    // Converting the rebuilt path back must give the same bytes, or open would miss the file.
    const int again = ::open(platform::nameToBytes(path).constData(), O_RDONLY);
    EXPECT_GE(again, 0);
    if (again >= 0)
        ::close(again);
}

} // namespace
