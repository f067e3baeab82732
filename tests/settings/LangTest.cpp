#include "LangTestSupport.h"
#include "SettingsTestSupport.h"

#include "settings/Lang.h"
#include "settings/LangEnglish.h"
#include "support/BoundedRun.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QtEndian>

#include <atomic>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

using langtest::Entries;
using langtest::languageEntries;
using langtest::writeBytes;
using langtest::writeLanguage;

namespace {

class LangTest : public settingstest::SettingsFixture {
protected:
    void SetUp() override
    {
        SettingsFixture::SetUp();
        folder = home.path() + QStringLiteral("/Lang/x32");
        Entries german = languageEntries("Deutsch", "7");
        german[10220] = "Ergebnis %0%";
        german[500] = "";
        german[251] = "3";
        german[252] = "x";
        writeLanguage(folder + "/LangDEx32.lng", german);
        Entries french = languageEntries("Fran\xC3\xA7" "ais", "12");
        french[10220] = "R\xC3\xA9sultat %0%";
        writeLanguage(folder + "/LangFRx32.lng", french);
        writeLanguage(folder + "/LangENx32.lng", languageEntries("English", "9"));
    }

    void TearDown() override
    {
        SetLang(nullptr);
        SettingsFixture::TearDown();
    }

    // A language object on the folder, made the process's one.
    std::shared_ptr<TLang> makeLang(const QString& marker = QStringLiteral("<Zentrovo>"))
    {
        auto lang = std::make_shared<TLang>(folder, marker);
        SetLang(lang);
        return lang;
    }

    QString folder;
};

} // namespace

TEST_F(LangTest, ListingKeepsWellFormedFilesOfThisProductSortedByName)
{
    Entries otherProduct = languageEntries("Other", "9", "<Elsewhere>");
    writeLanguage(folder + "/LangXXx32.lng", otherProduct);
    Entries notLanguage = languageEntries("Nope", "9");
    notLanguage[1] = "<language>";
    writeLanguage(folder + "/LangYYx32.lng", notLanguage);
    Entries nameless = languageEntries("", "9");
    nameless.erase(4);
    writeLanguage(folder + "/LangZZx32.lng", nameless);
    // Cut inside the language's name: damaged where the list reads.
    const QByteArray whole = EncodeLangFile(languageEntries("Cut", "9"));
    writeBytes(folder + "/LangCUx32.lng", whole.left(whole.indexOf("Cut") + 1));
    writeLanguage(folder + "/LangITx32.txt", languageEntries("Italiano", "16"));
    writeLanguage(folder + "/LangITx32.LNG", languageEntries("Italiano", "16"));

    const auto lang = makeLang();

    ASSERT_EQ(lang->GetCount(), 3);
    EXPECT_EQ(lang->GetLanguageName(0), QStringLiteral("Deutsch"));
    EXPECT_EQ(lang->GetLanguageName(1), QStringLiteral("English"));
    EXPECT_EQ(lang->GetLanguageName(2), QStringLiteral("Français"));
    EXPECT_EQ(lang->GetLanguageName(3), QString());
    EXPECT_EQ(lang->GetLanguageName(-1), QString());
    EXPECT_EQ(lang->GetCurrentIndex(), -1);
    EXPECT_EQ(lang->GetCurrentDllName(), QString());
    const QString log = logText();
    EXPECT_TRUE(log.contains("Desc: Dll langue file not for this application.\r\nDump: [" + folder + "/LangXXx32.lng]"));
    EXPECT_TRUE(log.contains("Desc: Not dll langue file.\r\nDump: [" + folder + "/LangYYx32.lng]"));
    EXPECT_TRUE(log.contains("Desc: Dll langue error: language missing.\r\nDump: [" + folder + "/LangZZx32.lng]"));
    EXPECT_TRUE(log.contains("Desc: Language file refused: "));
    EXPECT_TRUE(log.contains("Dump: [" + folder + "/LangCUx32.lng]"));
    EXPECT_EQ(logCount("[Warning]"), 4);
}

TEST_F(LangTest, MissingOrEmptyFolderListsNothing)
{
    for (const QString& dir : {home.path() + "/absent", home.path() + "/tmp"}) {
        TLang lang(dir, QStringLiteral("<Zentrovo>"));
        EXPECT_EQ(lang.GetCount(), 0);
        EXPECT_EQ(lang.GetLanguageName(0), QString());
        EXPECT_EQ(lang.GetCurrentIndex(), -1);
        EXPECT_EQ(lang.GetCurrentDllName(), QString());
        EXPECT_FALSE(lang.LoadDll(0));
    }
}

TEST_F(LangTest, SetSourceAcceptsOnlyModesThatCanAnswer)
{
    const auto lang = makeLang();
    for (const int32_t refused : {0, 2, 5, -1})
        EXPECT_FALSE(lang->SetSource(refused)) << refused;
    EXPECT_EQ(lang->GetSource(), 0);
    EXPECT_TRUE(lang->SetSource(4)); // the English texts carry the identity
    EXPECT_TRUE(lang->SetSource(3));
    EXPECT_TRUE(lang->SetSource(1));
    ASSERT_TRUE(lang->LoadDll(0));
    EXPECT_TRUE(lang->SetSource(2));

    TLang foreign(folder, QStringLiteral("<Elsewhere>"));
    EXPECT_FALSE(foreign.SetSource(3));
    EXPECT_FALSE(foreign.SetSource(4));
    EXPECT_EQ(foreign.GetSource(), 0);
}

// Each mode answers from its tables; a text the loaded language lacks comes
// from the English texts in mode 4 only.
TEST_F(LangTest, LookupsFollowTheSourceMode)
{
    const auto lang = makeLang();
    EXPECT_EQ(GetLangText(10653), QString()); // mode 0
    lang->bShowMissingIds = true;
    EXPECT_EQ(GetLangText(12217), QStringLiteral("?12217?"));
    lang->bShowMissingIds = false;
    ASSERT_EQ(lang->LoadDllByName(QStringLiteral("LangDEx32.lng")), 0);

    const struct {
        int32_t mode;
        int32_t id;
        bool showMissing;
        const char* expected;
    } cases[] = {
        {4, 10220, false, "Ergebnis 3"}, {4, 10653, false, "Portrait"}, {4, 500, true, ""},
        {4, 19999, false, ""},           {4, 19999, true, "?19999?"},    {2, 10220, false, "Ergebnis 3"},
        {2, 10653, false, ""},           {2, 10653, true, "?10653?"},    {2, 500, true, ""},
        {3, 10220, false, "Result 3"},   {3, 500, true, "?500?"},         {1, 10220, true, "<10220>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " id " << c.id);
        ASSERT_TRUE(lang->SetSource(c.mode));
        lang->bShowMissingIds = c.showMissing;
        EXPECT_EQ(GetLangText1(c.id, QStringLiteral("3")), QString::fromUtf8(c.expected));
    }
}

TEST_F(LangTest, LoadingSwitchesOnlyOnSuccess)
{
    Entries noPrimary = languageEntries("Zulu", "9");
    noPrimary.erase(10);
    noPrimary.erase(8);
    writeLanguage(folder + "/LangZUx32.lng", noPrimary);
    Entries badNumbers = languageEntries("Yiddish", "abc");
    badNumbers[8] = "12x";
    writeLanguage(folder + "/LangYIx32.lng", badNumbers);
    const auto lang = makeLang();
    ASSERT_EQ(lang->GetCount(), 5); // Deutsch, English, Français, Yiddish, Zulu
    ASSERT_TRUE(lang->SetSource(4));
    EXPECT_EQ(logCount("CodePage not found in Dll langue."), 2);

    EXPECT_FALSE(lang->LoadDll(-1));
    EXPECT_FALSE(lang->LoadDll(lang->GetCount()));
    EXPECT_EQ(lang->LoadDllByName(QStringLiteral("langdex32.lng")), -1);
    EXPECT_EQ(lang->GetCurrentIndex(), -1);
    EXPECT_EQ(lang->GetPrimaryLanguage(), 0);

    EXPECT_EQ(lang->LoadDllByName(QStringLiteral("LangDEx32.lng")), 0);
    EXPECT_EQ(lang->GetPrimaryLanguage(), 7);
    EXPECT_TRUE(lang->LoadDll(0)); // the same one again
    EXPECT_EQ(lang->GetCurrentDllName(), QStringLiteral("LangDEx32.lng"));

    EXPECT_EQ(lang->LoadDllByName(QStringLiteral("LangZUx32.lng")), 4);
    EXPECT_EQ(lang->GetPrimaryLanguage(), 7); // Zulu does not say
    EXPECT_EQ(lang->LoadDllByName(QStringLiteral("LangYIx32.lng")), 3);
    EXPECT_EQ(lang->GetPrimaryLanguage(), 7);
    EXPECT_EQ(logCount("CodePage not found in Dll langue!"), 2);
    EXPECT_EQ(logCount("PrimaryLanguage not found in Dll langue!"), 2);

    // A file spoiled after the listing: the language in use stays.
    ASSERT_EQ(lang->LoadDllByName(QStringLiteral("LangFRx32.lng")), 2);
    writeBytes(folder + "/LangDEx32.lng", "ZLNG garbage");
    EXPECT_FALSE(lang->LoadDll(0));
    EXPECT_EQ(lang->GetCurrentIndex(), 2);
    EXPECT_EQ(lang->GetPrimaryLanguage(), 12);
    EXPECT_EQ(GetLangText1(10220, QStringLiteral("1")), QStringLiteral("Résultat 1"));
}

TEST_F(LangTest, NumbersAndPresenceOfTexts)
{
    const auto lang = makeLang();
    ASSERT_TRUE(lang->SetSource(4));
    EXPECT_EQ(GetLangInt(251, 5), 0);       // English table
    EXPECT_TRUE(LangHasText(10653));        // no language loaded: the English texts
    ASSERT_EQ(lang->LoadDllByName(QStringLiteral("LangDEx32.lng")), 0);
    EXPECT_EQ(GetLangInt(251, 5), 3);
    EXPECT_EQ(GetLangInt(252, 5), 5);
    EXPECT_EQ(GetLangInt(12217, 5), 5);
    EXPECT_TRUE(LangHasText(10220));
    EXPECT_FALSE(LangHasText(500));   // empty
    EXPECT_FALSE(LangHasText(10653)); // only in the English texts

    EXPECT_EQ(GetOrientationText(0), QStringLiteral("Portrait"));
    EXPECT_EQ(GetOrientationText(1), QStringLiteral("Landscape"));
    EXPECT_EQ(GetOrientationText(2), QStringLiteral("Square"));
    EXPECT_EQ(GetOrientationText(-1), QString());
    EXPECT_EQ(GetOrientationText(3), QString());
}

TEST_F(LangTest, WithoutLanguageObjectEveryTextIsEmpty)
{
    makeLang()->SetSource(3);
    SetLang(nullptr);
    EXPECT_EQ(GetLangText(10653), QString());
    EXPECT_EQ(GetLangText2(10220, "a", "b"), QString());
    EXPECT_EQ(GetLangInt(251, 5), 5);
    EXPECT_FALSE(LangHasText(10653));
    EXPECT_EQ(GetOrientationText(0), QString());
}

TEST(LangPlaceholderTest, EachArgumentReplacesItsNumberInTurn)
{
    const struct {
        const char* text;
        QStringList args;
        const char* expected;
    } cases[] = {
        {"Result %0%", {"3"}, "Result 3"},
        {"%0% and %0%", {"x"}, "x and x"},
        {"%0%-%1%", {"%1%", "b"}, "b-b"},
        {"%0%-%1%", {"a", "%0%"}, "a-%0%"},
        {"%0% %1% %2%", {"a", "b"}, "a b %2%"},
        {"%0%", {}, "%0%"},
        {"%00% %0", {"a"}, "%00% %0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReplacePlaceholders(QString::fromUtf8(c.text), c.args), QString::fromUtf8(c.expected)) << c.text;
}

// Lookups on other threads while the main thread switches languages and
// finally drops the language object: each sees a whole table.
TEST_F(LangTest, LookupsDuringSwitchesAreSafe)
{
    auto lang = makeLang();
    ASSERT_TRUE(lang->LoadDll(0));
    ASSERT_TRUE(lang->SetSource(2));
    const QStringList allowed = {"Ergebnis 1", "Résultat 1", QString()};
    std::atomic<bool> stop{false};
    std::atomic<int> wrong{0};
    std::vector<std::thread> readers;
    for (int t = 0; t < 4; ++t) {
        readers.emplace_back([&] {
            while (!stop.load()) {
                if (!allowed.contains(GetLangText1(10220, QStringLiteral("1"))))
                    ++wrong;
            }
        });
    }
    for (int i = 0; i < 200; ++i)
        ASSERT_TRUE(lang->LoadDll(i % 2 == 0 ? 2 : 0));
    lang.reset();
    SetLang(nullptr);
    stop = true;
    for (std::thread& reader : readers)
        reader.join();
    EXPECT_EQ(wrong.load(), 0);
}

// Language files are not trusted: one that is no file, or numbers far beyond
// what a caption or a font can use, must neither hang the listing nor size
// what the window builds. Each row runs in a child under a time limit and a
// memory bound.
TEST_F(LangTest, HostileLanguageFilesNeitherHangNorSizeTheWindow)
{
    struct Case {
        const char* what;
        std::function<void(const QString& folder)> prepare;
        // The languages listed once the hostile file is there.
        int listed;
        // The numbers the window takes: blanks before and after a main
        // tab's caption, points added to the statistics' captions.
        int32_t blanksBefore, blanksAfter, fontCorrection;
    };
    const auto hostileNumbers = [](const QByteArray& value) {
        return [value](const QString& folder) {
            Entries entries = languageEntries("Hostile", "9");
            for (uint16_t id : {250, 251, 252, 253, 254, 255, 256, 257, 18000})
                entries[id] = value;
            writeLanguage(folder + "/LangHOx32.lng", entries);
        };
    };
    const Case cases[] = {
        {"a FIFO", [](const QString& f) { ASSERT_EQ(::mkfifo(qPrintable(f + "/LangFIx32.lng"), 0600), 0); }, 3, 0, 3,
         0},
        {"a link to /dev/zero",
         [](const QString& f) { ASSERT_EQ(::symlink("/dev/zero", qPrintable(f + "/LangZEx32.lng")), 0); }, 3, 0, 3, 0},
        {"paddings of 400,000,000", hostileNumbers("400000000"), 4, 0, 0, 0},
        {"paddings of 2^31-1", hostileNumbers("2147483647"), 4, 0, 0, 0},
        {"paddings of -2^31", hostileNumbers("-2147483648"), 4, 0, 0, 0},
        {"paddings just beyond the bound", hostileNumbers("65"), 4, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const char* name : {"/LangFIx32.lng", "/LangZEx32.lng", "/LangHOx32.lng"})
            QFile::remove(folder + QLatin1String(name));
        c.prepare(folder);
        const zt::test::BoundedOutcome outcome = zt::test::runBounded(
            [&] {
                const auto lang = makeLang();
                if (lang->GetCount() != c.listed || !lang->SetSource(4))
                    return 1;
                // The hostile language (after Deutsch, English, Français)
                // when it is listed, else German.
                if (!lang->LoadDll(c.listed == 4 ? 3 : 0))
                    return 2;
                if (GetLangCaptionBlanks(250) != c.blanksBefore || GetLangCaptionBlanks(251) != c.blanksAfter)
                    return 3;
                if (GetLangIntWithin(18000, -kMaxLangFontCorrection, kMaxLangFontCorrection) != c.fontCorrection)
                    return 4;
                return 0;
            },
            zt::test::kHostileTimeLimit, zt::test::kHostileMemoryBoundKiB);
        EXPECT_TRUE(outcome.Passed()) << outcome.Describe();
    }
}

namespace {

// The bytes this process has had from read calls so far (rchar of
// /proc/self/io): what a piece of code read, whatever reader it used.
long long bytesReadSoFar()
{
    std::ifstream io("/proc/self/io");
    std::string key;
    long long value = -1;
    while (io >> key >> value)
        if (key == "rchar:")
            return value;
    return -1;
}

// An entry's header in a language file: id, then the text's length.
QByteArray entryHeader(uint16_t id, uint32_t length)
{
    char bytes[6];
    qToLittleEndian(id, bytes);
    qToLittleEndian(length, bytes + 2);
    return QByteArray(bytes, 6);
}

} // namespace

// Listing the languages reads the few entries that name each file, however
// large or damaged the rest is: the rest is read when the language is
// chosen.
TEST_F(LangTest, ListingReadsOnlyTheEntriesThatNameTheLanguage)
{
    constexpr qint64 kBulk = 63 * 1024 * 1024;
    const QByteArray named = EncodeLangFile(languageEntries("Gross", "7"));
    const auto withCount = [](QByteArray bytes, uint32_t count) {
        qToLittleEndian(count, bytes.data() + 6);
        return bytes;
    };
    // `head`, then `zeros` zero bytes (a hole, not written), then `tail`.
    const auto writeSparse = [](const QString& path, const QByteArray& head, qint64 zeros, const QByteArray& tail) {
        writeBytes(path, head);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.resize(head.size() + zeros));
        ASSERT_TRUE(file.seek(head.size() + zeros));
        ASSERT_EQ(file.write(tail), tail.size());
    };
    // The name's entry: "Gross", then a NUL, where its text ends, then bulk.
    Entries bulkyName = languageEntries("", "7");
    bulkyName.erase(4);
    const QByteArray identity = EncodeLangFile({{1, "<LANGUAGE>"}, {2, "<Zentrovo>"}});
    const QByteArray rest = EncodeLangFile(bulkyName).mid(identity.size());
    struct Case {
        const char* what;
        std::function<void(const QString& path)> write;
    };
    const Case cases[] = {
        {"63 MiB of text after the name",
         [&](const QString& p) { writeSparse(p, withCount(named, 9) + entryHeader(20000, uint32_t(kBulk)), kBulk, {}); }},
        {"63 MiB of text in the name after its end",
         [&](const QString& p) {
             writeSparse(p, withCount(identity, 8) + entryHeader(4, uint32_t(6 + kBulk)) + QByteArray("Gross\0", 6),
                         kBulk, rest);
         }},
        {"a later entry longer than the file",
         [&](const QString& p) { writeBytes(p, withCount(named, 9) + entryHeader(20000, 0xFFFFFFFFu)); }},
        {"a count beyond the entries", [&](const QString& p) { writeBytes(p, withCount(named, 0xFFFFFFFFu)); }},
        {"bytes after the last entry", [&](const QString& p) { writeBytes(p, named + "junk"); }},
    };
    const QString path = folder + "/LangGRx32.lng";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.write(path);
        const zt::test::BoundedOutcome outcome = zt::test::runBounded(
            [&] {
                const long long before = bytesReadSoFar();
                const auto lang = makeLang();
                const long long read = bytesReadSoFar() - before;
                if (before < 0)
                    return 10;
                // Deutsch, English, Français and this one.
                if (lang->GetCount() != 4 || lang->GetLanguageName(3) != QStringLiteral("Gross"))
                    return 1;
                return read < 1024 * 1024 ? 0 : 2;
            },
            zt::test::kHostileTimeLimit, zt::test::kHostileMemoryBoundKiB);
        EXPECT_TRUE(outcome.Passed()) << outcome.Describe();
    }
}

// The listing looks for a file's name only among its first entries, where
// every real file has it: a file that names its language further on is left
// out with one log line, and what it reads stays small however many entries
// come first. Real-shaped files, the program's own among them, are listed.
TEST_F(LangTest, ListingLooksForTheNameOnlyAmongTheFirstEntries)
{
    const Entries naming = languageEntries("Weit", "7");
    // `before` then the naming entries, with one count over them all.
    const auto after = [&](const QByteArray& before, uint32_t entriesBefore) {
        const QByteArray tail = EncodeLangFile(naming).mid(10);
        QByteArray bytes = EncodeLangFile({});
        qToLittleEndian(uint32_t(entriesBefore + naming.size()), bytes.data() + 6);
        return bytes + before + tail;
    };
    // Numbered above the naming entries, so that none is taken for one.
    QByteArray smallEntries;
    for (uint32_t i = 0; i < kLangHeadEntries; ++i)
        smallEntries += entryHeader(uint16_t(100 + i), 1) + "x";
    // Every entry before the code page as long as the table keeps.
    Entries longest = naming;
    for (int id : {0, 3, 5, 6, 7})
        longest[uint16_t(id)] = QByteArray(TLangTable::kMaxEntryBytes, 'l');
    constexpr uint32_t kEmptyEntries = 11000000;
    struct Case {
        const char* what;
        std::function<void(const QString& path)> write;
        QString listedAs; // "" left out
    };
    const Case cases[] = {
        {"the program's own English file", [](const QString& p) { writeLanguage(p, EnglishLangEntries()); },
         QStringLiteral("English")},
        {"the longest entries a table keeps before the name", [&](const QString& p) { writeLanguage(p, longest); },
         QStringLiteral("Weit")},
        {"11 million empty entries before the name",
         [&](const QString& p) {
             // Zeros read as empty entries numbered 0: a hole the walk must
             // never read.
             const QByteArray whole = after(QByteArray(), kEmptyEntries);
             writeBytes(p, whole.left(10));
             QFile file(p);
             ASSERT_TRUE(file.open(QIODevice::ReadWrite));
             ASSERT_TRUE(file.resize(10 + qint64(kEmptyEntries) * 6));
             ASSERT_TRUE(file.seek(file.size()));
             ASSERT_EQ(file.write(whole.mid(10)), whole.size() - 10);
         },
         QString()},
        {"as many short entries as the bound before the name",
         [&](const QString& p) { writeBytes(p, after(smallEntries, kLangHeadEntries)); }, QString()},
        {"one long entry before the name",
         [&](const QString& p) {
             writeBytes(p, after(entryHeader(0, uint32_t(kLangHeadBytes)) + QByteArray(kLangHeadBytes, ' '), 1));
         },
         QString()},
    };
    const QString path = folder + "/LangWEx32.lng";
    const QString refused = QStringLiteral("Desc: Language file refused: the entries that name its language are not "
                                           "among its first %1 entries and %2 bytes\r\nDump: [")
                                .arg(kLangHeadEntries)
                                .arg(kLangHeadBytes) +
                            path + u']';
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(path);
        c.write(path);
        const qsizetype warnings = logCount("[Warning]");
        const qsizetype refusals = logCount(refused);
        const long long before = bytesReadSoFar();
        const auto lang = makeLang();
        const long long read = bytesReadSoFar() - before;
        ASSERT_GE(before, 0);
        EXPECT_LT(read, 1024 * 1024);
        // Deutsch, English, Français, and this file when it is listed.
        QStringList names;
        for (int32_t i = 0; i < lang->GetCount(); ++i)
            names.append(lang->GetLanguageName(i));
        QStringList expected{QStringLiteral("Deutsch"), QStringLiteral("English"), QStringLiteral("Français")};
        if (!c.listedAs.isEmpty())
            expected.append(c.listedAs);
        expected.sort();
        EXPECT_EQ(names.join(u',').toStdString(), expected.join(u',').toStdString());
        EXPECT_EQ(logCount(refused) - refusals, c.listedAs.isEmpty() ? 1 : 0);
        EXPECT_EQ(logCount("[Warning]") - warnings, c.listedAs.isEmpty() ? 1 : 0);
    }
}

// Numbers within the bounds are the language's own; the first one out of
// them is logged once, whatever asks for it how often.
TEST_F(LangTest, CaptionNumbersWithinTheBoundsAreTakenAndOthersLoggedOnce)
{
    Entries entries = languageEntries("Hostile", "9");
    entries[250] = "64";
    entries[251] = "-64";
    entries[253] = "99999";
    entries[18000] = "-3";
    writeLanguage(folder + "/LangHOx32.lng", entries);
    const auto lang = makeLang();
    ASSERT_TRUE(lang->SetSource(4));
    ASSERT_EQ(lang->LoadDllByName(QStringLiteral("LangHOx32.lng")), 3);
    EXPECT_EQ(GetLangCaptionBlanks(250), 64);
    EXPECT_EQ(GetLangCaptionBlanks(251), -64);
    EXPECT_EQ(GetLangIntWithin(18000, -kMaxLangFontCorrection, kMaxLangFontCorrection), -3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(GetLangCaptionBlanks(253), 0);
    EXPECT_EQ(logCount(QStringLiteral("Language number out of range, English value used")), 1);
}
