/*
 * Checks the tagged-value helpers: wrapping a value in an opening and a closing tag, pulling the
 * first tagged value out of a text, and XOR-ing bytes in place with a repeating key. When no
 * closing tag is given, it is made from the opening one by putting '/' after its first character.
 * A failed extraction raises a warning-level exception whose dump names the tag pair that was
 * sought.
 */
#include "foundation/LibGenTaggedValues.h"

#include "foundation/ExceptionEx.h"
#include "foundation/Logs.h"

#include <gtest/gtest.h>

namespace {

TEST(LibGenTaggedValues, JoinPartsMakesTheClosingTag)
{
    EXPECT_EQ(JoinParts("13", "[v]"), QStringLiteral("[v]13[/v]"));
    EXPECT_EQ(JoinParts("x", "<a>", "</b>"), QStringLiteral("<a>x</b>"));
    // With an empty opening tag only the inserted '/' is left, and it follows the value.
    EXPECT_EQ(JoinParts("x", ""), QStringLiteral("x/"));
}

TEST(LibGenTaggedValues, ExtractValueStrTakesTheFirstTaggedValue)
{
    const struct {
        QString text;
        QString open;
        QString close;
        QString value;
    } cases[] = {
        {"a[v]13[/v]b", "[v]", "", "13"},
        {"a[v][/v]", "[v]", "", ""},
        {"[v]1[/v][v]2[/v]", "[v]", "", "1"},
        {"[v][v]in[/v][/v]", "[v]", "", "[v]in"},
        {"<x>9</y>", "<x>", "</y>", "9"},
        {"[/v][v]7[/v]", "[v]", "", "7"},
    };
    // The search takes the first opening tag and then the first closing tag after it. Nested tags
    // therefore leave the inner opening tag in the value, and a closing tag that comes before the
    // opening one is skipped.
    for (const auto& c : cases)
        EXPECT_EQ(ExtractValueStr(c.text, c.open, c.close), c.value) << c.text.toStdString();
}

TEST(LibGenTaggedValues, ExtractValueStrRaisesNoMatch)
{
    const struct {
        QString text;
        QString open;
        QString dump;
    } cases[] = {
        {"a[v]13", "[v]", "[v]...[/v]"},
        {"a[V]13[/V]", "[v]", "[v]...[/v]"},
        {"[/v]13[v]", "[v]", "[v]...[/v]"},
        {"abc", "", ".../"},
    };
    // Each case must throw. The closing tag is missing, the tags differ in case, the only closing
    // tag comes before the opening one, or, for empty tags, the made closing tag '/' never
    // appears.
    for (const auto& c : cases) {
        try {
            ExtractValueStr(c.text, c.open);
            // Reached only when no exception was raised.
            ADD_FAILURE() << c.text.toStdString();
        } catch (const ExceptionEx& e) {
            EXPECT_EQ(e.Message, QStringLiteral("No Match"));
            EXPECT_EQ(e.Dump, c.dump);
            EXPECT_EQ(e.Level, LOG_WARNING);
            EXPECT_EQ(e.SourceFile, QStringLiteral("LibGen"));
            EXPECT_EQ(e.FunctionName, QStringLiteral("ExtractValueStr"));
            EXPECT_EQ(e.ErrorCode, -1);
        }
    }
}

TEST(LibGenTaggedValues, XorWithKeyStartsAtTheOffsetAndRestores)
{
    const QByteArray original("\x10\x20\x30\x40\x50", 5);
    QByteArray data = original;
    // A second handle to the same bytes, to show that the call detaches the data before writing.
    const QByteArray shared = data;
    // Offset 1 starts at key byte 1: 0x10^0x02 = 0x12, 0x20^0x01 = 0x21, and so on. Applying the
    // same XOR twice restores the data.
    XorWithKey(data, QByteArray("\x01\x02", 2), 1);
    EXPECT_EQ(data, QByteArray("\x12\x21\x32\x41\x52", 5));
    EXPECT_EQ(shared, original) << "other copies keep the old bytes";
    XorWithKey(data, QByteArray("\x01\x02", 2), 1);
    EXPECT_EQ(data, original);

    // The offset wraps modulo the key length. With -2 counted back to 1 as well, the next call
    // undoes this one.
    XorWithKey(data, QByteArray("\x01\x02\x03", 3), 7); // 7 mod 3 = 1
    EXPECT_EQ(data, QByteArray("\x12\x23\x31\x42\x53", 5));
    XorWithKey(data, QByteArray("\x01\x02\x03", 3), -2); // -2 counts back to 1
    EXPECT_EQ(data, original);
}

TEST(LibGenTaggedValues, XorWithAnEmptyKeyChangesNothing)
{
    QByteArray data("abc");
    // An empty key must leave the data as it is, whatever the offset.
    XorWithKey(data, QByteArray(), 0);
    XorWithKey(data, QByteArray(), 5);
    EXPECT_EQ(data, QByteArray("abc"));
}

} // namespace
