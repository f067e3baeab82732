/*
 * Tests a registry emulation whose keys and values are stored as JSON in a file. Each test drives
 * a Registry accessor over the fixture's store. Most tests then use a second store from nextRun()
 * to read the same file back, showing that data survives a fresh load. The tests cover round trips
 * of every value type, the exact JSON layout, case-insensitive name lookup that keeps the first
 * spelling, insertion order, errors that name the value, access masks, recursive key deletion, the
 * nesting depth limit and redirecting the global store.
 */
#include "RegistryTestSupport.h"
#include "support/FileTree.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <climits>
#include <functional>
#include <sys/stat.h>

namespace {

using zt::test::makeFile;
using zt::test::readFile;
using Access = Registry::Access;

// Backslash separates key path segments; the C++ literal doubles each one, so the path has three
// segments.
const QString kTypes = QStringLiteral("Software\\Zentrovo\\Types");

QString loneBytes()
{
    return QString(QChar(0xDC80)) + u'x' + QChar(0xDCFF);
}

// Mixes JSON-special characters (quote, backslash, CR, LF, tab), NUL, C0 and DEL controls, U+FFFF,
// and BMP and four-byte UTF-8 characters, so the writer's escaping is exercised in one string.
QString oddText()
{
    return QStringLiteral("q\"uote\\back\r\nline\ttab") + QChar(0) + QChar(0x1F) + QChar(0x7F) + QChar(0xFFFF)
        + QString::fromUtf8("é中\xF0\x9F\x98\x80");
}

// Builds 256 bytes, 0x00 through 0xFF in order, so a binary round trip covers every byte value.
QByteArray everyByte()
{
    QByteArray bytes;
    for (int i = 0; i < 256; ++i)
        bytes.append(char(i));
    return bytes;
}

TEST_F(RegistryFixture, EveryTypeRoundTripsThroughTheFile)
{
    const QString loneHigh(QChar(0xD800));
    // Empty entries at both ends check that a multi-string keeps leading and trailing empty
    // strings rather than treating them as terminators.
    const QStringList strings{"", loneBytes(), loneHigh, oddText(), ""};
    {
        // The block scope ends this accessor before nextRun() reads the file back.
        Registry reg(Access::All, store);
        ASSERT_TRUE(reg.openKey(kTypes, true));
        reg.writeString("empty", "");
        reg.writeString("lone", loneBytes());
        // A high surrogate followed by 'a', and a low surrogate with no high one before it:
        // neither half forms a pair.
        reg.writeString("loneHigh", loneHigh + u'a' + QChar(0xDFFF));
        reg.writeString("odd", oddText());
        // Lone surrogates in a value name, not just in its data.
        reg.writeString(loneBytes(), "a name with escaped bytes");
        // The empty name is the key's default value and must not be confused with a missing name.
        reg.writeString("", "the default value");
        reg.writeInt32("zero", 0);
        reg.writeInt32("minusOne", -1);
        reg.writeInt32("min", INT32_MIN);
        reg.writeInt32("max", INT32_MAX);
        reg.writeInt64("qwordAllOnes", -1);
        // Larger than 32 bits, so the 64-bit path is really needed.
        reg.writeInt64("qword", 1700000000123);
        reg.writeBinary("noBytes", {});
        reg.writeBinary("everyByte", everyByte());
        reg.writeMultiString("noStrings", {});
        reg.writeMultiString("strings", strings);
        ASSERT_TRUE(reg.openKey(QStringLiteral("Software\\Zentrovo\\") + loneBytes(), true));
        reg.writeInt32("inAKeyWithEscapedBytes", 7);
        reg.closeKey();
    }

    const auto next = nextRun();
    Registry reg(Access::Read, *next);
    ASSERT_TRUE(reg.openKey(kTypes, false));
    // Names come back in write order, including the escaped and empty ones.
    EXPECT_EQ(reg.getValueNames(),
              QStringList({"empty", "lone", "loneHigh", "odd", loneBytes(), "", "zero", "minusOne", "min", "max",
                           "qwordAllOnes", "qword", "noBytes", "everyByte", "noStrings", "strings"}));
    EXPECT_EQ(reg.readString("empty"), "");
    EXPECT_EQ(reg.readString("lone"), loneBytes());
    EXPECT_EQ(reg.readString("loneHigh"), loneHigh + u'a' + QChar(0xDFFF));
    EXPECT_EQ(reg.readString("odd"), oddText());
    EXPECT_EQ(reg.readString(loneBytes()), "a name with escaped bytes");
    EXPECT_EQ(reg.readString(""), "the default value");
    EXPECT_EQ(reg.readInt32("zero"), 0);
    EXPECT_EQ(reg.readInt32("minusOne"), -1);
    EXPECT_EQ(reg.readInt32("min"), INT32_MIN);
    EXPECT_EQ(reg.readInt32("max"), INT32_MAX);
    EXPECT_EQ(reg.readInt64("qwordAllOnes"), -1);
    EXPECT_EQ(reg.readInt64("qword"), 1700000000123);
    EXPECT_EQ(reg.readBinary("noBytes"), QByteArray());
    EXPECT_EQ(reg.readBinary("everyByte"), everyByte());
    EXPECT_EQ(reg.readMultiString("noStrings"), QStringList());
    EXPECT_EQ(reg.readMultiString("strings"), strings);
    ASSERT_TRUE(reg.openKey(QStringLiteral("Software\\Zentrovo\\") + loneBytes(), false));
    EXPECT_EQ(reg.readInt32("inAKeyWithEscapedBytes"), 7);
}

TEST_F(RegistryFixture, FileHasTheDocumentedShape)
{
    {
        // The five writes appear in the file in write order, so values[0] through values[4] below
        // match them one to one.
        Registry reg(Access::All, store);
        ASSERT_TRUE(reg.openKey("Software\\Zentrovo", true));
        reg.writeInt32("Dword", -1);
        reg.writeInt64("Qword", -1);
        reg.writeString("Sz", loneBytes());
        reg.writeBinary("Binary", QByteArray("\x00\xff", 2));
        reg.writeMultiString("MultiSz", {"a", ""});
    }
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &st), 0);
    // Only the owner's read and write bits may be set; group and others get nothing.
    EXPECT_EQ(st.st_mode & 07777, 0600u);

    const QByteArray text = readFile(file);
    EXPECT_TRUE(text.contains(R"("\uDC80x\uDCFF")")) << text.constData();
    QJsonParseError error;
    const QJsonObject root = QJsonDocument::fromJson(text, &error).object();
    ASSERT_EQ(error.error, QJsonParseError::NoError) << text.constData();
    EXPECT_EQ(root["name"].toString(), "");
    EXPECT_EQ(root["values"].toArray().size(), 0);
    // Keys nest as objects with name, keys and values; the root has an empty name, and each path
    // segment is one level down.
    const QJsonObject software = root["keys"][0].toObject();
    EXPECT_EQ(software["name"].toString(), "Software");
    const QJsonObject program = software["keys"][0].toObject();
    EXPECT_EQ(program["name"].toString(), "Zentrovo");
    EXPECT_TRUE(program["keys"].isArray());
    const QJsonArray values = program["values"].toArray();
    ASSERT_EQ(values.size(), 5);
    const QJsonValue dword = values[0]["data"];
    EXPECT_EQ(values[0]["type"].toString(), "REG_DWORD");
    EXPECT_TRUE(dword.isDouble());
    // A DWORD is stored as an unsigned JSON number, so -1 appears as 4294967295 (2^32 - 1).
    EXPECT_EQ(dword.toDouble(), 4294967295.0);
    EXPECT_EQ(values[1]["type"].toString(), "REG_QWORD");
    // A QWORD is stored as a decimal string; -1 becomes 2^64 - 1, which a JSON double cannot hold
    // exactly.
    EXPECT_EQ(values[1]["data"].toString(), "18446744073709551615");
    EXPECT_EQ(values[2]["type"].toString(), "REG_SZ");
    EXPECT_EQ(values[2]["data"].toString(), loneBytes());
    EXPECT_EQ(values[3]["type"].toString(), "REG_BINARY");
    // Binary data is Base64: bytes 00 FF give 6-bit groups 000000, 001111, 111100 → "AP8" plus one
    // '=' pad.
    EXPECT_EQ(values[3]["data"].toString(), "AP8=");
    EXPECT_EQ(values[4]["type"].toString(), "REG_MULTI_SZ");
    EXPECT_EQ(values[4]["data"].toArray(), QJsonArray({"a", ""}));
}

// A file written by hand or by another tool: REG_EXPAND_SZ, which the program
// reads but never writes, and escapes in lower case.
TEST_F(RegistryFixture, ReadsAHandWrittenFile)
{
    QDir().mkpath(platform::configDir());
    makeFile(file, R"({"keys": [{"name": "Software", "keys": [], "values": [
        {"name": "Path", "type": "REG_EXPAND_SZ", "data": "%HOME%\\x\udc80"},
        {"name": "Count", "data": 12, "type": "REG_DWORD"}]}], "values": [], "name": ""})");
    Registry reg(Access::Read, store);
    ASSERT_TRUE(reg.openKey("Software", false));
    // "path" finds "Path" because lookup ignores case, and readString accepts REG_EXPAND_SZ as
    // text.
    EXPECT_EQ(reg.readString("path"), QStringLiteral("%HOME%\\x") + QChar(0xDC80));
    EXPECT_EQ(reg.readInt32("count"), 12);
    // The integer reader rejects a string-typed value instead of converting it.
    EXPECT_THROW(reg.readInt32("Path"), RegistryError);
}

TEST_F(RegistryFixture, NamesMatchWithoutCaseAndKeepTheirSpelling)
{
    Registry reg(Access::All, store);
    ASSERT_TRUE(reg.openKey("Software\\Zentrovo\\Misc", true));
    reg.writeInt32("Theme", 1);
    // Overwrites the "Theme" value, since names differ only in case; the stored name keeps its
    // first spelling.
    reg.writeInt32("THEME", 2);
    reg.writeString(QString::fromUtf8("Ärger"), "umlaut");
    reg.writeString(QString::fromUtf8("ΣΑΣ"), "sigma");
    EXPECT_EQ(reg.getValueNames(), QStringList({"Theme", QString::fromUtf8("Ärger"), QString::fromUtf8("ΣΑΣ")}));
    EXPECT_EQ(reg.readInt32("theme"), 2);
    EXPECT_EQ(reg.readString(QString::fromUtf8("äRGER")), "umlaut");
    // The stored name ends in capital sigma and the lookup in final sigma ς, so matching folds
    // case beyond a plain per-character lowercase.
    EXPECT_EQ(reg.readString(QString::fromUtf8("σας")), "sigma");

    ASSERT_TRUE(reg.openKey("SOFTWARE\\zentrovo\\misc", false));
    EXPECT_TRUE(reg.valueExists("tHeMe"));
    // Existing segments are matched without case; only the new "Scan" segment is created, with
    // this spelling.
    ASSERT_TRUE(reg.openKey("software\\ZENTROVO\\Scan", true));
    ASSERT_TRUE(reg.openKey("\\Software\\Zentrovo\\", false)) << "outer backslashes are ignored";
    EXPECT_EQ(reg.getKeyNames(), QStringList({"Misc", "Scan"}));
    // An empty path opens the root key.
    ASSERT_TRUE(reg.openKey("", false));
    EXPECT_EQ(reg.getKeyNames(), QStringList({"Software"}));
}

TEST_F(RegistryFixture, EnumerationFollowsInsertionOrder)
{
    Registry reg(Access::All, store);
    ASSERT_TRUE(reg.openKey("Software\\Order", true));
    // Each pass writes a value, creates a subkey of the same name, then reopens the parent for the
    // next write.
    for (const char* name : {"b", "a", "c"}) {
        reg.writeInt32(name, 0);
        ASSERT_TRUE(reg.openKey(QStringLiteral("Software\\Order\\") + name, true));
        ASSERT_TRUE(reg.openKey("Software\\Order", false));
    }
    // Deletes "a" without regard to case; the second call finds nothing and returns false.
    EXPECT_TRUE(reg.deleteValue("A"));
    EXPECT_FALSE(reg.deleteValue("A"));
    // A value re-created after deletion goes to the end, with its new spelling.
    reg.writeInt32("A", 1);
    reg.writeInt32("b", 2); // a rewrite keeps its place
    EXPECT_EQ(reg.getValueNames(), QStringList({"b", "c", "A"}));
    EXPECT_EQ(reg.getKeyNames(), QStringList({"b", "a", "c"}));
    reg.closeKey();

    const auto next = nextRun();
    Registry again(Access::Read, *next);
    ASSERT_TRUE(again.openKey("software\\order", false));
    EXPECT_EQ(again.getValueNames(), QStringList({"b", "c", "A"}));
    EXPECT_EQ(again.getKeyNames(), QStringList({"b", "a", "c"}));
}

TEST_F(RegistryFixture, ReadsOfMissingOrWronglyTypedValuesThrowNamingTheValue)
{
    Registry reg(Access::All, store);
    ASSERT_TRUE(reg.openKey("Software\\Zentrovo\\Stats", true));
    reg.writeInt32("Number", 5);
    reg.writeInt64("Big", 5);
    reg.writeString("Text", "t");
    reg.writeBinary("Blob", "b");
    reg.writeMultiString("List", {"l"});

    struct Case {
        const char* name;
        std::function<void(const Registry&, const QString&)> read;
    };
    const auto int32 = [](const Registry& r, const QString& n) { r.readInt32(n); };
    const auto int64 = [](const Registry& r, const QString& n) { r.readInt64(n); };
    const auto text = [](const Registry& r, const QString& n) { r.readString(n); };
    const auto binary = [](const Registry& r, const QString& n) { r.readBinary(n); };
    const auto list = [](const Registry& r, const QString& n) { r.readMultiString(n); };
    // Each case reads a missing name or a name of another type; string reads throw for every
    // non-string type.
    const Case cases[] = {
        {"Missing", int32}, {"Text", int32},  {"Big", int32},    {"Missing", int64}, {"Number", int64},
        {"Missing", binary}, {"Text", binary}, {"Missing", list}, {"Text", list},     {"Number", text},
        {"Big", text},      {"Blob", text},   {"List", text},
    };
    for (const Case& c : cases) {
        try {
            c.read(reg, c.name);
            ADD_FAILURE() << c.name << " was read";
        } catch (const RegistryError& error) {
            // The message must contain the name in single quotes, e.g. 'Missing'.
            EXPECT_TRUE(QString::fromUtf8(error.what()).contains(QStringLiteral("'%1'").arg(c.name))) << error.what();
        }
    }
    // Unlike the other readers, readString returns an empty string for a missing name.
    EXPECT_EQ(reg.readString("Missing"), "");
    EXPECT_EQ(reg.readString("text"), "t");

    // Without a current key.
    EXPECT_FALSE(reg.openKey("Software\\Zentrovo\\Nowhere", false));
    // A failed open without creation leaves the accessor with no current key, not the previously
    // opened one.
    EXPECT_FALSE(reg.hasCurrentKey());
    EXPECT_FALSE(reg.keyExists("Software\\Zentrovo\\Nowhere"));
    EXPECT_THROW(reg.readInt32("Number"), RegistryError);
    EXPECT_THROW(reg.readInt64("Big"), RegistryError);
    EXPECT_EQ(reg.readString("Text"), "");
    EXPECT_FALSE(reg.valueExists("Number"));
    EXPECT_THROW(reg.writeInt32("Number", 1), RegistryError);
    EXPECT_THROW(reg.writeString("Text", "x"), RegistryError);
    EXPECT_TRUE(reg.getValueNames().isEmpty());
}

TEST_F(RegistryFixture, AccessMaskGuardsValues)
{
    {
        Registry writer(Access::Write, store);
        ASSERT_TRUE(writer.openKey("Software\\Zentrovo", true));
        writer.writeInt32("Kept", 1);
        // A write-only accessor cannot read back what it wrote.
        EXPECT_THROW(writer.readInt32("Kept"), RegistryError);
    }
    Registry reader(Access::Read, store);
    ASSERT_TRUE(reader.openKey("Software\\Zentrovo", false));
    EXPECT_THROW(reader.writeInt32("Kept", 2), RegistryError);
    EXPECT_THROW(reader.writeString("New", "x"), RegistryError);
    // A denied delete returns false rather than throwing, and the value stays.
    EXPECT_FALSE(reader.deleteValue("Kept"));
    EXPECT_EQ(reader.readInt32("Kept"), 1);
    EXPECT_FALSE(reader.valueExists("New"));
    // Opening with creation works for any accessor: loading the settings
    // makes a missing key this way.
    EXPECT_TRUE(reader.openKey("Software\\Zentrovo\\Misc", true));
}

TEST_F(RegistryFixture, DeleteKeyTakesEverythingBelowIt)
{
    Registry reg(Access::All, store);
    ASSERT_TRUE(reg.openKey("Software\\Zentrovo\\Profiles\\One\\Deep", true));
    reg.writeInt32("v", 1);
    ASSERT_TRUE(reg.openKey("Software\\Zentrovo\\Misc", true));
    reg.writeInt32("v", 2);
    Registry holder(Access::All, store);
    // A second accessor holds the doomed key open to show what deletion does to it.
    ASSERT_TRUE(holder.openKey("Software\\Zentrovo\\Profiles\\One\\Deep", false));

    // The path matches without case, and the whole subtree goes, not just an empty key.
    EXPECT_TRUE(reg.deleteKey("software\\zentrovo\\profiles"));
    EXPECT_FALSE(reg.keyExists("Software\\Zentrovo\\Profiles\\One\\Deep"));
    EXPECT_FALSE(reg.keyExists("Software\\Zentrovo\\Profiles"));
    EXPECT_TRUE(reg.keyExists("Software\\Zentrovo\\Misc"));
    EXPECT_FALSE(reg.deleteKey("Software\\Zentrovo\\Profiles"));
    EXPECT_FALSE(reg.deleteKey("")) << "the root stays";
    // reg's current key, Misc, is untouched by the deletion.
    EXPECT_EQ(reg.readInt32("v"), 2);

    // An accessor still on a deleted key sees nothing and cannot write, and
    // nothing comes back to life.
    EXPECT_FALSE(holder.valueExists("v"));
    EXPECT_THROW(holder.readInt32("v"), RegistryError);
    EXPECT_THROW(holder.writeInt32("v", 3), RegistryError);
    holder.closeKey();
    reg.closeKey();

    const auto next = nextRun();
    Registry again(Access::Read, *next);
    EXPECT_FALSE(again.keyExists("Software\\Zentrovo\\Profiles"));
    ASSERT_TRUE(again.openKey("Software\\Zentrovo", false));
    EXPECT_EQ(again.getKeyNames(), QStringList({"Misc"}));
}

// A key nested deeper than the file can hold would cost every setting at
// the next start; it is refused instead.
TEST_F(RegistryFixture, KeysNestOnlyAsDeepAsTheFileCanHold)
{
    // Builds kMaxKeyDepth segments of "k", each with a trailing backslash, which openKey ignores.
    QString deepest;
    for (qsizetype i = 0; i < platform::kMaxKeyDepth; ++i)
        deepest += QStringLiteral("k\\");
    {
        Registry reg(Access::All, store);
        // One segment past the limit is refused, and the accessor is left with no current key.
        EXPECT_FALSE(reg.openKey(deepest + "tooDeep", true));
        EXPECT_FALSE(reg.hasCurrentKey());
        ASSERT_TRUE(reg.openKey(deepest, true));
        reg.writeInt32("v", 1);
    }
    const auto next = nextRun();
    Registry reg(Access::Read, *next);
    ASSERT_TRUE(reg.openKey(deepest, false));
    EXPECT_EQ(reg.readInt32("v"), 1);
}

TEST_F(RegistryFixture, GlobalStoreCanBePointedAtATestFile)
{
    // An accessor built without a store now uses the fixture's store.
    platform::RegistryStore::setGlobalForTests(&store);
    {
        Registry reg(Access::All);
        ASSERT_TRUE(reg.openKey("Software\\Zentrovo", true));
        reg.writeInt32("Global", 9);
    }
    // Reset so later code no longer writes to this test's file.
    platform::RegistryStore::setGlobalForTests(nullptr);
    const auto next = nextRun();
    Registry reg(Access::Read, *next);
    ASSERT_TRUE(reg.openKey("Software\\Zentrovo", false));
    EXPECT_EQ(reg.readInt32("Global"), 9);
}

} // namespace
