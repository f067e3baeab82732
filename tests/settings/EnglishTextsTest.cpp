#include "LangTestSupport.h"
#include "SettingsTestSupport.h"

#include "settings/Lang.h"
#include "settings/LangEnglish.h"

#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <map>
#include <set>

using langtest::Entries;
using langtest::languageEntries;
using langtest::writeLanguage;

namespace {

// A source file split into its code, with comments dropped and every string
// or character literal left as an empty pair of quotes, and the contents of
// its string literals.
struct TLexedSource {
    QString Code;
    QStringList Strings;
};

TLexedSource lexSource(const QString& text)
{
    TLexedSource out;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n;) {
        const QChar c = text[i];
        if (text.mid(i, 2) == QLatin1String("//")) {
            const qsizetype end = text.indexOf(u'\n', i);
            i = end < 0 ? n : end;
        } else if (text.mid(i, 2) == QLatin1String("/*")) {
            const qsizetype end = text.indexOf(QLatin1String("*/"), i + 2);
            i = end < 0 ? n : end + 2;
            out.Code += u' ';
        } else if (text.mid(i, 3) == QLatin1String("R\"(")) {
            const qsizetype end = text.indexOf(QLatin1String(")\""), i + 3);
            out.Strings << text.mid(i + 3, end - i - 3);
            out.Code += QLatin1String("\"\"");
            i = end < 0 ? n : end + 2;
        } else if (c == u'"' || (c == u'\'' && (i == 0 || !text[i - 1].isLetterOrNumber()))) {
            qsizetype j = i + 1;
            while (j < n && text[j] != c)
                j += text[j] == u'\\' ? 2 : 1;
            if (c == u'"')
                out.Strings << text.mid(i + 1, j - i - 1);
            out.Code += c;
            out.Code += c;
            i = j + 1;
        } else {
            out.Code += c;
            ++i;
        }
    }
    return out;
}

// Every text number the sources ask for, with one place that asks for it.
// The forms in use:
// - a call of a lookup (GetLangText, GetLangText1/2/N, GetMessageText,
//   LangHasText, or the grid's and the message dialog's lookups with an
//   English stand-in) whose number is a literal or either branch of a
//   condition;
// - "{number}" in a string: the main window's text patterns;
// - in the windows, the scans, the start-up and the places: a number from
//   10000 to 19999 that is not part of a calculation or a named duration or
//   count, since those are the tables of captions, hints, menus and messages.
std::map<int32_t, QString> askedTextNumbers(const QString& sourceDir)
{
    static const QRegularExpression call(QStringLiteral(
        R"(\b(?:GetLangText[12N]?|GetMessageText|LangHasText|GridText|textOr)\s*\(\s*(?:[^;()?]*\?\s*(\d+)\s*:\s*(\d+)|(\d+))\s*[,)])"));
    static const QRegularExpression pattern(QStringLiteral(R"(\{(\d+)(?=[}:]))"));
    static const QRegularExpression literal(QStringLiteral(R"((?<![\w.])(1\d{4})(?![\w.]))"));
    static const QRegularExpression arithmeticBefore(QStringLiteral(R"([-*/+<>]\s*$)"));
    static const QRegularExpression arithmeticAfter(QStringLiteral(R"(^\s*[-*/+<>])"));
    static const QRegularExpression quantityName(QStringLiteral(R"(\bk\w*(?:Ms|Number)\s*=\s*$)"));
    static const QRegularExpression tableFolder(QStringLiteral(R"(^(?:ui|engine|app|locations)/)"));

    std::map<int32_t, QString> asked;
    const auto note = [&asked](const QString& number, const QString& where) {
        if (!number.isEmpty())
            asked.emplace(number.toInt(), where);
    };
    QDirIterator files(sourceDir, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        const QString relative = path.mid(sourceDir.size() + 1);
        if (relative == QLatin1String("settings/LangEnglish.cpp"))
            continue;
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        const TLexedSource source = lexSource(QString::fromUtf8(file.readAll()));

        for (auto m = call.globalMatch(source.Code); m.hasNext();) {
            const auto match = m.next();
            for (int group = 1; group <= 3; ++group)
                note(match.captured(group), relative);
        }
        for (const QString& string : source.Strings)
            for (auto m = pattern.globalMatch(string); m.hasNext();)
                note(m.next().captured(1), relative);
        if (!tableFolder.match(relative).hasMatch())
            continue;
        for (auto m = literal.globalMatch(source.Code); m.hasNext();) {
            const auto match = m.next();
            const QString before = source.Code.mid(std::max<qsizetype>(0, match.capturedStart() - 40),
                                                   std::min<qsizetype>(40, match.capturedStart()));
            const QString after = source.Code.mid(match.capturedEnd(), 3);
            if (arithmeticBefore.match(before).hasMatch() || arithmeticAfter.match(after).hasMatch() ||
                quantityName.match(before).hasMatch())
                continue;
            note(match.captured(1), relative);
        }
    }
    return asked;
}

class EnglishTextsTest : public settingstest::SettingsFixture {
protected:
    // Makes the process's language object on one language file holding
    // `entries`, loaded, in the text source mode `source`.
    bool useLanguage(const Entries& entries, int32_t source)
    {
        const QString folder = home.path() + QStringLiteral("/Lang/x32");
        writeLanguage(folder + QStringLiteral("/LangXXx32.lng"), entries);
        auto lang = std::make_shared<TLang>(folder, QStringLiteral("<Zentrovo>"));
        SetLang(lang);
        return lang->LoadDllByName(QStringLiteral("LangXXx32.lng")) == 0 && lang->SetSource(source);
    }
    void TearDown() override
    {
        SetLang(nullptr);
        SettingsFixture::TearDown();
    }
};

} // namespace

TEST(EnglishTextsSources, EveryNumberTheSourcesAskForHasEnglishWords)
{
    // English has no web pages of its own: the page path stays empty.
    const std::set<int32_t> emptyOnPurpose{50};
    const auto english = EnglishLangEntries();
    const auto asked = askedTextNumbers(QStringLiteral(ZENTROVO_SOURCE_DIR));
    // The survey itself must find the forms: a few numbers each asks for.
    for (int32_t known : {123, 213, 10001, 10191, 11030, 11260, 11280, 11364, 12216, 18606})
        EXPECT_TRUE(asked.count(known)) << known;

    QStringList faults;
    for (const auto& [id, where] : asked) {
        if (emptyOnPurpose.count(id))
            continue;
        const auto found = english.find(uint16_t(id));
        if (id > 0xFFFF || found == english.end())
            faults << QStringLiteral("%1 (asked in %2) has no English words").arg(id).arg(where);
        else if (QString::fromUtf8(found->second).trimmed().isEmpty())
            faults << QStringLiteral("%1 (asked in %2) has only blanks").arg(id).arg(where);
    }
    EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();
}

TEST(EnglishTextsSources, TheSurveyReadsEachFormAndSkipsCalculations)
{
    const struct {
        const char* code;
        int32_t number; // 0: nothing asked
    } cases[] = {
        {"x = GetLangText(123);", 123},
        {"x = GetLangText1 (10220, a);", 10220},
        {"x = GetLangText(flag ? 11164 : 11169);", 11169},
        {"x = GridText(11270, \"Master file\");", 11270},
        {"{\"lModeFileX\", C, \"{10500}\"},", 10500},
        {"{\"cbShowExif\", H, \"{10191:{10001}}\"},", 10191},
        {"m_site.Message(11740, text, kind, nullptr);", 11740},
        {"// GetLangText(11111) in a comment", 0},
        {"x = \"GetLangText(11112)\";", 0},
        {"ms = ticks / 10000;", 0},
        {"ticks = ms * 10000 + epoch;", 0},
        {"constexpr uint64_t kDbLiteTimeOutMs = 10000;", 0},
        {"constexpr int32_t kMaxThemeBoxNumber = 10000;", 0},
        {"x = setTabText(0, y);", 0},
    };
    for (const auto& c : cases) {
        QTemporaryDir dir;
        const QString folder = dir.path() + QStringLiteral("/src/ui");
        QDir().mkpath(folder);
        QFile file(folder + QStringLiteral("/Sample.cpp"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.code);
        file.close();
        const auto asked = askedTextNumbers(dir.path() + QStringLiteral("/src"));
        if (c.number == 0)
            EXPECT_TRUE(asked.empty()) << c.code;
        else
            EXPECT_TRUE(asked.count(c.number)) << c.code;
    }
}

TEST_F(EnglishTextsTest, ALanguageThatLacksANumberShowsItsEnglishWords)
{
    Entries german = languageEntries("Deutsch", "7");
    german[11282] = "Wirklich verschieben?";
    ASSERT_TRUE(useLanguage(german, 4));

    EXPECT_EQ(GetLangText(11282), QStringLiteral("Wirklich verschieben?"));
    EXPECT_EQ(GetLangText(11280), QStringLiteral("Do you really want to delete the selected files?"));
    EXPECT_EQ(GetLangText1(11511, QStringLiteral("3")), QStringLiteral("3 folders have been deleted."));
    EXPECT_FALSE(LangHasText(11280));
}

TEST_F(EnglishTextsTest, AMessageWithoutWordsShowsItsNumberAndIsLogged)
{
    Entries blank = languageEntries("Blank", "9");
    blank[11282] = "  \r\n ";
    blank[11280] = "Delete them?";
    ASSERT_TRUE(useLanguage(blank, 2));

    const struct {
        int32_t id;
        const char* shown;
    } cases[] = {
        {11280, "Delete them?"}, // the language's words
        {11282, "Text 11282"},   // blanks only
        {11284, "Text 11284"},   // the language lacks it and English is not asked
        {65535, "Text 65535"},   // no table has it
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetMessageText(c.id), QString::fromUtf8(c.shown)) << c.id;
    EXPECT_EQ(GetMessageText(11511, {QStringLiteral("2")}), QStringLiteral("Text 11511"));

    const QString log = logCapture.text();
    EXPECT_EQ(log.count(QStringLiteral("Message text 11282 is missing.")), 1);
    EXPECT_EQ(log.count(QStringLiteral("is missing.")), 4);
    EXPECT_FALSE(log.contains(QStringLiteral("Message text 11280")));
    EXPECT_TRUE(log.contains(QStringLiteral("[Error]"))) << log.toStdString();
}
