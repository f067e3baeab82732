/*
 * Checks the language file codec. EncodeLangFile turns a map of id-to-bytes entries into file
 * bytes. DecodeLangFile turns such bytes back into a table that is searched with find, or returns
 * null and puts the reason in its error argument. The helpers in the anonymous namespace build the
 * expected bytes by hand, so the layout is pinned without relying on the encoder. A TLangTable is
 * also built straight from entries to show where texts are cut, and the built-in English table is
 * checked for its identity entries.
 */
#include "LangTestSupport.h"

#include "settings/LangEnglish.h"

#include <QtEndian>

#include <gtest/gtest.h>

using langtest::Entries;

TEST(LangFileTest, EncodedTextsComeBackByNumber)
{
    // The ids reach both ends of the 16-bit range, and one of them holds an empty text.
    const Entries entries = {{1, "<LANGUAGE>"}, {500, ""}, {10220, "Ergebnis %0%"}, {65535, "\xE2\x80\xA6"}};
    QString error;
    const TLangTablePtr table = DecodeLangFile(EncodeLangFile(entries), error);
    ASSERT_TRUE(table) << error.toStdString();
    QString text;
    EXPECT_TRUE(table->find(10220, text));
    EXPECT_EQ(text, QStringLiteral("Ergebnis %0%"));
    EXPECT_TRUE(table->find(500, text)); // an empty entry is found
    EXPECT_EQ(text, QString());
    EXPECT_TRUE(table->find(65535, text));
    EXPECT_EQ(text, QString(QChar(0x2026)));
    EXPECT_FALSE(table->find(12217, text));
    // Ids outside 0..65535 find nothing: 65536 + 500 = 66036 would become 500 if it were cut to 16
    // bits, and the test requires no match.
    EXPECT_FALSE(table->find(-1, text));
    EXPECT_FALSE(table->find(65536 + 500, text));
}

namespace {

// Two bytes, low byte first: 300 becomes 0x2C, 0x01.
QByteArray le16(uint16_t value)
{
    QByteArray bytes(2, '\0');
    qToLittleEndian(value, bytes.data());
    return bytes;
}

QByteArray le32(uint32_t value)
{
    QByteArray bytes(4, '\0');
    qToLittleEndian(value, bytes.data());
    return bytes;
}

// The 10-byte header: the four-byte mark, a 16-bit version that defaults to 1, then a 32-bit entry
// count.
QByteArray header(uint32_t count, uint16_t version = 1)
{
    return QByteArray("ZLNG") + le16(version) + le32(count);
}

// An entry is a 16-bit id, a 32-bit byte length, then exactly that many bytes with no terminator.
QByteArray entry(uint16_t id, const QByteArray& text)
{
    return le16(id) + le32(uint32_t(text.size())) + text;
}

} // namespace

TEST(LangFileTest, LayoutIsTheDocumentedOne)
{
    EXPECT_EQ(EncodeLangFile({{1, "<LANGUAGE>"}, {300, "ab"}}),
              header(2) + entry(1, "<LANGUAGE>") + entry(300, "ab"));
}

// Every way a file can be cut or damaged is refused with a reason, never by
// an exception or a read past the data.
TEST(LangFileTest, MalformedFilesAreRefused)
{
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"empty", QByteArray()},
        {"header cut", header(1).left(7)},
        {"other mark", QByteArray("ZLNX") + header(1).mid(4) + entry(1, "a")},
        {"other version", header(1, 2) + entry(1, "a")},
        {"last text cut", header(1) + entry(1, "abc").chopped(1)},
        {"entry header cut", header(1) + entry(1, "a").left(3)},
        {"more entries than data", header(3) + entry(1, "a") + entry(2, "b")},
        {"huge count", header(0xFFFFFFFFu) + entry(1, "a")},
        {"length past the end", header(1) + le16(1) + le32(0xFFFFFFF0u) + "abc"},
        {"bytes after the last text", header(1) + entry(1, "a") + "x"},
        {"same id twice", header(2) + entry(1, "a") + entry(1, "b")},
    };
    // SCOPED_TRACE adds the case's name to any failure; every case must give a null table and a
    // non-empty error.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QString error;
        EXPECT_FALSE(DecodeLangFile(c.bytes, error));
        EXPECT_FALSE(error.isEmpty());
    }
}

TEST(LangFileTest, EntriesEndAtNulAndAreCutAtWholeCharacters)
{
    const QByteArray longAscii(5000, 'a');
    // The length cap falls between the two bytes of the last character, so the whole character is
    // dropped and only the b's remain.
    const QByteArray cutInsideCharacter = QByteArray(TLangTable::kMaxEntryBytes - 1, 'b') + "\xC3\xA9";
    const Entries entries = {
        {1, longAscii}, {2, cutInsideCharacter}, {3, QByteArray("ab\0cd", 5)}, {4, "x\xFFy"},
    };
    // Entry 3 stops at its NUL, and entry 4's invalid byte becomes the replacement character, as
    // the checks below expect.
    const TLangTable table(entries);
    QString text;
    ASSERT_TRUE(table.find(1, text));
    // 5000 ASCII bytes come back as 4096 characters.
    EXPECT_EQ(text.size(), 4096);
    ASSERT_TRUE(table.find(2, text));
    EXPECT_EQ(text, QString(TLangTable::kMaxEntryBytes - 1, QLatin1Char('b')));
    ASSERT_TRUE(table.find(3, text));
    EXPECT_EQ(text, QStringLiteral("ab"));
    ASSERT_TRUE(table.find(4, text));
    EXPECT_EQ(text, QStringLiteral("x\uFFFDy"));
}

TEST(LangFileTest, EnglishTableCarriesItsIdentityAndDecodesAsUtf8)
{
    // The built-in English table must hold the same identity entries a language file carries,
    // including the marker and the numbers that are stored as text.
    const TLangTablePtr& english = EnglishLangTable();
    QString text;
    const struct {
        int32_t id;
        const char* text;
    } expected[] = {{1, "<LANGUAGE>"}, {2, "<Zentrovo>"}, {4, "English"}, {8, "1252"}, {10, "9"},
                    {250, "0"},        {257, "0"},        {10220, "Result %0%"}};
    for (const auto& e : expected) {
        ASSERT_TRUE(english->find(e.id, text)) << e.id;
        EXPECT_EQ(text, QString::fromUtf8(e.text));
    }
    ASSERT_TRUE(english->find(11219, text));
    EXPECT_EQ(text, QStringLiteral("Locate a duplicate\u2026"));
    EXPECT_FALSE(english->find(19999, text));
}
